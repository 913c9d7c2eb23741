// The cut and fill of one face against a horizontal level: the volume between the face and the
// level where the face lies above it (cut) and where it lies below it (fill), the plan area on
// each side, and whether the face crosses the level. Pure functions of the corners and the level.
// Not doing: any sum, or the datum check of the face measures.
#pragma once

namespace dunexa {

struct FaceRecord;

struct LevelMeasures {
  double Cut = 0.0;        // the integral over the plan of max(0, z - level)
  double Fill = 0.0;       // the integral over the plan of max(0, level - z)
  double PlanAbove = 0.0;  // the plan area where the face lies above the level
  double PlanBelow = 0.0;  // the plan area where it lies below the level
  bool Crosses = false;    // a corner strictly above the level and one strictly below
};

// The plan areas of the four triangles of a face's two cuts along a diagonal, each with its
// corners in the order the face volume takes them: (1, 2, 3) and (3, 4, 1) along P1-P3, (2, 3, 4)
// and (4, 1, 2) along P2-P4. The same bits as the face volume's plan areas.
struct FacePlan {
  double A123 = 0.0;
  double A341 = 0.0;
  double A234 = 0.0;
  double A412 = 0.0;
};
FacePlan MeasureFacePlan(const FaceRecord& face);

// A planar triangle of the given plan area with its corners at heights h1, h2, h3 over the
// level (negative below it): split along the line where it meets the level, each part integrated
// in closed form. A corner on the level lies on neither side; a triangle with every corner on
// the level lies on neither side either, so its plan areas above and below are both 0. Heights
// whose sums do not fit a real give figures that are not numbers.
LevelMeasures MeasureTriangleAtLevel(double plan_area, double h1, double h2, double h3);

// A face: its cut and fill the mean of its two cuts along a diagonal, as its volume is; its plan
// areas above and below along the P1-P3 cut, as its plan area is. So cut - fill is its volume
// with the level as datum, within rounding; with every corner on or above the level its fill is
// exactly 0 and its cut is the face volume's bits (and the other way round below it).
LevelMeasures MeasureFaceAtLevel(const FaceRecord& face, const FacePlan& plan, double level);
LevelMeasures MeasureFaceAtLevel(const FaceRecord& face, double level);

}  // namespace dunexa
