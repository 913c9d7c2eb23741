// The 3DFACE scanner on small DXF texts: which lines begin a face, which are group codes, where
// the layer, colour and corners come from, how the file's end and Ctrl-Z end a face, and which
// numbers end the run. Every text is read at several block sizes with identical results.
#include "dxf/face_scanner.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "driver/run_state.h"
#include "platform/program_end.h"
#include "platform/text_file.h"
#include "support/test_support.h"
#include "tallies/tallies.h"

namespace dunexa {
namespace {

constexpr std::size_t BlockSizes[] = {1, 2, 3, 7, TextFile::DefaultBlockSize};

// One face as it reached the sink.
struct SeenFace {
  std::array<double, 12> Corners{};
  std::string LayerName;
  std::int32_t LayerSlot = 0;
  std::int32_t Colour = 0;
  std::int32_t ColourSlot = 0;
  bool operator==(const SeenFace& other) const {
    // Bit for bit, so that -0.0 and 0.0 differ and the block size cannot change a value.
    return std::memcmp(Corners.data(), other.Corners.data(), sizeof(double) * 12) == 0 &&
           LayerName == other.LayerName && LayerSlot == other.LayerSlot && Colour == other.Colour &&
           ColourSlot == other.ColourSlot;
  }
};

struct ScanResult {
  int FaceCount = 0;
  std::vector<SeenFace> Faces;
  std::vector<std::string> LayerCalls;  // the names handed to the layer table, in order
  std::vector<std::int32_t> ColourCalls;
  int Error = 0;  // the error number of the RunError that ended the scan, 0 for none
  bool operator==(const ScanResult&) const = default;
};

void PrintTo(const SeenFace& face, std::ostream* out) {
  *out << "{";
  for (double c : face.Corners) *out << c << " ";
  *out << "layer '" << face.LayerName << "'#" << face.LayerSlot << " colour " << face.Colour << "#"
       << face.ColourSlot << "}";
}

void PrintTo(const ScanResult& result, std::ostream* out) {
  *out << "count " << result.FaceCount << " error " << result.Error << " faces [";
  for (const auto& face : result.Faces) PrintTo(face, out);
  *out << "] layers [";
  for (const auto& name : result.LayerCalls) *out << "'" << name << "' ";
  *out << "] colours [";
  for (auto colour : result.ColourCalls) *out << colour << " ";
  *out << "]";
}

// Gives slots the way a table would: the first new key gets slot 1, a known key its old slot.
class RecordingSink final : public FaceSink {
 public:
  explicit RecordingSink(ScanResult& result) : result_(result) {}
  void BeginFace() override { ++result_.FaceCount; }
  std::int32_t Layer(const LayerText& name) override {
    result_.LayerCalls.emplace_back(name.View());
    return SlotOf(layers_, std::string(name.View()));
  }
  std::int32_t Colour(std::int32_t colour) override {
    result_.ColourCalls.push_back(colour);
    return SlotOf(colours_, colour);
  }
  void Face(const FaceRecord& face) override {
    SeenFace seen;
    const Vertex* corners[] = {&face.P1, &face.P2, &face.P3, &face.P4};
    for (int i = 0; i < 4; ++i) {
      seen.Corners[3 * i] = corners[i]->X;
      seen.Corners[3 * i + 1] = corners[i]->Y;
      seen.Corners[3 * i + 2] = corners[i]->Z;
    }
    seen.LayerName = std::string(face.LayerName.View());
    seen.LayerSlot = face.LayerSlot;
    seen.Colour = face.Colour;
    seen.ColourSlot = face.ColourSlot;
    result_.Faces.push_back(seen);
  }

 private:
  template <typename Key>
  static std::int32_t SlotOf(std::vector<Key>& keys, const Key& key) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] == key) return static_cast<std::int32_t>(i + 1);
    }
    keys.push_back(key);
    return static_cast<std::int32_t>(keys.size());
  }
  ScanResult& result_;
  std::vector<std::string> layers_;
  std::vector<std::int32_t> colours_;
};

