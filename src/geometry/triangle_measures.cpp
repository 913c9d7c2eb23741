// Placeholder until the measures land.
#include "geometry/triangle_measures.h"

namespace dunexa {
double PlanDistance(double, double, double, double) { return 0; }
double SpaceDistance(double, double, double, double, double, double) { return 0; }
double PlanTriangleArea(double, double, double, double, double, double) { return 0; }
double SpaceTriangleArea(double, double, double, double, double, double, double, double, double) { return 0; }
}  // namespace dunexa
