// Distances and Heron triangle areas from bare coordinates. Every square is a product of a
// difference with itself and every sum is formed in the order written, so a result depends only
// on the corners and the order in which they are passed.
#include "geometry/triangle_measures.h"

#include <cmath>

#include "geometry/heron.h"

namespace dunexa {

double PlanDistance(double xa, double ya, double xb, double yb) {
  return std::sqrt(PlanSquare(xa, ya, xb, yb));
}

double SpaceDistance(double xa, double ya, double za, double xb, double yb, double zb) {
  return std::sqrt(SpaceSquare(PlanSquare(xa, ya, xb, yb), za, zb));
}

double PlanTriangleArea(double x1, double y1, double x2, double y2, double x3, double y3) {
  return HeronArea(PlanDistance(x1, y1, x2, y2), PlanDistance(x1, y1, x3, y3),
                   PlanDistance(x2, y2, x3, y3));
}

double SpaceTriangleArea(double x1, double y1, double z1, double x2, double y2, double z2,
                         double x3, double y3, double z3) {
  return HeronArea(SpaceDistance(x1, y1, z1, x2, y2, z2), SpaceDistance(x1, y1, z1, x3, y3, z3),
                   SpaceDistance(x2, y2, z2, x3, y3, z3));
}

}  // namespace dunexa