ScanResult ScanBytes(const std::string& bytes, std::size_t block) {
  test::ScratchDir dir;
  test::WriteFile("in.dxf", bytes);
  TextFile file(block);
  file.OpenRead("in.dxf");
  ScanResult result;
  RecordingSink sink(result);
  try {
    ScanFaces(file, sink);
    EXPECT_TRUE(file.AtEnd()) << "the scan stops only at the end of the file";
  } catch (const RunError& error) {
    result.Error = error.Code();
  }
  file.Close();
  return result;
}

// Scans at every block size, demands the same result from all of them, and gives it.
ScanResult ScanAtAllBlockSizes(const std::string& bytes, const std::string& name) {
  ScanResult first = ScanBytes(bytes, BlockSizes[0]);
  for (std::size_t block : BlockSizes) {
    if (block == BlockSizes[0]) continue;
    EXPECT_EQ(ScanBytes(bytes, block), first) << name << ": block size " << block;
  }
  return first;
}

std::string Lines(std::initializer_list<std::string> lines, const std::string& end = "\r\n") {
  std::string text;
  for (const auto& line : lines) text += line + end;
  return text;
}

// A face in the common form: codes right-aligned in three characters, each followed by its
// value line, corners 10/20/30 to 13/23/33, edge flags after them.
std::string CommonFace(const std::string& layer, const std::string& colour,
                       const std::array<std::string, 12>& c, const std::string& end = "\r\n") {
  return Lines({"  0", "3DFACE", "  8", layer, " 62", colour, " 10", c[0],  " 20", c[1],  " 30",
                c[2],  " 11",    c[3],  " 21", c[4],  " 31",  c[5],  " 12", c[6],  " 22", c[7],
                " 32", c[8],     " 13", c[9],  " 23", c[10],  " 33", c[11], " 70", "0"},
               end);
}

const std::array<std::string, 12> CornersA = {"0.0",  "0.0",  "100.5", "10.0", "0.0",  "101.25",
                                              "10.0", "20.0", "102",   "0.0",  "20.0", "-3.5"};
const std::array<double, 12> ValuesA = {0, 0, 100.5, 10, 0, 101.25, 10, 20, 102, 0, 20, -3.5};
const std::array<std::string, 12> CornersB = {"1", "2", "3", "4",  "5",  "6",
                                              "7", "8", "9", "10", "11", "12"};
const std::array<double, 12> ValuesB = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

SeenFace Face(const std::array<double, 12>& corners, const std::string& layer,
              std::int32_t layer_slot, std::int32_t colour, std::int32_t colour_slot) {
  return SeenFace{corners, layer, layer_slot, colour, colour_slot};
}

struct ScanCase {
  const char* name;
  std::string bytes;
  ScanResult want;
};

void CheckCases(const std::vector<ScanCase>& cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(ScanAtAllBlockSizes(c.bytes, c.name), c.want) << c.name;
  }
}

// A small drawing in the common form: header and tables before the faces, an entity of another
// kind between them.
std::string CommonDrawing(const std::string& end) {
  return Lines({"  0", "SECTION", "  2", "HEADER", "  9", "$ACADVER", "  1", "AC1009", "  0",
                "ENDSEC", "  0", "SECTION", "  2", "ENTITIES"},
               end) +
         CommonFace("GROUND", "3", CornersA, end) +
         Lines({"  0", "LINE", "  8", "OTHER", " 62", "5", " 10", "1.0", " 20", "2.0", " 30", "3.0",
                " 11", "4.0", " 21", "5.0", " 31", "6.0"},
               end) +
         CommonFace("ROCK", "1", CornersB, end) + Lines({"  0", "ENDSEC", "  0", "EOF"}, end);
}

TEST(FaceScanner, TheCommonFormReadsAlikeWithEveryLineEnd) {
  const ScanResult want{2,
                        {Face(ValuesA, "GROUND", 1, 3, 1), Face(ValuesB, "ROCK", 2, 1, 2)},
                        {"GROUND", "ROCK"},
                        {3, 1},
                        0};
  EXPECT_EQ(ScanAtAllBlockSizes(CommonDrawing("\r\n"), "CR LF"), want);
  EXPECT_EQ(ScanAtAllBlockSizes(CommonDrawing("\r"), "CR"), want);
  // An LF alone ends a line too, so a file written with LF line ends is not one single line.
  EXPECT_EQ(ScanAtAllBlockSizes(CommonDrawing("\n"), "LF"), want);
}

