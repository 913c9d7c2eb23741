// The tallies: the reset state, first-seen slots, what makes two layer names one layer, the
// tables' limit, and where each face's measures are added.
#include "tallies/tallies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "platform/program_end.h"
#include "support/test_support.h"
#include "tallies/level_sums.h"
#include "tallies/tally_ordering.h"

namespace dunexa {
namespace {

using test::FreshTallies;

TEST(Tallies, ResetPutsEverySlotInTheResetState) {
  auto t = FreshTallies();
  // Dirty every part first, so the reset has something to clear.
  const double levels[] = {1.0, 2.0};
  SetLevels(t->Levels, levels);
  t->FaceCount = 9;
  FindOrAddLayer(*t, "ROCK");
  FindOrAddLayer(*t, "WALL");
  FindOrAddColour(*t, 7);
  FindOrAddColour(*t, -7);
  AddFaceToTallies(*t, {1.0, 2.0, 3.0}, 1, 1);
  AddFaceToLevelSums(t->Levels, FaceRecord{}, 2, 2);

  ResetTallies(*t);
  EXPECT_EQ(t->FaceCount, 0);
  EXPECT_EQ(t->LayerCount, 0);
  EXPECT_EQ(t->ColourCount, 0);
  EXPECT_EQ(t->TotalVolume, 0.0);
  EXPECT_EQ(t->TotalHorizArea, 0.0);
  EXPECT_EQ(t->TotalObliqueArea, 0.0);
  // The tables grow with their keys: after a reset they hold slot 0 alone.
  EXPECT_EQ(t->Layers.Keys.size(), 1u);
  EXPECT_EQ(t->Layers.Faces.size(), 1u);
  EXPECT_EQ(t->Colours.Keys.size(), 1u);
  EXPECT_EQ(t->Colours.Volume.size(), 1u);
  // The levels of the run stay; their sums are gone.
  ASSERT_EQ(t->Levels.Levels.size(), 2u);
  EXPECT_EQ(t->Levels.Totals[1].Faces, 0);
  EXPECT_EQ(t->Levels.Layer(2, 1).Faces, 0);
  // Nothing of the earlier pass is found again, and a slot used again starts from zero.
  EXPECT_EQ(FindOrAddLayer(*t, "WALL"), 1);
  EXPECT_EQ(FindOrAddColour(*t, -7), 1);
  EXPECT_EQ(FindOrAddLayer(*t, "ROCK"), 2);
  EXPECT_EQ(t->Layers.HorizArea[1], 0.0);
  EXPECT_EQ(t->Layers.Faces[1], 0);
  EXPECT_EQ(t->Colours.Volume[1], 0.0);
}

TEST(Tallies, SlotsFollowTheOrderOfFirstSight) {
  auto t = FreshTallies();
  EXPECT_EQ(FindOrAddLayer(*t, "ROCK"), 1);
  EXPECT_EQ(FindOrAddLayer(*t, "GROUND"), 2);
  EXPECT_EQ(FindOrAddLayer(*t, "ROCK"), 1);
  EXPECT_EQ(FindOrAddLayer(*t, "GROUND"), 2);
  EXPECT_EQ(FindOrAddLayer(*t, "WALL"), 3);
  EXPECT_EQ(t->LayerCount, 3);
  EXPECT_EQ(t->Layers.Keys[2].View(), "GROUND");

  EXPECT_EQ(FindOrAddColour(*t, 7), 1);
  EXPECT_EQ(FindOrAddColour(*t, 3), 2);
  EXPECT_EQ(FindOrAddColour(*t, 7), 1);
  EXPECT_EQ(FindOrAddColour(*t, 0), 3);
  EXPECT_EQ(FindOrAddColour(*t, 256), 4);
  EXPECT_EQ(FindOrAddColour(*t, -1), 5);  // the reset key of a free slot is an ordinary key
  EXPECT_EQ(FindOrAddColour(*t, 3), 2);
  EXPECT_EQ(t->ColourCount, 5);
  EXPECT_EQ(t->Colours.Keys[5], -1);
}

TEST(Tallies, LayerNamesCompareByLengthAndEveryByteIgnoringTheCaseOfAsciiLetters) {
  struct Case {
    const char* what;
    std::string first, second;
    bool same;
  };
  const std::string long_name(LayerNameCapacity, 'L');
  std::string long_small(LayerNameCapacity, 'l');
  const Case cases[] = {
      // CAD programs take Ground and GROUND for one layer.
      {"letter case", "ground", "GROUND", true},
      {"mixed letter case", "GrOuNd-1", "gRoUnD-1", true},
      {"A and a, Z and z", "AZ", "az", true},
      {"long names apart in letter case only", long_name, long_small, true},
      // Only ASCII letters have a case here: the codes 32 apart that are no letters differ.
      {"@ and `", "@", "`", false},
      {"[ and {", "[", "{", false},
      {"^ and ~", "^", "~", false},
      {"bytes above 127 as they are", "\xC4", "\xE4", false},
      {"UTF-8 letters as they are", "B\xC3\xB6", "B\xC3\x96", false},
      {"trailing blank", "ROCK", "ROCK ", false},
      {"empty and ten blanks", "", "          ", false},
      {"empty and one blank", "", " ", false},
      {"equal in their first ten bytes", "ABCDEFGHIJK", "ABCDEFGHIJZ", false},
      {"ten characters and the same with more", "ABCDEFGHIJ", "ABCDEFGHIJ and more", false},
      {"equal in their first sixteen bytes", "ABCDEFGHIJKLMNOP1", "ABCDEFGHIJKLMNOP2", false},
      {"nine and ten characters", "ABCDEFGHI", "ABCDEFGHIJ", false},
      {"byte above 127", "\xC4", "\xC5", false},
      {"an embedded zero byte", std::string("A\0B", 3), std::string("A\0C", 3), false},
      {"a name and the same with zero bytes after it", "A", std::string("A\0\0", 3), false},
      {"equal in their first eight, not in the tenth", "ABCDEFGHIJ", "ABCDEFGHIK", false},
      {"the same long name", long_name, long_name, true},
      {"long names apart in the last byte", long_name, long_name.substr(1) + "M", false},
      // A name keeps at most its first 255 bytes, as the reader gives it.
      {"equal in their first 255 bytes", long_name + "X", long_name + "Y", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto t = FreshTallies();
    EXPECT_EQ(FindOrAddLayer(*t, c.first), 1);
    EXPECT_EQ(FindOrAddLayer(*t, c.second), c.same ? 1 : 2);
    EXPECT_EQ(t->LayerCount, c.same ? 1 : 2);
    // The row shows the spelling met first.
    EXPECT_EQ(t->Layers.Keys[1].View(), c.first.substr(0, LayerNameCapacity));
    if (!c.same) {
      EXPECT_EQ(t->Layers.Keys[2].View(), c.second);
    }
    // The look-up of the first name again, after the second, still finds slot 1, and the
    // second again its own slot.
    EXPECT_EQ(FindOrAddLayer(*t, c.first), 1);
    EXPECT_EQ(FindOrAddLayer(*t, c.second), c.same ? 1 : 2);
  }
}

TEST(Tallies, EveryByteMakesANameOfItsOwnButAnAsciiLetterInTheOtherCase) {
  // Each of the 256 byte values at one place of a name, in short names (up to eight bytes, read
  // in one word) and long ones, at the start, the middle and the end: 230 layers, the 26 capitals
  // finding the slots of their small letters.
  const struct {
    std::size_t length, at;
  } places[] = {{1, 0},   {5, 2},   {8, 7},     {9, 8},    {13, 4},
                {16, 15}, {255, 0}, {255, 200}, {255, 254}};
  for (const auto& p : places) {
    SCOPED_TRACE(testing::Message() << "length " << p.length << ", byte " << p.at);
    auto t = FreshTallies();
    std::string name(p.length, 'q');
    std::int32_t slot_of[256];
    for (int b = 0; b < 256; ++b) {
      name[p.at] = static_cast<char>(b);
      slot_of[b] = FindOrAddLayer(*t, name);
    }
    EXPECT_EQ(t->LayerCount, 256 - 26);
    for (int b = 0; b < 256; ++b) {
      const bool capital = b >= 'A' && b <= 'Z';
      ASSERT_EQ(slot_of[b] == slot_of[capital ? b + 32 : b], true) << b;
      // Slots are met in byte order: a capital is met before its small letter and keeps it.
      if (capital) {
        EXPECT_EQ(t->Layers.Keys[slot_of[b]].View()[p.at], static_cast<char>(b));
      }
    }
  }
}

TEST(Tallies, ALayerNameAsTheReaderGivesItFindsTheSlotOfTheSameText) {
  // The face's name arrives as LayerText, with whatever an earlier, longer name left in the
  // bytes after its length: only the bytes within the length count.
  // Names of one word, of two, and longer: the second word holds bytes past the length too.
  for (const std::string text : {"ROCK", "ROCKFILL", "ROCKFILL2", "ROCKFILL-NORTH", "ROCKFILL-NORTH-1",
                                 "ROCKFILL-NORTH-12"}) {
    SCOPED_TRACE(text);
    auto t = FreshTallies();
    LayerText name;
    std::memset(name.Text, 'Z', sizeof name.Text);
    std::memcpy(name.Text, text.data(), text.size());
    name.Length = static_cast<std::uint8_t>(text.size());
    EXPECT_EQ(FindOrAddLayer(*t, text), 1);
    EXPECT_EQ(FindOrAddLayer(*t, name), 1);
    ++name.Length;  // the name and a Z
    EXPECT_EQ(FindOrAddLayer(*t, name), 2);
    EXPECT_EQ(FindOrAddLayer(*t, text + "Z"), 2);
    --name.Length;
    EXPECT_EQ(FindOrAddLayer(*t, name), 1);
  }
}

// The error a call ends the run with, 0 when it returns, and the source file it names.
template <typename Call>
std::pair<int, std::uint16_t> ErrorOf(Call call) {
  try {
    call();
  } catch (const RunError& error) {
    return {error.Code(), error.Where().SourceFile};
  }
  return {0, 0};
}

TEST(Tallies, The65536thDistinctLayerEndsTheRunWith203) {
  // Distinct names, every other one long and apart from its neighbours only in its last bytes.
  auto name_of = [](int n) { return (n % 2 ? std::string(250, 'x') : "") + std::to_string(n); };
  auto t = FreshTallies();
  for (int n = 1; n <= LayerCapacity; ++n) ASSERT_EQ(FindOrAddLayer(*t, name_of(n)), n);
  EXPECT_EQ(t->LayerCount, LayerCapacity);
  // Names already held, in any case of their letters, are no new layer.
  EXPECT_EQ(FindOrAddLayer(*t, std::string(250, 'X') + "1"), 1);
  const std::uint16_t tallies_file = SourceFileNumber("src/tallies/tallies.cpp");
  EXPECT_NE(tallies_file, 0);
  const auto full = ErrorOf([&t] { FindOrAddLayer(*t, "NEW"); });
  EXPECT_EQ(full, std::make_pair(ErrorCode::OutOfMemory, tallies_file));
  EXPECT_EQ(t->LayerCount, LayerCapacity);
  // Every recorded name is still found at its slot, however the index placed it.
  for (int n = 1; n <= LayerCapacity; ++n) ASSERT_EQ(FindOrAddLayer(*t, name_of(n)), n);
  EXPECT_EQ(t->Layers.Keys.size(), static_cast<std::size_t>(LayerCapacity) + 1);
}

TEST(Tallies, The65536thDistinctColourEndsTheRunWith203) {
  // Numbers inside 0 to 256, which have a place of their own in the index, and outside it.
  auto colour_of = [](int n) { return n <= 257 ? n - 1 : (n % 2 ? n : -n) * 3; };
  auto t = FreshTallies();
  for (int n = 1; n <= ColourCapacity; ++n) ASSERT_EQ(FindOrAddColour(*t, colour_of(n)), n);
  EXPECT_EQ(t->ColourCount, ColourCapacity);
  const auto full = ErrorOf([&t] { FindOrAddColour(*t, 1 << 30); });
  EXPECT_EQ(full.first, ErrorCode::OutOfMemory);
  EXPECT_EQ(t->ColourCount, ColourCapacity);
  for (int n = ColourCapacity; n >= 1; --n) ASSERT_EQ(FindOrAddColour(*t, colour_of(n)), n);
}

TEST(Tallies, FacesAddToTheTotalsAndToTheirSlotsOnly) {
  auto t = FreshTallies();
  const std::int32_t rock = FindOrAddLayer(*t, "ROCK");
  const std::int32_t ground = FindOrAddLayer(*t, "GROUND");
  const std::int32_t seven = FindOrAddColour(*t, 7);
  AddFaceToTallies(*t, {20.0, 28.0, 40.0}, rock, seven);
  AddFaceToTallies(*t, {10.0, 10.5, -3.0}, ground, 0);  // no colour given
  AddFaceToTallies(*t, {1.0, 1.5, 2.0}, 0, seven);      // no layer given
  AddFaceToTallies(*t, {5.0, 6.0, 7.0}, ground, seven);

  EXPECT_EQ(t->TotalHorizArea, 36.0);
  EXPECT_EQ(t->TotalObliqueArea, 46.0);
  EXPECT_EQ(t->TotalVolume, 46.0);
  EXPECT_EQ(t->FaceCount, 0);  // the driver's pass counts faces, not the tallies

  EXPECT_EQ(t->Layers.HorizArea[rock], 20.0);
  EXPECT_EQ(t->Layers.ObliqueArea[rock], 28.0);
  EXPECT_EQ(t->Layers.Volume[rock], 40.0);
  EXPECT_EQ(t->Layers.Faces[rock], 1);
  EXPECT_EQ(t->Layers.HorizArea[ground], 15.0);
  EXPECT_EQ(t->Layers.ObliqueArea[ground], 16.5);
  EXPECT_EQ(t->Layers.Volume[ground], 4.0);
  EXPECT_EQ(t->Layers.Faces[ground], 2);

  EXPECT_EQ(t->Colours.HorizArea[seven], 26.0);
  EXPECT_EQ(t->Colours.ObliqueArea[seven], 35.5);
  EXPECT_EQ(t->Colours.Volume[seven], 49.0);
  EXPECT_EQ(t->Colours.Faces[seven], 3);
  EXPECT_EQ(t->ColourCount, 1);

  // Sums of a moderate size say so; a large one, or one that is no number, leaves the caller
  // to look closer.
  EXPECT_TRUE(AddFaceToTallies(*t, {1.0, 1.0, 1.0}, rock, seven));
  EXPECT_FALSE(AddFaceToTallies(*t, {0.0, 0.0, -LargeSum}, 0, 0));
  auto big = FreshTallies();
  const std::int32_t wall = FindOrAddLayer(*big, "WALL");
  EXPECT_TRUE(AddFaceToTallies(*big, {0.0, 0.0, 0.0}, wall, 0));
  big->Layers.ObliqueArea[wall] = LargeSum;
  EXPECT_FALSE(AddFaceToTallies(*big, {0.0, 0.0, 0.0}, wall, 0));
  big->Layers.ObliqueArea[wall] = std::nextafter(LargeSum, 0.0);
  EXPECT_TRUE(AddFaceToTallies(*big, {0.0, 0.0, 0.0}, wall, 0));
  EXPECT_FALSE(AddFaceToTallies(*big, {std::nan(""), 0.0, 0.0}, 0, 0));

  // Face counts are 64-bit: a slot goes on past 2^31 - 1.
  t->Layers.Faces[rock] = 2147483647;
  AddFaceToTallies(*t, {1.0, 1.0, 1.0}, rock, 0);
  EXPECT_EQ(t->Layers.Faces[rock], std::int64_t{2147483648});
}

TEST(Tallies, LookUpsAfterTheTablesAreOrderedFindTheMovedSlots) {
  auto t = FreshTallies();
  FindOrAddLayer(*t, "ROCK");
  FindOrAddLayer(*t, "GROUND");
  FindOrAddColour(*t, 7);
  FindOrAddColour(*t, 3);
  SortTallies(*t);
  EXPECT_EQ(FindOrAddLayer(*t, "GROUND"), 1);
  EXPECT_EQ(FindOrAddLayer(*t, "ROCK"), 2);
  EXPECT_EQ(FindOrAddColour(*t, 3), 1);
  EXPECT_EQ(FindOrAddColour(*t, 7), 2);

  // Many keys met in a scrambled order, colours inside and outside 0 to 256 among them: after
  // ordering, every key is found at its new slot and nothing is added.
  auto many = FreshTallies();
  const std::int32_t colours[] = {256, -1, 0, 300, 7, -70000, 1, 255};
  for (int i = 0; i < 400; ++i) {
    const int n = (i * 37) % 400;
    FindOrAddLayer(*many, "L" + std::to_string(n));
    FindOrAddColour(*many, colours[i % 8]);
  }
  SortLayersByName(*many);
  SortColoursByNumber(*many);
  ASSERT_EQ(many->LayerCount, 400);
  ASSERT_EQ(many->ColourCount, 8);
  for (std::int32_t slot = 1; slot <= 400; ++slot) {
    const std::string name(many->Layers.Keys[slot].View());
    EXPECT_EQ(FindOrAddLayer(*many, name), slot) << name;
  }
  for (std::int32_t slot = 1; slot <= 8; ++slot) {
    EXPECT_EQ(FindOrAddColour(*many, many->Colours.Keys[slot]), slot);
  }
  EXPECT_EQ(many->LayerCount, 400);
  EXPECT_EQ(many->ColourCount, 8);
}

}  // namespace
}  // namespace dunexa
