// The level sums: each face at every level, in total and in its layer and colour slots, the rows
// following their slots when the tables are ordered, and which sums a face's check looks at.
#include "tallies/level_sums.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "tallies/tallies.h"
#include "tallies/tally_ordering.h"

namespace dunexa {
namespace {

using test::Face;
using test::FreshTallies;

struct Expected {
  double cut, fill, above, below;
  std::int64_t crossing, faces;
};

void ExpectTally(const LevelTally& tally, const Expected& e) {
  EXPECT_NEAR(tally.Cut, e.cut, 1e-9);
  EXPECT_NEAR(tally.Fill, e.fill, 1e-9);
  EXPECT_NEAR(tally.PlanAbove, e.above, 1e-9);
  EXPECT_NEAR(tally.PlanBelow, e.below, 1e-9);
  EXPECT_EQ(tally.Crossing, e.crossing);
  EXPECT_EQ(tally.Faces, e.faces);
}

// A flat rectangle from the origin, w by d, at height z.
FaceRecord Flat(double w, double d, double z) {
  return Face({0, 0, z}, {w, 0, z}, {w, d, z}, {0, d, z});
}

// The faces of the tests below, added as the pass adds them: a slot from the tallies, then the
// face at every level.
struct Site {
  std::unique_ptr<Tallies> t = FreshTallies();
  void Add(const FaceRecord& face, const char* layer, int colour) {
    const std::int32_t layer_slot = layer ? FindOrAddLayer(*t, layer) : 0;
    const std::int32_t colour_slot = colour >= 0 ? FindOrAddColour(*t, colour) : 0;
    AddFaceToTallies(*t, MeasureFace(face, 0.0).Measures, layer_slot, colour_slot);
    AddFaceToLevelSums(t->Levels, face, layer_slot, colour_slot);
  }
};

// Four faces against the levels 0 and 1.5:
//   a unit square at 1 (ROCK, colour 7): cut 1 above 0; fill 0.5 below 1.5;
//   a planar unit square rising from -1 to 1 (GROUND, 3): cut and fill 1/4 and half its plan on
//     each side at 0, crossing; wholly below 1.5 with a mean depth of 1.5;
//   a 2 by 1 rectangle at 2 (rock, no colour): cut 4 at 0, 1 at 1.5;
//   a triangle of plan 8 with corners at 3, -1, -1 (no layer, 7): at 0 cut 4.5, fill 11/6, plan
//     4.5 above and 3.5 below; at 1.5, with its corner 1.5 above and the others 2.5 below, cut
//     8 * 1.5^3 / (3 * 4 * 4) = 0.5625, plan 8 * (1.5 / 4)^2 = 1.125 above, fill the cut less
//     8 * (1.5 - 2.5 - 2.5) / 3.
Site FourFaces() {
  Site site;
  const double levels[] = {0.0, 1.5};
  SetLevels(site.t->Levels, levels);
  site.Add(Flat(1, 1, 1), "ROCK", 7);
  site.Add(Face({0, 0, -1}, {1, 0, -1}, {1, 1, 1}, {0, 1, 1}), "GROUND", 3);
  site.Add(Flat(2, 1, 2), "rock", -1);
  site.Add(Face({0, 0, 3}, {4, 0, -1}, {0, 4, -1}, {0, 4, -1}), nullptr, 7);
  return site;
}

TEST(LevelSums, EachFaceCountsAtEveryLevelInTotalAndInItsSlots) {
  const Site site = FourFaces();
  const Tallies& t = *site.t;
  const LevelSums& s = t.Levels;
  ASSERT_EQ(t.LayerCount, 2);  // ROCK and rock are one layer
  ASSERT_EQ(t.ColourCount, 2);
  const double fill_15 = 0.5625 + 8.0 * 3.5 / 3.0;
  {
    SCOPED_TRACE("totals");
    ExpectTally(s.Totals[0],
                {1 + 0.25 + 4 + 4.5, 0.25 + 4.5 - 8.0 / 3.0, 1 + 0.5 + 2 + 4.5, 0.5 + 3.5, 2, 4});
    ExpectTally(s.Totals[1], {1 + 0.5625, 0.5 + 1.5 + fill_15, 2 + 1.125, 1 + 1 + 6.875, 1, 4});
  }
  {
    SCOPED_TRACE("layers");
    ExpectTally(s.Layer(1, 0), {1 + 4, 0, 1 + 2, 0, 0, 2});
    ExpectTally(s.Layer(1, 1), {1, 0.5, 2, 1, 0, 2});
    ExpectTally(s.Layer(2, 0), {0.25, 0.25, 0.5, 0.5, 1, 1});
    ExpectTally(s.Layer(2, 1), {0, 1.5, 0, 1, 0, 1});
  }
  {
    SCOPED_TRACE("colours");
    ExpectTally(s.Colour(1, 0), {1 + 4.5, 4.5 - 8.0 / 3.0, 1 + 4.5, 3.5, 1, 2});
    ExpectTally(s.Colour(1, 1), {0.5625, 0.5 + fill_15, 1.125, 1 + 6.875, 1, 2});
    ExpectTally(s.Colour(2, 0), {0.25, 0.25, 0.5, 0.5, 1, 1});
  }
  // No slot is none: the rows of slot 0 and of slots beyond the tables are all zero.
  ExpectTally(s.Layer(0, 0), {0, 0, 0, 0, 0, 0});
  ExpectTally(s.Colour(3, 1), {0, 0, 0, 0, 0, 0});
  ExpectTally(s.Layer(1, 2), {0, 0, 0, 0, 0, 0});
}

TEST(LevelSums, WithoutLevelsNothingIsAdded) {
  auto t = FreshTallies();
  const std::int32_t slot = FindOrAddLayer(*t, "GROUND");
  AddFaceToLevelSums(t->Levels, Flat(1, 1, 1), slot, 0);
  EXPECT_TRUE(t->Levels.Totals.empty());
  EXPECT_TRUE(t->Levels.LayerSums.empty());
  EXPECT_EQ(t->Levels.Layer(slot, 0).Faces, 0);
  SortTallies(*t);
  EXPECT_TRUE(FaceLevelSumsAreFinite(t->Levels, slot, 0));
}

TEST(LevelSums, RowsFollowTheirSlotsWhenTheTablesAreOrdered) {
  Site site = FourFaces();
  Tallies& t = *site.t;
  // A layer and a colour registered for a face that never reached the level sums: their rows
  // are made when the tables are ordered, with sums of zero.
  FindOrAddLayer(t, "A-EMPTY");
  FindOrAddColour(t, 1);
  SortTallies(t);
  const LevelSums& s = t.Levels;
  ASSERT_EQ(t.Layers.Keys[1].View(), "A-EMPTY");
  ASSERT_EQ(t.Layers.Keys[2].View(), "GROUND");
  ASSERT_EQ(t.Layers.Keys[3].View(), "ROCK");
  ExpectTally(s.Layer(1, 1), {0, 0, 0, 0, 0, 0});
  ExpectTally(s.Layer(2, 0), {0.25, 0.25, 0.5, 0.5, 1, 1});
  ExpectTally(s.Layer(3, 1), {1, 0.5, 2, 1, 0, 2});
  ASSERT_EQ(t.Colours.Keys[1], 1);
  ASSERT_EQ(t.Colours.Keys[2], 3);
  ASSERT_EQ(t.Colours.Keys[3], 7);
  ExpectTally(s.Colour(2, 0), {0.25, 0.25, 0.5, 0.5, 1, 1});
  ExpectTally(s.Colour(3, 0), {1 + 4.5, 4.5 - 8.0 / 3.0, 1 + 4.5, 3.5, 1, 2});
  // The totals do not move.
  EXPECT_EQ(s.Totals[0].Faces, 4);
}

TEST(LevelSums, AfterOrderingManySlotsEveryRowAgreesWithItsSlot) {
  // Thousands of layers and colours met in a scrambled order, each with its own number of faces
  // at its own height: after the ordering, every row's level sums are its slot's.
  auto t = FreshTallies();
  const double levels[] = {-1.0, 0.5, 3.0};
  SetLevels(t->Levels, levels);
  for (int i = 0; i < 3000; ++i) {
    const int n = (i * 1237) % 3000;
    const std::int32_t layer = FindOrAddLayer(*t, "L" + std::to_string(n));
    const std::int32_t colour = FindOrAddColour(*t, (n * 7919) % 100000 - 50000);
    for (int k = 0; k <= n % 4; ++k) {
      const FaceRecord face = Flat(1, 1, n / 1000.0);
      AddFaceToTallies(*t, MeasureFace(face, 0.0).Measures, layer, colour);
      AddFaceToLevelSums(t->Levels, face, layer, colour);
    }
  }
  SortTallies(*t);
  const auto& s = t->Levels;
  for (std::int32_t slot = 1; slot <= t->LayerCount; ++slot) {
    const int n = std::stoi(std::string(t->Layers.Keys[slot].View().substr(1)));
    for (std::size_t k = 0; k < 3; ++k) {
      ASSERT_EQ(s.Layer(slot, k).Faces, t->Layers.Faces[slot]) << slot;
      ASSERT_EQ(s.Layer(slot, k).Faces, n % 4 + 1) << slot;
      // A unit square at n / 1000 over the level, once per face.
      const double h = n / 1000.0 - levels[k];
      ASSERT_NEAR(s.Layer(slot, k).Cut - s.Layer(slot, k).Fill, (n % 4 + 1) * h, 1e-9) << slot;
    }
  }
  for (std::int32_t slot = 1; slot <= t->ColourCount; ++slot) {
    ASSERT_EQ(s.Colour(slot, 2).Faces, t->Colours.Faces[slot]) << slot;
    ASSERT_NEAR(s.Colour(slot, 0).Cut, t->Colours.Volume[slot] + t->Colours.HorizArea[slot], 1e-9)
        << slot;
  }
}

TEST(LevelSums, AFaceLooksAtTheSumsItTouched) {
  Site site = FourFaces();
  LevelSums& s = site.t->Levels;
  EXPECT_TRUE(FaceLevelSumsAreFinite(s, 1, 1));
  // A layer's sum spoilt by hand: its faces see it, others do not.
  s.LayerSums[2 * s.Levels.size() + 1].Fill = INFINITY;
  EXPECT_FALSE(FaceLevelSumsAreFinite(s, 2, 0));
  EXPECT_TRUE(FaceLevelSumsAreFinite(s, 1, 2));
  // A face whose heights do not fit a real spoils the totals for every face.
  Site far = FourFaces();
  far.Add(Face({0, 0, 1e308}, {1, 0, -1e308}, {0, 1, 0}, {0, 1, 0}), nullptr, -1);
  EXPECT_FALSE(FaceLevelSumsAreFinite(far.t->Levels, 0, 0));
}

}  // namespace
}  // namespace dunexa