TEST(FaceScanner, CommonFixtureYieldsItsFaces) {
  const std::string bytes = test::ReadFile(test::Fixture("small_tin.dxf"));
  const ScanResult result = ScanAtAllBlockSizes(bytes, "small_tin.dxf");
  EXPECT_EQ(result.Error, 0);
  EXPECT_EQ(result.FaceCount, 4);
  ASSERT_EQ(result.Faces.size(), 4u);
  EXPECT_EQ(result.Faces[0],
            Face({0, 0, 10, 10, 0, 11, 10, 10, 12, 0, 10, 11}, "TERRAIN", 1, 3, 1));
  EXPECT_EQ(result.Faces[3].LayerName, "BANK");
  EXPECT_EQ(result.Faces[3].ColourSlot, 0) << "its last face has no group 62";
  EXPECT_EQ(result.LayerCalls, (std::vector<std::string>{"TERRAIN", "TERRAIN", "BANK", "BANK"}));
}

TEST(FaceScanner, WhichLinesBeginAFace) {
  const std::string rest = Lines({"  8", "L", " 62", "7",  " 10", "1",  " 20", "2", " 30", "3",
                                  " 11", "4", " 21", "5",  " 31", "6",  " 12", "7", " 22", "8",
                                  " 32", "9", " 13", "10", " 23", "11", " 33", "12"});
  const ScanResult one{1, {Face(ValuesB, "L", 1, 7, 1)}, {"L"}, {7}, 0};
  const ScanResult none{0, {}, {}, {}, 0};
  CheckCases({
      {"exact", Lines({"  0", "3DFACE"}) + rest, one},
      {"longer line with the marker first", Lines({"  0", "3DFACEX"}) + rest, one},
      {"lower case", Lines({"  0", "3dface"}) + rest, none},
      {"blank before", Lines({"  0", " 3DFACE"}) + rest, none},
      {"marker cut short", Lines({"  0", "3DFAC"}) + rest, none},
      // A layer named 3DFACE in the tables begins a face; the real entity's marker is then
      // passed over in the search for a code, and its groups fill the face begun before.
      {"value line in the tables",
       Lines({"  0", "TABLE", "  2", "LAYER", "  0", "LAYER", "  2", "3DFACE", " 70", "0", "  0",
              "ENDTAB", "  0", "3DFACE"}) +
           rest,
       one},
      {"empty file", "", none},
      {"only line ends", "\r\n\r\n\n\r", none},
      {"ctrl-z before the face",
       Lines({"  0",
              "\x1a"
              "3DFACE"}) +
           rest,
       none},
  });
}

