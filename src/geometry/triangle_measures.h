// Distances and triangle areas from bare coordinates, in plan (X, Y) and in space (X, Y, Z).
// Pure functions; the corner order given is the order of the arithmetic.
#pragma once

namespace dunexa {

double PlanDistance(double xa, double ya, double xb, double yb);
double SpaceDistance(double xa, double ya, double za, double xb, double yb, double zb);
double PlanTriangleArea(double x1, double y1, double x2, double y2, double x3, double y3);
double SpaceTriangleArea(double x1, double y1, double z1, double x2, double y2, double z2,
                         double x3, double y3, double z3);

}  // namespace dunexa
