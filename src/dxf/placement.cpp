// The placement maps: the insert's coordinate system, the local map of a cell, composition and
// the placed corner, each with its operations in a fixed order.
#include "dxf/placement.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace dunexa {

namespace {

Vector3 Cross(const Vector3& a, const Vector3& b) {
  return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}

Vector3 Normalised(const Vector3& v) {
  const double length = std::sqrt((v.X * v.X + v.Y * v.Y) + v.Z * v.Z);
  return {v.X / length, v.Y / length, v.Z / length};
}

double LargestMagnitude(const Vector3& v) {
  return std::max({std::fabs(v.X), std::fabs(v.Y), std::fabs(v.Z)});
}

// The cosine and sine of an angle in degrees; whole quarter turns are exact.
void CosineAndSine(double degrees, double& cosine, double& sine) {
  const double turn = std::fmod(degrees, 360.0);  // exact
  if (turn == 0.0) {
    cosine = 1.0;
    sine = 0.0;
  } else if (turn == 90.0 || turn == -270.0) {
    cosine = 0.0;
    sine = 1.0;
  } else if (turn == 180.0 || turn == -180.0) {
    cosine = -1.0;
    sine = 0.0;
  } else if (turn == 270.0 || turn == -90.0) {
    cosine = 0.0;
    sine = -1.0;
  } else {
    const double radians = turn * (std::numbers::pi / 180.0);
    cosine = std::cos(radians);
    sine = std::sin(radians);
  }
}

}  // namespace

bool IsUsableExtrusion(const Vector3& extrusion) { return LargestMagnitude(extrusion) > 0.0; }

OcsAxes OcsAxesOf(const Vector3& extrusion) {
  // Scaled by its largest component first, so that no square underflows or overflows.
  const double largest = LargestMagnitude(extrusion);
  const Vector3 z = Normalised({extrusion.X / largest, extrusion.Y / largest, extrusion.Z / largest});
  constexpr double Near = 1.0 / 64.0;
  const Vector3 world_axis = std::fabs(z.X) < Near && std::fabs(z.Y) < Near
                                 ? Vector3{0.0, 1.0, 0.0}
                                 : Vector3{0.0, 0.0, 1.0};
  const Vector3 x = Normalised(Cross(world_axis, z));
  const Vector3 y = Normalised(Cross(z, x));
  return {x, y, z};
}

std::int32_t ColumnCount(const InsertGeometry& insert) {
  return insert.Columns < 1 ? 1 : insert.Columns;
}

std::int32_t RowCount(const InsertGeometry& insert) { return insert.Rows < 1 ? 1 : insert.Rows; }

std::uint64_t CellCount(const InsertGeometry& insert) {
  return static_cast<std::uint64_t>(ColumnCount(insert)) *
         static_cast<std::uint64_t>(RowCount(insert));
}

Placement PlacementOf(const InsertGeometry& insert, const Vector3& base, std::int32_t column,
                      std::int32_t row) {
  double c, s;
  CosineAndSine(insert.RotationDegrees, c, s);
  const Vector3& k = insert.Scale;
  // In the insert's coordinate system: p goes to RS p + offset.
  Placement local;
  local.M[0][0] = c * k.X;
  local.M[0][1] = -s * k.Y;
  local.M[0][2] = 0.0;
  local.M[1][0] = s * k.X;
  local.M[1][1] = c * k.Y;
  local.M[1][2] = 0.0;
  local.M[2][0] = 0.0;
  local.M[2][1] = 0.0;
  local.M[2][2] = k.Z;
  const double cell_x = static_cast<double>(column) * insert.ColumnSpacing;
  const double cell_y = static_cast<double>(row) * insert.RowSpacing;
  const Vector3 base_moved = Place(local, base);  // local.T is still 0
  local.T[0] = (insert.Insertion.X + (c * cell_x - s * cell_y)) - base_moved.X;
  local.T[1] = (insert.Insertion.Y + (s * cell_x + c * cell_y)) - base_moved.Y;
  local.T[2] = insert.Insertion.Z - base_moved.Z;
  // Then to world coordinates: x goes to x X + y Y + z Z.
  const OcsAxes axes = OcsAxesOf(insert.Extrusion);
  Placement ocs;
  const Vector3* columns[3] = {&axes.X, &axes.Y, &axes.Z};
  for (int j = 0; j < 3; ++j) {
    ocs.M[0][j] = columns[j]->X;
    ocs.M[1][j] = columns[j]->Y;
    ocs.M[2][j] = columns[j]->Z;
  }
  return Compose(ocs, local);
}

Placement Compose(const Placement& outer, const Placement& inner) {
  Placement map;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      map.M[i][j] = (outer.M[i][0] * inner.M[0][j] + outer.M[i][1] * inner.M[1][j]) +
                    outer.M[i][2] * inner.M[2][j];
    }
  }
  const Vector3 t = Place(outer, {inner.T[0], inner.T[1], inner.T[2]});
  map.T[0] = t.X;
  map.T[1] = t.Y;
  map.T[2] = t.Z;
  return map;
}

}  // namespace dunexa