TEST(FaceScanner, WhichLinesAreGroupCodes) {
  const std::string head = Lines({"  0", "3DFACE"});
  const std::string corners =
      Lines({"1", " 20", "2", " 30", "3", " 11", "4",  " 21", "5",  " 31", "6", " 12",
             "7", " 22", "8", " 32", "9", " 13", "10", " 23", "11", " 33", "12"});
  CheckCases({
      {"right-aligned and bare codes",
       head + Lines({"8", "A", "  62", "2", "10"}) + corners,
       {1, {Face(ValuesB, "A", 1, 2, 1)}, {"A"}, {2}, 0}},
      {"leading zeros, sign, hex",
       head + Lines({"+008", "A", "$3E", "2", "0010"}) + corners,
       {1, {Face(ValuesB, "A", 1, 2, 1)}, {"A"}, {2}, 0}},
      {"16 bits: 65544 is 8, 65598 is 62",
       head + Lines({"65544", "A", "65598", "2", " 10"}) + corners,
       {1, {Face(ValuesB, "A", 1, 2, 1)}, {"A"}, {2}, 0}},
      // "  8 " is no code; its value line "A" is no code either; the face has no layer.
      {"trailing blank",
       head + Lines({"  8 ", "A", " 62", "2", " 10"}) + corners,
       {1, {Face(ValuesB, "", 0, 2, 1)}, {}, {2}, 0}},
      // After a code line that is not one, its value line 8 acts as the code 8.
      {"value after a non-code acts as a code",
       head + Lines({" 62\t", "8", "B", " 10"}) + corners,
       {1, {Face(ValuesB, "B", 1, 0, 0)}, {"B"}, {}, 0}},
      // Five blanks and 10 are judged on their first six characters: code 1, passed over; its
      // value 5.5 is no code.
      {"seven characters",
       head + Lines({"     10", "5.5", " 10"}) + corners,
       {1, {Face(ValuesB, "", 0, 0, 0)}, {}, {}, 0}},
      {"tab before is no blank",
       head + Lines({"\t8", "A", " 10"}) + corners,
       {1, {Face(ValuesB, "", 0, 0, 0)}, {}, {}, 0}},
      // A handle 10 under group 5 reads as the code 10: the corners start at the next line.
      {"handle 10 under group 5",
       head + Lines({"  5", "10"}) + corners + Lines({"  8", "LATE", " 62", "4"}),
       {1, {Face(ValuesB, "", 0, 0, 0)}, {}, {}, 0}},
      // A group 8 or 62 after the corners belongs to no face.
      {"groups after the corners",
       head + Lines({" 10"}) + corners + Lines({"  8", "X"}),
       {1, {Face(ValuesB, "", 0, 0, 0)}, {}, {}, 0}},
  });
}

TEST(FaceScanner, LayerAndColourOfAFace) {
  const auto face = [](const std::string& groups) {
    return Lines({"  0", "3DFACE"}) + groups +
           Lines({" 10", "1", " 20", "2", " 30", "3", " 11", "4",  " 21", "5",  " 31", "6",
                  " 12", "7", " 22", "8", " 32", "9", " 13", "10", " 23", "11", " 33", "12"});
  };
  CheckCases({
      {"no group 62", face(Lines({"  8", "A"})), {1, {Face(ValuesB, "A", 1, 0, 0)}, {"A"}, {}, 0}},
      {"no group 8", face(Lines({" 62", "5"})), {1, {Face(ValuesB, "", 0, 5, 1)}, {}, {5}, 0}},
      {"colours 0, 256, hex, negative, blanks around",
       face(Lines({" 62", "0"})) + face(Lines({" 62", "256"})) + face(Lines({" 62", "$FF"})) +
           face(Lines({" 62", "-1"})) + face(Lines({" 62", "  7  "})),
       {5,
        {Face(ValuesB, "", 0, 0, 1), Face(ValuesB, "", 0, 256, 2), Face(ValuesB, "", 0, 255, 3),
         Face(ValuesB, "", 0, -1, 4), Face(ValuesB, "", 0, 7, 5)},
        {},
        {0, 256, 255, -1, 7},
        0}},
      // Only the first 32 bytes of the run count: 32 zeros, and the 7 after them is dropped.
      {"long colour",
       face(Lines({" 62", std::string(32, '0') + "7"})),
       {1, {Face(ValuesB, "", 0, 0, 1)}, {}, {0}, 0}},
      // Ten characters, blanks kept; two names equal in their first ten share a slot.
      {"layer names of ten",
       face(Lines({"  8", " my layer "})) + face(Lines({"  8", "CONTOURS_MAJOR"})) +
           face(Lines({"  8", "CONTOURS_MINOR"})) + face(Lines({"  8", ""})),
       {4,
        {Face(ValuesB, " my layer ", 1, 0, 0), Face(ValuesB, "CONTOURS_M", 2, 0, 0),
         Face(ValuesB, "CONTOURS_M", 2, 0, 0), Face(ValuesB, "", 3, 0, 0)},
        {" my layer ", "CONTOURS_M", "CONTOURS_M", ""},
        {},
        0}},
      // The name and the colour stay from the face before; only the slots start afresh.
      {"name and colour are not cleared",
       face(Lines({"  8", "A", " 62", "3"})) + face(""),
       {2, {Face(ValuesB, "A", 1, 3, 1), Face(ValuesB, "A", 0, 3, 0)}, {"A"}, {3}, 0}},
      {"group 8 and 62 twice: the last one counts",
       face(Lines({"  8", "A", " 62", "3", "  8", "B", " 62", "4"})),
       {1, {Face(ValuesB, "B", 2, 4, 2)}, {"A", "B"}, {3, 4}, 0}},
  });
}

