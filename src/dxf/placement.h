// Where an INSERT puts the corners of a block: the affine map of one placement (one cell of the
// INSERT's columns and rows), built from the INSERT's parameters and the block's base point as
// the DXF reference defines it; composition through nested blocks; and a corner placed by a map.
// Every map is built and applied with its arithmetic fixed here, operation by operation, so that
// whoever places a corner through these functions gets the same bits.
// Not doing: reading groups, checking values (the reader gives finite numbers and a usable
// extrusion), layers or colours. It depends on nothing but the standard library.
#pragma once

#include <cstdint>

namespace dunexa {

struct Vector3 {
  double X = 0.0;
  double Y = 0.0;
  double Z = 0.0;
};

// The parameters of an INSERT that place its block, with the format's defaults.
struct InsertGeometry {
  Vector3 Insertion;                 // 10/20/30, in the insert's own coordinate system
  Vector3 Scale{1.0, 1.0, 1.0};      // 41/42/43; negative mirrors, 0 flattens
  double RotationDegrees = 0.0;      // 50, about the insert's Z axis
  std::int32_t Columns = 1;          // 70; a count below 1 counts as 1
  std::int32_t Rows = 1;             // 71; likewise
  double ColumnSpacing = 0.0;        // 44
  double RowSpacing = 0.0;           // 45
  Vector3 Extrusion{0.0, 0.0, 1.0};  // 210/220/230, any length but zero
};

// x' = M x + T, with x' computed as ((M[0][0] x + M[0][1] y) + M[0][2] z) + T[0], left to right.
struct Placement {
  double M[3][3] = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};
  double T[3] = {0.0, 0.0, 0.0};
};

// An extrusion gives an insert's coordinate system only when it has a length.
bool IsUsableExtrusion(const Vector3& extrusion);

// The axes of the insert's coordinate system in world coordinates, by the arbitrary-axis
// algorithm: the extrusion normalised is Z; X is (0,1,0) x Z when Z lies within 1/64 of the
// world's Z axis in both X and Y, else (0,0,1) x Z, normalised; Y is Z x X, normalised.
struct OcsAxes {
  Vector3 X, Y, Z;
};
OcsAxes OcsAxesOf(const Vector3& extrusion);

// The counts of columns and rows that place the block, each at least 1.
std::int32_t ColumnCount(const InsertGeometry& insert);
std::int32_t RowCount(const InsertGeometry& insert);
// Columns times rows.
std::uint64_t CellCount(const InsertGeometry& insert);

// The map of the cell at `column` and `row` (from 0) of an insert of a block whose base point
// is `base`: a corner p goes to OCS_to_WCS(R S (p - base) + insertion + R (column * 44, row * 45,
// 0)), R the rotation and S the scales. A rotation by a whole number of quarter turns turns by
// exactly 0, 1 and -1.
Placement PlacementOf(const InsertGeometry& insert, const Vector3& base, std::int32_t column,
                      std::int32_t row);

// The map that places by `inner` and then by `outer`: a block placed inside a block.
Placement Compose(const Placement& outer, const Placement& inner);

// The corner placed by the map. Inline: it runs for every corner of every placed face.
inline Vector3 Place(const Placement& map, const Vector3& p) {
  const auto& m = map.M;
  return {((m[0][0] * p.X + m[0][1] * p.Y) + m[0][2] * p.Z) + map.T[0],
          ((m[1][0] * p.X + m[1][1] * p.Y) + m[1][2] * p.Z) + map.T[1],
          ((m[2][0] * p.X + m[2][1] * p.Y) + m[2][2] * p.Z) + map.T[2]};
}

}  // namespace dunexa
