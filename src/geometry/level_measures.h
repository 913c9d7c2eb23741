// The cut and fill of one face against a horizontal level: the volume between the face and the
// level where the face lies above it (cut) and where it lies below it (fill), the plan area on
// each side, and whether the face crosses the level. Pure functions of the corners and the level.
// Not doing: any sum, or the datum check of the face measures.
#pragma once

#include "geometry/face_measures.h"

namespace dunexa {

struct FaceRecord;

struct LevelMeasures {
  double Cut = 0.0;        // the integral over the plan of max(0, z - level)
  double Fill = 0.0;       // the integral over the plan of max(0, level - z)
  double PlanAbove = 0.0;  // the plan area where the face lies above the level
  double PlanBelow = 0.0;  // the plan area where it lies below the level
  bool Crosses = false;    // a corner strictly above the level and one strictly below
};

// A planar triangle of the given plan area with its corners at heights h1, h2, h3 over the
// level (negative below it): split along the line where it meets the level, each part integrated
// in closed form. A corner on the level lies on neither side; a triangle with every corner on
// the level lies on neither side either, so its plan areas above and below are both 0. Heights
// whose sums do not fit a real give figures that are not numbers.
LevelMeasures MeasureTriangleAtLevel(double plan_area, double h1, double h2, double h3);

// A face: its cut and fill the mean of its two cuts along a diagonal, as its volume is; its plan
// areas above and below along the P1-P3 cut, as its plan area is. So cut - fill is its volume
// with the level as datum, within rounding; with every corner on or above the level its fill is
// exactly 0 and its cut is the face volume's bits (and the other way round below it). `plan` is
// the face's (MeasureFacePlan, or the Plan of MeasureFace): measured once for any number of levels.
LevelMeasures MeasureFaceAtLevel(const FaceRecord& face, const FacePlan& plan, double level);
LevelMeasures MeasureFaceAtLevel(const FaceRecord& face, double level);
// The plain reference: the four triangles by MeasureTriangleAtLevel, one by one. MeasureFaceAtLevel
// gives a face wholly above or below the level its prisms whole, with the same bits.
LevelMeasures MeasureFaceAtLevelByParts(const FaceRecord& face, const FacePlan& plan, double level);

}  // namespace dunexa
