// Cut and fill of a face against a level. A planar triangle meets the level along a straight
// line: the corner alone on its side and the two points where the line cuts its edges make a
// small triangle, and the rest of it is a quadrilateral. Each part's volume is its plan area
// times the mean height of its corners, written in fractions of the edges so that no height is
// cubed and no difference of large volumes is taken.
#include "geometry/level_measures.h"

#include <cmath>
#include <limits>

#include "dxf/face_record.h"
#include "geometry/heron.h"

namespace dunexa {

namespace {

// The two sides of a triangle whose corner at height `lone` (above zero) lies alone on its side
// of the level and whose other corners lie at depths u and v (zero or more) on the other side.
struct Parts {
  double LoneVolume, OtherVolume, LoneArea, OtherArea;
};

Parts SplitTriangle(double plan_area, double lone, double u, double v) {
  const double to_u = lone + u;
  const double to_v = lone + v;
  if (!std::isfinite(to_u) || !std::isfinite(to_v)) {
    // The edges' height differences do not fit a real: there is no figure to give.
    constexpr double None = std::numeric_limits<double>::quiet_NaN();
    return {None, None, None, None};
  }
  // The level cuts the edge towards u at the fraction t of its length from the lone corner and
  // the edge towards v at s; tu = 1 - t and sv = 1 - s, formed without the cancellation.
  const double t = lone / to_u;
  const double s = lone / to_v;
  const double tu = u / to_u;
  const double sv = v / to_v;
  Parts parts;
  // The small triangle: the lone corner and two points on the level.
  parts.LoneArea = plan_area * (t * s);
  parts.LoneVolume = plan_area * ((lone * t) * s / 3.0);
  // The rest: the triangle (cut point on u's edge, u, v) of area 1 - t, and the triangle (cut
  // point on u's edge, v, cut point on v's edge) of area t (1 - s).
  parts.OtherArea = plan_area * (tu + t * sv);
  parts.OtherVolume = plan_area * ((tu * (u + v) + (t * sv) * v) / 3.0);
  return parts;
}

}  // namespace

LevelMeasures MeasureTriangleAtLevel(double plan_area, double h1, double h2, double h3) {
  const int above = (h1 > 0.0) + (h2 > 0.0) + (h3 > 0.0);
  const int below = (h1 < 0.0) + (h2 < 0.0) + (h3 < 0.0);
  LevelMeasures m;
  m.Crosses = above > 0 && below > 0;
  if (below == 0) {
    // On or above the level: the whole prism is cut, and nothing is filled.
    m.Cut = Prism(plan_area, h1, h2, h3);
    m.PlanAbove = above > 0 ? plan_area : 0.0;
    return m;
  }
  if (above == 0) {
    m.Fill = Prism(plan_area, -h1, -h2, -h3);
    m.PlanBelow = plan_area;
    return m;
  }
  if (above == 1) {
    // One corner above; the other two below, or one below and one on the level.
    const Parts p = h1 > 0.0   ? SplitTriangle(plan_area, h1, -h2, -h3)
                    : h2 > 0.0 ? SplitTriangle(plan_area, h2, -h3, -h1)
                               : SplitTriangle(plan_area, h3, -h1, -h2);
    m.Cut = p.LoneVolume;
    m.Fill = p.OtherVolume;
    m.PlanAbove = p.LoneArea;
    m.PlanBelow = p.OtherArea;
    return m;
  }
  // Two corners above, one below.
  const Parts p = h1 < 0.0   ? SplitTriangle(plan_area, -h1, h2, h3)
                  : h2 < 0.0 ? SplitTriangle(plan_area, -h2, h3, h1)
                             : SplitTriangle(plan_area, -h3, h1, h2);
  m.Fill = p.LoneVolume;
  m.Cut = p.OtherVolume;
  m.PlanBelow = p.LoneArea;
  m.PlanAbove = p.OtherArea;
  return m;
}

namespace {

struct Heights {
  double h1, h2, h3, h4;
};

Heights HeightsOver(const FaceRecord& face, double level) {
  return {face.P1.Z - level, face.P2.Z - level, face.P3.Z - level, face.P4.Z - level};
}

// The four triangles one by one.
LevelMeasures ByTriangles(const FacePlan& plan, const Heights& h) {
  const LevelMeasures t123 = MeasureTriangleAtLevel(plan.A123, h.h1, h.h2, h.h3);
  const LevelMeasures t341 = MeasureTriangleAtLevel(plan.A341, h.h3, h.h4, h.h1);
  const LevelMeasures t234 = MeasureTriangleAtLevel(plan.A234, h.h2, h.h3, h.h4);
  const LevelMeasures t412 = MeasureTriangleAtLevel(plan.A412, h.h4, h.h1, h.h2);
  LevelMeasures m;
  // The sums in the order of the face volume's: (S13 + S24) / 2.
  m.Cut = ((t123.Cut + t341.Cut) + (t234.Cut + t412.Cut)) / 2.0;
  m.Fill = ((t123.Fill + t341.Fill) + (t234.Fill + t412.Fill)) / 2.0;
  m.PlanAbove = t123.PlanAbove + t341.PlanAbove;
  m.PlanBelow = t123.PlanBelow + t341.PlanBelow;
  m.Crosses = (h.h1 > 0.0 || h.h2 > 0.0 || h.h3 > 0.0 || h.h4 > 0.0) &&
              (h.h1 < 0.0 || h.h2 < 0.0 || h.h3 < 0.0 || h.h4 < 0.0);
  return m;
}

// The prisms of the four triangles, for a face wholly on one side, in the order above.
inline double WholePrisms(const FacePlan& plan, double h1, double h2, double h3, double h4) {
  return ((Prism(plan.A123, h1, h2, h3) + Prism(plan.A341, h3, h4, h1)) +
          (Prism(plan.A234, h2, h3, h4) + Prism(plan.A412, h4, h1, h2))) /
         2.0;
}

}  // namespace

LevelMeasures MeasureFaceAtLevelByParts(const FaceRecord& face, const FacePlan& plan,
                                        double level) {
  return ByTriangles(plan, HeightsOver(face, level));
}

LevelMeasures MeasureFaceAtLevel(const FaceRecord& face, const FacePlan& plan, double level) {
  const Heights h = HeightsOver(face, level);
  // Most faces lie wholly above or below a level: every triangle is then cut or filled whole,
  // its plan wholly on that side, and the sums come out as the triangles would give them.
  LevelMeasures m;
  if (h.h1 > 0.0 && h.h2 > 0.0 && h.h3 > 0.0 && h.h4 > 0.0) {
    m.Cut = WholePrisms(plan, h.h1, h.h2, h.h3, h.h4);
    m.PlanAbove = plan.A123 + plan.A341;
    return m;
  }
  if (h.h1 < 0.0 && h.h2 < 0.0 && h.h3 < 0.0 && h.h4 < 0.0) {
    m.Fill = WholePrisms(plan, -h.h1, -h.h2, -h.h3, -h.h4);
    m.PlanBelow = plan.A123 + plan.A341;
    return m;
  }
  return ByTriangles(plan, h);
}

LevelMeasures MeasureFaceAtLevel(const FaceRecord& face, double level) {
  return MeasureFaceAtLevel(face, MeasureFacePlan(face), level);
}

}  // namespace dunexa
