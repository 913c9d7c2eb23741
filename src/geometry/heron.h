// The arithmetic steps shared by the triangle measures, the face measures' fast path and the
// level measures, kept in one place so that all give the same bits. Internal to the geometry
// folder.
#pragma once

#include <cmath>

namespace dunexa {

// (xa - xb)^2 + (ya - yb)^2, each square a product of the difference with itself. Swapping A
// and B negates the differences exactly, so the result is the same bits either way.
inline double PlanSquare(double xa, double ya, double xb, double yb) {
  const double dx = xa - xb;
  const double dy = ya - yb;
  return dx * dx + dy * dy;
}

// The plan square of two points plus the square of their height difference.
inline double SpaceSquare(double plan_square, double za, double zb) {
  const double dz = za - zb;
  return plan_square + dz * dz;
}

// Heron's formula on the sides a = first-second, b = first-third, c = second-third. Three
// coinciding corners give s = 0 and no root is taken; a product that rounding pushes below zero
// (three distinct corners on one line) is an area of zero, never the root of a negative number.
inline double HeronArea(double a, double b, double c) {
  const double s = ((a + b) + c) / 2.0;
  if (!(s > 0.0)) return 0.0;
  const double product = s * (s - a) * (s - b) * (s - c);
  if (product < 0.0) return 0.0;
  return std::sqrt(product);
}

// The prism between a plan triangle and a horizontal plane at the mean height of its corners
// over that plane, the height sum divided by 3 before the multiplication.
inline double Prism(double plan_area, double hi, double hj, double hk) {
  return plan_area * (((hi + hj) + hk) / 3.0);
}

}  // namespace dunexa
