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

// The plan areas of the four triangles of a face's two cuts along a diagonal, each with its
// corners in the order the face volume takes them: (1, 2, 3) and (3, 4, 1) along P1-P3, (2, 3, 4)
// and (4, 1, 2) along P2-P4.
struct FacePlan {
  double A123 = 0.0;
  double A341 = 0.0;
  double A234 = 0.0;
  double A412 = 0.0;
};

struct MeasuredFace {
  FaceMeasures Measures;
  CornerBelowDatum Lowest;
  FacePlan Plan;  // as the volume took them, for the measures against a level
};

double FaceHorizArea(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                     double y4);
double FaceObliqueArea(double x1, double y1, double z1, double x2, double y2, double z2, double x3,
                       double y3, double z3, double x4, double y4, double z4);
double FaceVolume(double datum, double x1, double y1, double z1, double x2, double y2, double z2,
                  double x3, double y3, double z3, double x4, double y4, double z4);
CornerBelowDatum LowestCornerBelow(double datum, double z1, double z2, double z3, double z4);
// The plan areas of the face's four triangles, by PlanTriangleArea.
FacePlan MeasureFacePlan(const FaceRecord& face);

// The face's measures and its lowest corner below the datum, each distinct distance and plan
// triangle measured once; the same bits as MeasureFaceByParts.
MeasuredFace MeasureFace(const FaceRecord& face, double datum);
// The plain reference: the four functions above, call by call.
MeasuredFace MeasureFaceByParts(const FaceRecord& face, double datum);

}  // namespace dunexa
