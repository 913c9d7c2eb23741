// The ordering of the two tables: name and number orders, every slot moving with its key and
// all four sums, and the order of a stable insertion sort on many slots.
#include "tallies/tally_ordering.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "support/test_support.h"
#include "tallies/tallies.h"

namespace dunexa {
namespace {

// Sums that tell their key apart: the n-th key met carries n, n + 0.25, n + 0.5 and n faces.
template <typename Key, int Capacity>
void GiveSums(TallyTable<Key, Capacity>& s, int slot, int n) {
  s.HorizArea[slot] = n;
  s.ObliqueArea[slot] = n + 0.25;
  s.Volume[slot] = n + 0.5;
  s.Faces[slot] = n;
}

template <typename Key, int Capacity>
void ExpectSums(const TallyTable<Key, Capacity>& s, int slot, int n) {
  EXPECT_EQ(s.HorizArea[slot], n);
  EXPECT_EQ(s.ObliqueArea[slot], n + 0.25);
  EXPECT_EQ(s.Volume[slot], n + 0.5);
  EXPECT_EQ(s.Faces[slot], n);
}

TEST(TallyOrdering, LayerNamesInByteOrderEachWithItsSums) {
  struct Case {
    std::vector<std::string> met;
    std::vector<std::string> ordered;
  };
  const Case cases[] = {
      {{"ROCK", "GROUND", "WALL"}, {"GROUND", "ROCK", "WALL"}},
      {{"B", "AB", "A"}, {"A", "AB", "B"}},
      {{"X", "A", ""}, {"", "A", "X"}},
      {{"9", "10"}, {"10", "9"}},
      {{"a", "Z"}, {"Z", "a"}},
      {{"\xC4", "z", "0", " "}, {" ", "0", "z", "\xC4"}},
      {{"A B", "AB", "A"}, {"A", "A B", "AB"}},
      {{"A", "B", "C"}, {"A", "B", "C"}},
      // Whole names: those agreeing in their first ten bytes are ordered by the bytes after.
      {{"ABCDEFGHIJZ", "ABCDEFGHIJ", "ABCDEFGHIJA"}, {"ABCDEFGHIJ", "ABCDEFGHIJA", "ABCDEFGHIJZ"}},
      {{std::string(255, 'm'), std::string(254, 'm') + "a", std::string(254, 'm')},
       {std::string(254, 'm'), std::string(254, 'm') + "a", std::string(255, 'm')}},
      {{"ONLY"}, {"ONLY"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ordered.front().substr(0, 12));
    auto t = test::FreshTallies();
    for (std::size_t i = 0; i < c.met.size(); ++i) {
      GiveSums(t->Layers, FindOrAddLayer(*t, c.met[i]), static_cast<int>(i) + 1);
    }
    SortLayersByName(*t);
    ASSERT_EQ(t->LayerCount, static_cast<std::int32_t>(c.ordered.size()));
    for (std::size_t k = 0; k < c.ordered.size(); ++k) {
      const int slot = static_cast<int>(k) + 1;
      EXPECT_EQ(t->Layers.Keys[slot].View(), c.ordered[k]);
      int n = 0;
      while (c.met[static_cast<std::size_t>(n)] != c.ordered[k]) ++n;
      ExpectSums(t->Layers, slot, n + 1);
    }
    // No slot is made or lost: every field holds slot 0 and the slots in use.
    const std::size_t slots = c.ordered.size() + 1;
    EXPECT_EQ(t->Layers.Keys.size(), slots);
    EXPECT_EQ(t->Layers.Volume.size(), slots);
    EXPECT_EQ(t->Layers.Faces.size(), slots);
  }
}

TEST(TallyOrdering, ColourNumbersAscendingEachWithItsSums) {
  const int met[] = {7, 3, 256, 0, -1};
  const int ordered[] = {-1, 0, 3, 7, 256};
  const int order_met[] = {5, 4, 2, 1, 3};  // the n-th colour met, for each ordered slot
  auto t = test::FreshTallies();
  for (int i = 0; i < 5; ++i) GiveSums(t->Colours, FindOrAddColour(*t, met[i]), i + 1);
  SortColoursByNumber(*t);
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(t->Colours.Keys[k + 1], ordered[k]);
    ExpectSums(t->Colours, k + 1, order_met[k]);
  }
  EXPECT_EQ(t->Colours.Keys.size(), 6u);
  EXPECT_EQ(t->Colours.HorizArea.size(), 6u);
}

TEST(TallyOrdering, SortTalliesOrdersBothTables) {
  auto t = test::FreshTallies();
  GiveSums(t->Layers, FindOrAddLayer(*t, "ROCK"), 1);
  GiveSums(t->Layers, FindOrAddLayer(*t, "GROUND"), 2);
  GiveSums(t->Colours, FindOrAddColour(*t, 7), 3);
  GiveSums(t->Colours, FindOrAddColour(*t, 3), 4);
  SortTallies(*t);
  EXPECT_EQ(t->Layers.Keys[1].View(), "GROUND");
  ExpectSums(t->Layers, 1, 2);
  EXPECT_EQ(t->Layers.Keys[2].View(), "ROCK");
  ExpectSums(t->Layers, 2, 1);
  EXPECT_EQ(t->Colours.Keys[1], 3);
  ExpectSums(t->Colours, 1, 4);
  EXPECT_EQ(t->Colours.Keys[2], 7);
  ExpectSums(t->Colours, 2, 3);
}

TEST(TallyOrdering, EmptyTablesStayAsTheyAre) {
  auto t = test::FreshTallies();
  SortTallies(*t);
  EXPECT_EQ(t->Layers.Keys.size(), 1u);
  EXPECT_EQ(t->Colours.Keys.size(), 1u);
  GiveSums(t->Layers, FindOrAddLayer(*t, "ONE"), 1);
  SortTallies(*t);
  EXPECT_EQ(t->Layers.Keys[1].View(), "ONE");
  ExpectSums(t->Layers, 1, 1);
}

// Colour slots written in directly, key by key, the n-th carrying n faces.
void WriteColourSlots(Tallies& t, const std::vector<int>& keys) {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    t.Colours.Keys.push_back(keys[i]);
    t.Colours.HorizArea.push_back(0.0);
    t.Colours.ObliqueArea.push_back(0.0);
    t.Colours.Volume.push_back(static_cast<double>(i));
    t.Colours.Faces.push_back(static_cast<std::int64_t>(i) + 1);
  }
  t.ColourCount = static_cast<std::int32_t>(keys.size());
}

TEST(TallyOrdering, EqualKeysKeepTheirOrder) {
  // Keys within a table are distinct; written in directly, equal ones show the sort is stable.
  auto t = test::FreshTallies();
  WriteColourSlots(*t, {5, 2, 5, 2});
  SortColoursByNumber(*t);
  const int faces[] = {2, 4, 1, 3};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(t->Colours.Faces[k + 1], faces[k]);
}

TEST(TallyOrdering, ManySlotsComeOutInTheOrderOfAStraightInsertionSort) {
  // Thousands of slots with many equal keys: the order of the plain stable insertion sort,
  // worked out here on the face counts that tell the slots apart.
  std::mt19937 random(1301);
  std::uniform_int_distribution<int> key(-50, 50);
  std::vector<int> keys(5000);
  for (int& k : keys) k = key(random);
  std::vector<std::pair<int, std::int64_t>> expected;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::pair<int, std::int64_t> slot{keys[i], static_cast<std::int64_t>(i) + 1};
    auto at = expected.end();
    while (at != expected.begin() && slot.first < (at - 1)->first) --at;
    expected.insert(at, slot);
  }
  auto t = test::FreshTallies();
  WriteColourSlots(*t, keys);
  SortColoursByNumber(*t);
  for (std::size_t k = 0; k < expected.size(); ++k) {
    ASSERT_EQ(t->Colours.Keys[k + 1], expected[k].first) << k;
    ASSERT_EQ(t->Colours.Faces[k + 1], expected[k].second) << k;
    ASSERT_EQ(t->Colours.Volume[k + 1], static_cast<double>(expected[k].second - 1)) << k;
  }
}

}  // namespace
}  // namespace dunexa