TEST(FaceScanner, CornersAreTakenByPosition) {
  const std::string head = Lines({"  0", "3DFACE", "  8", "L"});
  CheckCases({
      // Codes 10, 11, 12, 13, 20, ...: the values go by position, not by code.
      {"other order",
       head + Lines({" 10", "1", " 11", "2", " 12", "3", " 13", "4",  " 20", "5",  " 21", "6",
                     " 22", "7", " 23", "8", " 30", "9", " 31", "10", " 32", "11", " 33", "12"}),
       {1, {Face(ValuesB, "L", 1, 0, 0)}, {"L"}, {}, 0}},
      // The skipped lines are never looked at, whatever they hold.
      {"skipped lines hold anything",
       head + Lines({" 10", "1", "x",   "2", "3DFACE", "3", "", "4",  "  8", "5",  " 62", "6",
                     "abc", "7", "1,5", "8", "-",      "9", "", "10", "",    "11", "",    "12"}),
       {1, {Face(ValuesB, "L", 1, 0, 0)}, {"L"}, {}, 0}},
      // The number rule: blanks before, anything after a blank on the same line.
      {"blanks and trailing text",
       head + Lines({" 10", "  1", " 20", "\t2 metres", " 30", "3  ", " 11", "4",
                     " 21", "5",   " 31", "6",          " 12", "7",   " 22", "8",
                     " 32", "9",   " 13", "10",         " 23", "11",  " 33", "12 end"}),
       {1, {Face(ValuesB, "L", 1, 0, 0)}, {"L"}, {}, 0}},
      {"exponent and point forms",
       head + Lines({" 10", "1E3",    " 20", "1e-2",  " 30", "+.5",
                     " 11", ".",      " 21", "1E$10", " 31", "-2.",
                     " 12", "1e+2",   " 22", "-0",    " 32", "1E-400",
                     " 13", "12.5e1", " 23", "0e0",   " 33", "1" + std::string(70, '0')}),
       {1,
        {Face({1000, 0.01, 0.5, 0, 1e16, -2, 100, -0.0, 0, 125, 0, 1e63}, "L", 1, 0, 0)},
        {"L"},
        {},
        0}},
      // The file ends among the corners: the missing values are 0 and the face is tallied.
      {"end among the corners",
       head + Lines({" 10", "1", " 20", "2", " 30", "3", " 11"}),
       {1, {Face({1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "L", 1, 0, 0)}, {"L"}, {}, 0}},
      {"end right after the code 10",
       head + " 10",
       {1, {Face({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "L", 1, 0, 0)}, {"L"}, {}, 0}},
      {"ctrl-z among the corners",
       head + Lines({" 10", "1", " 20", "2\x1a", " 30", "3"}) + CommonFace("X", "1", CornersA),
       {1, {Face({1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "L", 1, 0, 0)}, {"L"}, {}, 0}},
  });
}

TEST(FaceScanner, FacesThatNeverReachTheirCorners) {
  CheckCases({
      // Without a group 10 a face takes its corners, and later groups 8 and 62, from what
      // follows; the next marker is passed over and that entity is not counted apart.
      {"no group 10 swallows the next face",
       Lines({"  0", "3DFACE", "  8", "A", " 62", "1"}) + CommonFace("B", "2", CornersB),
       {1, {Face(ValuesB, "B", 2, 2, 2)}, {"A", "B"}, {1, 2}, 0}},
      // The file ends while a face looks for its next code: the scan ends, the face stays
      // counted and is neither measured nor tallied.
      {"end after the marker", Lines({"  0", "3DFACE"}), {1, {}, {}, {}, 0}},
      {"end after the layer", Lines({"  0", "3DFACE", "  8", "A", " 70"}), {1, {}, {"A"}, {}, 0}},
      {"end after the colour without a line end",
       Lines({"  0", "3DFACE", " 62"}) + "9",
       {1, {}, {}, {9}, 0}},
      {"last face has no group 10",
       CommonFace("A", "1", CornersB) + Lines({"  0", "3DFACE", "  8", "B", "  0", "EOF"}),
       {2, {Face(ValuesB, "A", 1, 1, 1)}, {"A", "B"}, {1}, 0}},
      {"ctrl-z after the marker", Lines({"  0", "3DFACE", "\x1a", "  8", "A"}), {1, {}, {}, {}, 0}},
      // Group 8 or 62 as the file's last line: an empty name, a colour of 0.
      {"group 8 last", Lines({"  0", "3DFACE", "  8"}), {1, {}, {""}, {}, 0}},
      {"group 62 last", Lines({"  0", "3DFACE", " 62"}), {1, {}, {}, {0}, 0}},
  });
}

TEST(FaceScanner, NumbersOfTheWrongFormEndTheRunWith106) {
  const auto colour = [](const std::string& value) {
    return CommonFace("A", "1", CornersB) + Lines({"  0", "3DFACE", "  8", "B", " 62", value});
  };
  const auto corner = [](const std::string& value) {
    return CommonFace("A", "1", CornersB) +
           Lines({"  0", "3DFACE", "  8", "B", " 10", "1", " 20", value, " 30", "3"});
  };
  // The face before the failure is complete; the failing one is counted and got its layer.
  const ScanResult colour_fails{2, {Face(ValuesB, "A", 1, 1, 1)}, {"A", "B"}, {1}, 106};
  const ScanResult corner_fails{2, {Face(ValuesB, "A", 1, 1, 1)}, {"A", "B"}, {1}, 106};
  CheckCases({
      {"colour 7.5", colour("7.5"), colour_fails},
      {"colour beyond 32 bits", colour("2147483648"), colour_fails},
      {"colour hex beyond 32 bits", colour("$100000000"), colour_fails},
      {"colour sign alone", colour("-"), colour_fails},
      {"colour with a text value", colour("RED"), colour_fails},
      {"decimal comma", corner("1,5"), corner_fails},
      {"text at a number position", corner("abc"), corner_fails},
      {"too large for a double", corner("1e400"), corner_fails},
      {"exponent of 4999", corner("1e4999"), corner_fails},
      {"exponent without digits", corner("1e"), corner_fails},
      {"two points", corner("1.2.3"), corner_fails},
      {"sign alone", corner("+"), corner_fails},
      {"hex mantissa", corner("$10"), corner_fails},
      // Only the first 64 bytes count: a bad byte after them is dropped, one within them is not.
      {"bad byte within 64", corner(std::string(63, '1') + "x"), corner_fails},
  });
  EXPECT_EQ(ScanAtAllBlockSizes(corner(std::string(64, '1') + "x"), "bad byte after 64").Error, 0);
}

TEST(FaceScanner, ProductionFormCountsEveryFaceAndReadsToTheEnd) {
  for (std::size_t block : BlockSizes) {
    test::ScratchDir dir;
    test::WriteFile("in.dxf", CommonDrawing("\r\n") + Lines({"  0", "3DFACE"}));
    RunState run(block);
    Tallies tallies;
    ResetTallies(tallies);
    run.DataFile.OpenRead("in.dxf");
    ScanFaces(run, tallies);
    EXPECT_TRUE(run.DataFile.AtEnd());
    EXPECT_EQ(tallies.FaceCount, 3) << "block " << block;
    run.DataFile.Close();

    test::WriteFile("bad.dxf", Lines({"  0", "3DFACE", " 62", "7,5"}));
    run.DataFile.OpenRead("bad.dxf");
    try {
      ScanFaces(run, tallies);
      ADD_FAILURE() << "a decimal comma must end the run";
    } catch (const RunError& error) {
      EXPECT_EQ(error.Code(), ErrorCode::InvalidNumericFormat);
    }
    run.DataFile.Close();
  }
}

}  // namespace
}  // namespace dunexa
