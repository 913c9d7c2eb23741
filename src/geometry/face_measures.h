// The horizontal area, oblique area and datum volume of one face, and the check of its corners
// against the datum.
#pragma once

namespace dunexa {

struct FaceRecord;
struct RunState;

struct FaceMeasures {
  double HorizArea = 0.0;
  double ObliqueArea = 0.0;
  double Volume = 0.0;
};

double FaceHorizArea(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                     double y4);
double FaceObliqueArea(double x1, double y1, double z1, double x2, double y2, double z2, double x3,
                       double y3, double z3, double x4, double y4, double z4);
// May set run.BelowDatum and lower run.LowestZ.
double FaceVolume(RunState& run, double datum, double x1, double y1, double z1, double x2,
                  double y2, double z2, double x3, double y3, double z3, double x4, double y4,
                  double z4);
FaceMeasures MeasureFace(const FaceRecord& face, RunState& run);

}  // namespace dunexa
