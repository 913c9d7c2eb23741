// The three measures of one face (plan area, true area, volume above the datum) and the check
// of its corners against the datum. The public functions compose the triangle measures call by
// call; MeasureFace takes a fast path that measures each distinct distance once and each plan
// triangle once, and gives the same bits as the composition.
#include "geometry/face_measures.h"

#include <cmath>

#include "driver/run_state.h"
#include "dxf/face_record.h"
#include "geometry/heron.h"
#include "geometry/triangle_measures.h"

namespace dunexa {

namespace {

// A vertex below the datum (height strictly below zero) is a finding of the run: the flag is
// set and the lowest such Z kept.
inline void CheckAgainstDatum(RunState& run, double z, double height) {
  if (height < 0.0) {
    run.BelowDatum = true;
    if (z < run.LowestZ) run.LowestZ = z;
  }
}

// The prism between a plan triangle and the datum at the mean height of its corners.
inline double Prism(double plan_area, double hi, double hj, double hk) {
  return plan_area * (((hi + hj) + hk) / 3.0);
}

}  // namespace

double FaceHorizArea(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                     double y4) {
  // Only the cut along the diagonal P1-P3 enters.
  return PlanTriangleArea(x1, y1, x2, y2, x3, y3) + PlanTriangleArea(x3, y3, x4, y4, x1, y1);
}

double FaceObliqueArea(double x1, double y1, double z1, double x2, double y2, double z2, double x3,
                       double y3, double z3, double x4, double y4, double z4) {
  // A warped face has no single area: the mean of the two cuts along its diagonals.
  const double d13 = SpaceTriangleArea(x1, y1, z1, x2, y2, z2, x3, y3, z3) +
                     SpaceTriangleArea(x3, y3, z3, x4, y4, z4, x1, y1, z1);
  const double d24 = SpaceTriangleArea(x4, y4, z4, x1, y1, z1, x2, y2, z2) +
                     SpaceTriangleArea(x2, y2, z2, x3, y3, z3, x4, y4, z4);
  return (d13 + d24) / 2.0;
}

double FaceVolume(RunState& run, double datum, double x1, double y1, double z1, double x2,
                  double y2, double z2, double x3, double y3, double z3, double x4, double y4,
                  double z4) {
  const double h1 = z1 - datum;
  const double h2 = z2 - datum;
  const double h3 = z3 - datum;
  const double h4 = z4 - datum;
  CheckAgainstDatum(run, z1, h1);
  CheckAgainstDatum(run, z2, h2);
  CheckAgainstDatum(run, z3, h3);
  CheckAgainstDatum(run, z4, h4);

  const double s13 = Prism(PlanTriangleArea(x1, y1, x2, y2, x3, y3), h1, h2, h3) +
                     Prism(PlanTriangleArea(x3, y3, x4, y4, x1, y1), h3, h4, h1);
  const double s24 = Prism(PlanTriangleArea(x2, y2, x3, y3, x4, y4), h2, h3, h4) +
                     Prism(PlanTriangleArea(x4, y4, x1, y1, x2, y2), h4, h1, h2);
  return (s13 + s24) / 2.0;
}

FaceMeasures MeasureFace(const FaceRecord& face, RunState& run) {
  const Vertex& p1 = face.P1;
  const Vertex& p2 = face.P2;
  const Vertex& p3 = face.P3;
  const Vertex& p4 = face.P4;
  const double datum = run.Datum;

  // The datum check, in vertex order, as FaceVolume makes it.
  const double h1 = p1.Z - datum;
  const double h2 = p2.Z - datum;
  const double h3 = p3.Z - datum;
  const double h4 = p4.Z - datum;
  CheckAgainstDatum(run, p1.Z, h1);
  CheckAgainstDatum(run, p2.Z, h2);
  CheckAgainstDatum(run, p3.Z, h3);
  CheckAgainstDatum(run, p4.Z, h4);

  // The six distinct pairs of corners. A distance is the same bits in both directions, and the
  // space distance adds the square of the height difference to the same plan square.
  const double q12 = PlanSquare(p1.X, p1.Y, p2.X, p2.Y);
  const double q13 = PlanSquare(p1.X, p1.Y, p3.X, p3.Y);
  const double q23 = PlanSquare(p2.X, p2.Y, p3.X, p3.Y);
  const double q34 = PlanSquare(p3.X, p3.Y, p4.X, p4.Y);
  const double q41 = PlanSquare(p4.X, p4.Y, p1.X, p1.Y);
  const double q24 = PlanSquare(p2.X, p2.Y, p4.X, p4.Y);
  const double d12 = std::sqrt(q12), d13 = std::sqrt(q13), d23 = std::sqrt(q23);
  const double d34 = std::sqrt(q34), d41 = std::sqrt(q41), d24 = std::sqrt(q24);
  const double e12 = std::sqrt(SpaceSquare(q12, p1.Z, p2.Z));
  const double e13 = std::sqrt(SpaceSquare(q13, p1.Z, p3.Z));
  const double e23 = std::sqrt(SpaceSquare(q23, p2.Z, p3.Z));
  const double e34 = std::sqrt(SpaceSquare(q34, p3.Z, p4.Z));
  const double e41 = std::sqrt(SpaceSquare(q41, p4.Z, p1.Z));
  const double e24 = std::sqrt(SpaceSquare(q24, p2.Z, p4.Z));

  // Each triangle keeps its own side order: first-second, first-third, second-third.
  const double a123 = HeronArea(d12, d13, d23);
  const double a341 = HeronArea(d34, d13, d41);
  const double a234 = HeronArea(d23, d24, d34);
  const double a412 = HeronArea(d41, d24, d12);

  FaceMeasures measures;
  const double s13 = Prism(a123, h1, h2, h3) + Prism(a341, h3, h4, h1);
  const double s24 = Prism(a234, h2, h3, h4) + Prism(a412, h4, h1, h2);
  measures.Volume = (s13 + s24) / 2.0;
  measures.HorizArea = a123 + a341;
  const double t13 = HeronArea(e12, e13, e23) + HeronArea(e34, e13, e41);
  const double t24 = HeronArea(e41, e24, e12) + HeronArea(e23, e24, e34);
  measures.ObliqueArea = (t13 + t24) / 2.0;
  return measures;
}

}  // namespace dunexa
