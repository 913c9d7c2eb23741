// Placement maps held to the corners an independent DXF library places (written by the
// fixtures' developer script into tests/fixtures/placement/cases.tsv), and the exact cases: the
// plain insert, quarter turns, counts below 1, extrusions of any length.
#include "dxf/placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace dunexa {
namespace {

// One row of the table: the map of its whole chain of nested inserts, a corner in the innermost
// block's coordinates, and the point where that corner has to land.
struct PlacedCorner {
  std::string Name;
  Placement Map;
  Vector3 Corner;
  Vector3 Want;
};

// Each row holds a name ended by a tab, a count of levels, nineteen numbers per level, then the
// corner and its wanted place. Empty lines and lines starting with '#' are skipped.
std::vector<PlacedCorner> LibraryCorners() {
  std::ifstream list(test::Fixture("placement/cases.tsv"));
  std::vector<PlacedCorner> cases;
  std::string line;
  while (std::getline(list, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    PlacedCorner c;
    std::getline(fields, c.Name, '\t');
    int levels = 0;
    fields >> levels;
    bool first = true;
    for (int level = 0; level < levels; ++level) {
      InsertGeometry insert;
      Vector3 base;
      int column = 0, row = 0;
      fields >> insert.Insertion.X >> insert.Insertion.Y >> insert.Insertion.Z >>
          insert.Scale.X >> insert.Scale.Y >> insert.Scale.Z >> insert.RotationDegrees >>
          insert.Columns >> insert.Rows >> insert.ColumnSpacing >> insert.RowSpacing >>
          insert.Extrusion.X >> insert.Extrusion.Y >> insert.Extrusion.Z >> base.X >> base.Y >>
          base.Z >> column >> row;
      const Placement cell = PlacementOf(insert, base, column, row);
      // Levels fold in the order of the row, the map so far as the first argument. The first level
      // is taken as it is, so a row of one level tests PlacementOf without Compose.
      c.Map = first ? cell : Compose(c.Map, cell);
      first = false;
    }
    fields >> c.Corner.X >> c.Corner.Y >> c.Corner.Z >> c.Want.X >> c.Want.Y >> c.Want.Z;
    // A failed read leaves the stream failed, so this one check catches a missing or malformed
    // number anywhere in the row; numbers beyond the last one read go unnoticed.
    if (!fields) throw std::runtime_error("placement/cases.tsv: a short line: " + line);
    cases.push_back(c);
  }
  return cases;
}

TEST(Placement, PlacesCornersWhereTheLibraryPlacesThem) {
  const std::vector<PlacedCorner> cases = LibraryCorners();
  // Without this, a table with no rows would pass the loop below.
  ASSERT_FALSE(cases.empty());
  for (const PlacedCorner& c : cases) {
    const Vector3 got = Place(c.Map, c.Corner);
    // The tolerance follows the largest wanted coordinate, since a turn carries that one's
    // rounding into the others: 4123456 allows about 4.1e-6. The floor of 1 keeps it from
    // shrinking to nothing near the origin.
    const double scale = std::fmax(
        1.0, std::fmax(std::fabs(c.Want.X), std::fmax(std::fabs(c.Want.Y), std::fabs(c.Want.Z))));
    const double tolerance = 1e-12 * scale;
    EXPECT_NEAR(got.X, c.Want.X, tolerance) << c.Name;
    EXPECT_NEAR(got.Y, c.Want.Y, tolerance) << c.Name;
    EXPECT_NEAR(got.Z, c.Want.Z, tolerance) << c.Name;
  }
}

// Unlike ==, this tells -0.0 from 0.0.
bool SameBits(const Vector3& a, const Vector3& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(Placement, ThePlainInsertAndQuarterTurnsAreExact) {
  const Vector3 corner{512345.1234, 4123456.5678, 250.125};
  // The default insert at the origin leaves every corner as it is, to the bit.
  EXPECT_TRUE(SameBits(Place(PlacementOf(InsertGeometry{}, {}, 0, 0), corner), corner));
  // Exact equality rules out a plain cosine of the angle in radians: for 90 degrees it gives about
  // 6.1e-17, and 3 + 4 * 6.1e-17 rounds to the double after 3. Angles past a full turn or below
  // zero must reduce exactly too, as 450 to 90.
  const struct {
    double degrees;
    Vector3 want;  // of the corner (3, 4, 5)
  } turns[] = {{90, {-4, 3, 5}},   {180, {-3, -4, 5}}, {270, {4, -3, 5}},  {-90, {4, -3, 5}},
               {360, {3, 4, 5}},   {450, {-4, 3, 5}},  {-540, {-3, -4, 5}}, {720, {3, 4, 5}}};
  for (const auto& t : turns) {
    InsertGeometry insert;
    insert.RotationDegrees = t.degrees;
    const Vector3 got = Place(PlacementOf(insert, {}, 0, 0), {3, 4, 5});
    EXPECT_EQ(got.X, t.want.X) << t.degrees;
    EXPECT_EQ(got.Y, t.want.Y) << t.degrees;
    EXPECT_EQ(got.Z, t.want.Z) << t.degrees;
  }
  // A scale of 0 flattens the block onto its base point's plane.
  InsertGeometry flat;
  // The base point comes off before scaling and the insertion is added after: (5 - 2) * 0 + 7 = 7.
  flat.Insertion = {0, 0, 7};
  flat.Scale = {1, 1, 0};
  EXPECT_TRUE(SameBits(Place(PlacementOf(flat, {0, 0, 2}, 0, 0), {3, 4, 5}), Vector3{3, 4, 7}));
  // Extrusion (0, 0, -1) mirrors X and Z exactly.
  InsertGeometry down;
  down.Extrusion = {0, 0, -1};
  const Vector3 got = Place(PlacementOf(down, {}, 0, 0), {3, 4, 5});
  EXPECT_EQ(got.X, -3.0);
  EXPECT_EQ(got.Y, 4.0);
  EXPECT_EQ(got.Z, -5.0);
}

// Each count is raised to 1 by itself, so -5 by 3 gives 3 cells. The last case needs the product
// taken in 64 bits.
TEST(Placement, CountsBelowOneCountAsOne) {
  const struct {
    std::int32_t columns, rows;
    std::uint64_t cells;
  } cases[] = {{1, 1, 1},  {0, 0, 1},  {-5, 3, 3},
               {2, 3, 6},  {32767, 32767, 1073676289},
               {2147483647, 2147483647, 4611686014132420609ull}};
  for (const auto& c : cases) {
    InsertGeometry insert;
    insert.Columns = c.columns;
    insert.Rows = c.rows;
    EXPECT_EQ(CellCount(insert), c.cells) << c.columns << " x " << c.rows;
  }
}

TEST(Placement, AnExtrusionOfAnyLengthButZeroGivesTheSameAxes) {
  EXPECT_FALSE(IsUsableExtrusion({0, 0, 0}));
  // Negative zeros equal zero but differ in their bits, so the test must go by value.
  EXPECT_FALSE(IsUsableExtrusion({-0.0, 0, -0.0}));
  const OcsAxes unit = OcsAxesOf({0.6, 0, 0.8});
  // Squaring components near 1e-200 underflows to zero and near 1e200 overflows to infinity, so a
  // length taken straight from the sum of squares would fail at both ends.
  for (double length : {1e-300, 1e-200, 1.0, 7.0, 1e200, 1e308}) {
    const Vector3 extrusion{0.6 * length, 0, 0.8 * length};
    ASSERT_TRUE(IsUsableExtrusion(extrusion)) << length;
    const OcsAxes axes = OcsAxesOf(extrusion);
    for (const auto& [got, want] : {std::pair{axes.X, unit.X}, {axes.Y, unit.Y}, {axes.Z, unit.Z}}) {
      EXPECT_NEAR(got.X, want.X, 1e-15) << length;
      EXPECT_NEAR(got.Y, want.Y, 1e-15) << length;
      EXPECT_NEAR(got.Z, want.Z, 1e-15) << length;
    }
  }
}

}  // namespace
}  // namespace dunexa
