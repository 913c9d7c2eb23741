// The horizontal area, oblique area and datum volume of one face, and its lowest corner below
// the datum. Pure functions of the corners and the datum: nothing here is kept or shared.
#pragma once

namespace dunexa {

struct FaceRecord;

struct FaceMeasures {
  double HorizArea = 0.0;
  double ObliqueArea = 0.0;
  double Volume = 0.0;
};

// The lowest corner of a face that lies below the datum (a corner at the datum is not below it).
struct CornerBelowDatum {
  bool Found = false;
  double Z = 0.0;  // when Found
};

struct MeasuredFace {
  FaceMeasures Measures;
  CornerBelowDatum Lowest;
};

double FaceHorizArea(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                     double y4);
double FaceObliqueArea(double x1, double y1, double z1, double x2, double y2, double z2, double x3,
                       double y3, double z3, double x4, double y4, double z4);
double FaceVolume(double datum, double x1, double y1, double z1, double x2, double y2, double z2,
                  double x3, double y3, double z3, double x4, double y4, double z4);
CornerBelowDatum LowestCornerBelow(double datum, double z1, double z2, double z3, double z4);

// The face's measures and its lowest corner below the datum, each distinct distance and plan
// triangle measured once; the same bits as MeasureFaceByParts.
MeasuredFace MeasureFace(const FaceRecord& face, double datum);
// The plain reference: the four functions above, call by call.
MeasuredFace MeasureFaceByParts(const FaceRecord& face, double datum);

}  // namespace dunexa
