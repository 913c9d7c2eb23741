// The 3DFACE scanner on small DXF texts: which pairs begin a face, which lines are group codes,
// how corners, layer and colour are taken by their codes, where a face and the file end and
// which faults end the run. Every text is read at several block sizes with identical results,
// and the plain reference reader must read it alike.
#include "dxf/face_scanner.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "dxf/byte_source.h"
#include "platform/program_end.h"
#include "platform/text_file.h"
#include "support/scan_support.h"
#include "support/test_support.h"

namespace dunexa {
namespace {

using test::CheckCases;
using test::EndOfFile;
using test::Fails;
using test::Lines;
using test::ScanAtAllBlockSizes;
using test::ScanResult;
using test::SeenFace;

// The corner groups of corners 1 to `corners` in the common order (10, 20, 30, 11, ...), with
// the values 1 to 12.
std::string CornerGroups(int corners = 4, const std::string& end = "\r\n") {
  std::string text;
  for (int corner = 0; corner < corners; ++corner) {
    for (int axis = 0; axis < 3; ++axis) {
      text += " " + std::to_string(10 * (axis + 1) + corner) + end;
      text += std::to_string(3 * corner + axis + 1) + end;
    }
  }
  return text;
}

// A face: its marker, the groups given, then its corners.
std::string FaceText(const std::string& groups, int corners = 4) {
  return Lines({"  0", "3DFACE"}) + groups + CornerGroups(corners);
}


constexpr std::array<double, 12> Quad = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
constexpr std::array<double, 12> Triangle = {1, 2, 3, 4, 5, 6, 7, 8, 9, 7, 8, 9};

SeenFace Face(const std::array<double, 12>& corners = Quad,
              std::optional<std::string> layer = std::nullopt,
              std::optional<std::int32_t> colour = std::nullopt) {
  return SeenFace{corners, std::move(layer), colour};
}

const ScanResult NoFace{{}, 0};
const ScanResult OneQuad{{Face()}, 0};

// A small drawing in the common form: a header, layer tables, a face, an entity of another kind,
// and a second face.
std::string CommonDrawing(const std::string& end) {
  return Lines({"  0", "SECTION",  "  2", "HEADER",  "  9", "$ACADVER", "  1", "AC1009",
                "  0", "ENDSEC",   "  0", "SECTION", "  2", "TABLES",   "  0", "TABLE",
                "  2", "LAYER",    "  0", "LAYER",   "  2", "GROUND",   " 70", "     0",
                " 62", "     3",   "  0", "ENDTAB",  "  0", "ENDSEC",   "  0", "SECTION",
                "  2", "ENTITIES", "  0", "3DFACE",  "  8", "GROUND",   " 62", "     3"},
               end) +
         CornerGroups(4, end) +
         Lines({"  0", "LINE", "  8", "OTHER", " 10", "1.0", " 20", "2.0", " 30", "3.0", "  0",
                "3DFACE", "  8", "ROCK"},
               end) +
         CornerGroups(3, end) + Lines({"  0", "ENDSEC", "  0", "EOF"}, end);
}

TEST(FaceScanner, ReadsTheCommonFormAlikeWithEveryLineEnd) {
  const ScanResult want{{Face(Quad, "GROUND", 3), Face(Triangle, "ROCK")}, 0};
  EXPECT_EQ(ScanAtAllBlockSizes(CommonDrawing("\r\n"), "CR LF"), want);
  EXPECT_EQ(ScanAtAllBlockSizes(CommonDrawing("\r"), "CR"), want);
  EXPECT_EQ(ScanAtAllBlockSizes(CommonDrawing("\n"), "LF"), want);
  std::string mixed = CommonDrawing("\r\n");
  for (std::size_t at = mixed.find("\r\n"), k = 0; at != std::string::npos;
       at = mixed.find("\r\n", at + 1), ++k) {
    if (k % 3 == 1) mixed.erase(at, 1);      // LF alone
    if (k % 3 == 2) mixed.erase(at + 1, 1);  // CR alone
  }
  EXPECT_EQ(ScanAtAllBlockSizes(mixed, "mixed"), want);
}

TEST(FaceScanner, CommonFixtureYieldsItsFaces) {
  const ScanResult result =
      ScanAtAllBlockSizes(test::ReadFile(test::Fixture("small_tin.dxf")), "small_tin.dxf");
  EXPECT_EQ(result.Error, 0);
  ASSERT_EQ(result.Faces.size(), 4u);
  EXPECT_EQ(result.Faces[0], Face({0, 0, 10, 10, 0, 11, 10, 10, 12, 0, 10, 11}, "TERRAIN", 3));
  EXPECT_EQ(result.Faces[3].Layer, "BANK");
  EXPECT_EQ(result.Faces[3].Colour, std::nullopt) << "its last face has no group 62";
}

TEST(FaceScanner, AFaceBeginsAtCode0WithTheNameExactly3DFACE) {
  CheckCases({
      {"exact", FaceText("") + EndOfFile, OneQuad},
      {"trailing blanks", Lines({"  0", "3DFACE   "}) + CornerGroups() + EndOfFile, OneQuad},
      {"longer name", Lines({"  0", "3DFACES"}) + CornerGroups() + EndOfFile, NoFace},
      {"another letter after it", Lines({"  0", "3DFACEX"}) + CornerGroups() + EndOfFile, NoFace},
      {"blank before", Lines({"  0", " 3DFACE"}) + CornerGroups() + EndOfFile, NoFace},
      {"lower case", Lines({"  0", "3dface"}) + CornerGroups() + EndOfFile, NoFace},
      {"cut short", Lines({"  0", "3DFAC"}) + CornerGroups() + EndOfFile, NoFace},
      {"under another code", Lines({"  2", "3DFACE"}) + CornerGroups() + EndOfFile, NoFace},
      // Layers named 3DFACE and 3DFACES: in the table and as the layer of entities.
      {"layers named like the entity",
       Lines({"  0", "TABLE",  "  2", "LAYER", "  0", "LAYER",  "  2", "3DFACES",
              " 70", "0",      "  0", "LAYER", "  2", "3DFACE", " 70", "0",
              "  0", "ENDTAB", "  0", "LINE",  "  8", "3DFACE"}) +
           CornerGroups(2) + FaceText(Lines({"  8", "3DFACES"})) + EndOfFile,
       {{Face(Quad, "3DFACES")}, 0}},
      {"a text that reads 3DFACE",
       Lines({"  0", "TEXT", "  1", "3DFACE", " 10", "5", " 20", "5", " 30", "0"}) +
           FaceText(Lines({"  1", "3DFACE"})) + EndOfFile,
       OneQuad},
      // An entity name holding a byte below 32 is damaged.
      {"a tab in a name", Lines({"  0", "LINE\t"}) + EndOfFile,
       Fails(ErrorCode::InvalidNumericFormat)},
      {"a NUL in a name", Lines({"  0", std::string("3DFACE\0", 7)}) + EndOfFile,
       Fails(ErrorCode::InvalidNumericFormat)},
      // An empty file is no drawing; a file of line ends begins with a line that is no code.
      {"empty file", "", Fails(ErrorCode::DiskReadError)},
      {"only line ends", "\r\n\r\n\n\r", Fails(ErrorCode::InvalidNumericFormat)},
  });
}

TEST(FaceScanner, ValueLinesAreNeverGroupCodes) {
  CheckCases({
      // A handle 62 or 10 under group 5, an owner under 330, a true colour of 10 under 420: each
      // is a value and is passed over with its code.
      {"handles, owners and true colour before the layer",
       FaceText(Lines({"  5", "62", "330", "1F", "  5", "10", "420", "10", "  8", "L"})) +
           EndOfFile,
       {{Face(Quad, "L")}, 0}},
      {"values that read as codes among the corners",
       Lines(
           {"  0", "3DFACE", " 10", "1", "  1", "  0", "  1", "3DFACE", "999", " 20", " 20", "2"}) +
           CornerGroups(4).substr(CornerGroups(1).size() - std::string(" 30\r\n3\r\n").size()) +
           EndOfFile,
       OneQuad},
      {"a handle 10 before a face", Lines({"  5", "10"}) + FaceText("") + EndOfFile, OneQuad},
  });
}

TEST(FaceScanner, GroupCodeLines) {
  CheckCases({
      {"bare, right-aligned in six, signed, hexadecimal, leading zeros, 16 bits, blanks after",
       Lines({"  0", "3DFACE", "8", "A", "    62", "4", "+10", "1", "$14", "2", "0030", "3",
              "65547", "4", " 21 ", "5", "31  ", "6", "       12", "7"}) +
           CornerGroups(4).substr(CornerGroups(3).size() - std::string(" 22\r\n8\r\n").size() -
                                  std::string(" 32\r\n9\r\n").size()) +
           EndOfFile,
       {{Face(Quad, "A", 4)}, 0}},
      // The whole line is the code, however long: "     10" gives X1 a second time.
      {"seven characters", FaceText("") + Lines({"     10", "5.5"}) + EndOfFile,
       Fails(ErrorCode::InvalidNumericFormat)},
      // A line where a code is due that is none damages the file wherever it stands.
      {"a stray line before a face", Lines({"  10 ", "\t0", "junk"}) + FaceText("") + EndOfFile,
       Fails(ErrorCode::InvalidNumericFormat)},
      {"a stray line after an entity of another kind",
       FaceText("") + Lines({"  0", "LINE", "junk", "  8", "0"}) + FaceText("") + EndOfFile,
       Fails(ErrorCode::InvalidNumericFormat, {Face()})},
      {"a stray line after 0/EOF is not read", FaceText("") + EndOfFile + Lines({"junk"}),
       OneQuad},
  });
  for (const char* stray : {"\t8", "8\t", "", "1.5", "3DFACE", "8 8", "--1"}) {
    const std::string name = std::string("stray \"") + stray + "\" in a face";
    EXPECT_EQ(ScanAtAllBlockSizes(FaceText("") + Lines({stray, "  0", "EOF"}), name),
              Fails(ErrorCode::InvalidNumericFormat))
        << name;
    EXPECT_EQ(ScanAtAllBlockSizes(FaceText("") + Lines({stray}), name + " at the end"),
              Fails(ErrorCode::InvalidNumericFormat))
        << name << " at the end";
  }
}

TEST(FaceScanner, CornersAreTakenByTheirCodes) {
  CheckCases({
      {"codes in another order",
       Lines({"  0", "3DFACE", " 33", "12",  " 12", "7",   " 31", "6",   " 20",
              "2",   " 13",    "10",  " 22", "8",   " 10", "1",   " 30", "3",
              " 23", "11",     " 11", "4",   " 32", "9",   " 21", "5"}) +
           EndOfFile,
       OneQuad},
      {"other groups among the corners, skipped with their values",
       Lines({"  0", "3DFACE", " 70", "abc", " 10", "1", " 14", "99", " 40", "99", "  6", "DASHED",
              "100", "AcDbFace", " 39", "", " 34", "99"}) +
           CornerGroups(4).substr(std::string(" 10\r\n1\r\n").size()) + EndOfFile,
       OneQuad},
      {"no corner 4: it is corner 3", FaceText("", 3) + EndOfFile, {{Face(Triangle)}, 0}},
      {"layer and colour only where the face gives them",
       FaceText(Lines({"  8", "A", " 62", "5"})) + FaceText("") + FaceText(Lines({" 62", "0"})) +
           EndOfFile,
       {{Face(Quad, "A", 5), Face(), Face(Quad, std::nullopt, 0)}, 0}},
  });
}

// The corners in the common order are read straight to their places as far as the order holds;
// wherever it breaks off (a value in a form read the general way, two codes swapped, a code given
// again), what follows is read as any other pair, with the same faces and faults.
TEST(FaceScanner, TheCommonOrderBrokenOffAtEveryPlace) {
  const auto pair = [](int index, const std::string& value) {
    return Lines({" " + std::to_string(10 * (index % 3 + 1) + index / 3), value});
  };
  const auto corners = [&](int from, int to) {
    std::string text;
    for (int index = from; index < to; ++index) text += pair(index, std::to_string(index + 1));
    return text;
  };
  const std::string start = Lines({"  0", "3DFACE", "  8", "A"});
  const SeenFace quad = Face(Quad, "A");
  for (int at = 1; at < 12; ++at) {
    const std::string label = "at coordinate " + std::to_string(at);
    const std::string blanks = pair(at, "  " + std::to_string(at + 1) + " ");
    const std::string exponent = pair(at, std::to_string(at + 1) + "e0");
    EXPECT_EQ(ScanAtAllBlockSizes(start + corners(0, at) + blanks + corners(at + 1, 12) + EndOfFile,
                                  label + ", blanks around the value"),
              ScanResult({quad}, 0));
    EXPECT_EQ(ScanAtAllBlockSizes(
                  start + corners(0, at) + exponent + corners(at + 1, 12) + EndOfFile,
                  label + ", an exponent"),
              ScanResult({quad}, 0));
    if (at < 11) {
      EXPECT_EQ(ScanAtAllBlockSizes(start + corners(0, at) + corners(at + 1, at + 2) +
                                        corners(at, at + 1) + corners(at + 2, 12) + EndOfFile,
                                    label + ", swapped with the next"),
                ScanResult({quad}, 0));
    }
    EXPECT_EQ(ScanAtAllBlockSizes(start + corners(0, at) + pair(at - 1, "99") +
                                      corners(at, 12) + EndOfFile,
                                  label + ", the one before given again"),
              Fails(ErrorCode::InvalidNumericFormat));
    EXPECT_EQ(ScanAtAllBlockSizes(start + corners(0, 12) + pair(at, "99") + EndOfFile,
                                  label + ", given again after the last"),
              Fails(ErrorCode::InvalidNumericFormat));
    EXPECT_EQ(ScanAtAllBlockSizes(start + corners(0, at) + pair(at, "x") + corners(at + 1, 12) +
                                      EndOfFile,
                                  label + ", of the wrong form"),
              Fails(ErrorCode::InvalidNumericFormat));
  }
}

// No writer gives a group of a face twice; a face that does is damaged, whichever group it is
// and wherever the second one stands.
TEST(FaceScanner, AGroupGivenTwiceDamagesTheFace) {
  const std::vector<SeenFace> first = {Face(Quad, "FIRST")};
  for (const std::string& twice :
       {Lines({" 10", "99"}), Lines({" 33", "99"}), Lines({" 22", "99"}), Lines({"  8", "B"}),
        Lines({" 62", "2"}), Lines({" 67", "0"})}) {
    const std::string groups = Lines({"  8", "A", " 62", "1", " 67", "0"});
    const std::string before = FaceText(Lines({"  8", "FIRST"}));
    EXPECT_EQ(ScanAtAllBlockSizes(before + FaceText(groups + twice) + EndOfFile, twice),
              Fails(ErrorCode::InvalidNumericFormat, first))
        << twice;
    EXPECT_EQ(ScanAtAllBlockSizes(before + FaceText(groups) + twice + EndOfFile, twice),
              Fails(ErrorCode::InvalidNumericFormat, first))
        << twice << " after the corners";
  }
  // Groups the face does not read may stand any number of times.
  EXPECT_EQ(ScanAtAllBlockSizes(FaceText(Lines({" 70", "1", " 70", "2", " 14", "1", " 14", "2"})) +
                                    EndOfFile,
                                "other groups twice"),
            OneQuad);
}

// A value read as a number: the first run of bytes above 32 on its line is the number, the rest
// of the line is ignored.
TEST(FaceScanner, NumbersAreReadFromTheirValueLineAlone) {
  const std::string long_digits(70, '1');
  const struct {
    std::string value;
    std::optional<double> number;  // none: error 106
  } reals[] = {
      {"12.5 m", 12.5},
      {"  1", 1},
      {"\t2 metres", 2},
      {"3  ", 3},
      {"-1234567890123.5", -1234567890123.5},
      {"1E3", 1000},
      {"1e-2", 0.01},
      {"+.5", 0.5},
      {".", 0},
      {"-2.", -2},
      {"-0", -0.0},
      {"12.5e1", 125},
      {"1E$10", 1e16},
      {"1E-400", 0},
      {"1e-4998", 0},
      {"1" + std::string(63, '0'), 1e63},
      {"1" + std::string(63, '0') + " and more", 1e63},
      {"1.5" + std::string(5000, ' ') + "x", 1.5},
      {std::string(5000, ' ') + "1.5", 1.5},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"1,5", std::nullopt},
      {"12.5m", std::nullopt},
      {"abc", std::nullopt},
      {"1e400", std::nullopt},
      {"1e4999", std::nullopt},
      {"1e-4999", std::nullopt},
      {"1e", std::nullopt},
      {"1.2.3", std::nullopt},
      {"+", std::nullopt},
      {"$10", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"1" + std::string(64, '0'), std::nullopt},
      {long_digits, std::nullopt},
      {long_digits + ".5", std::nullopt},
      {std::string(63, '1') + "x", std::nullopt},
      {std::string(5000, '1'), std::nullopt},
  };
  // The value is the Z of corner 1, given after the other corners.
  const std::string corners = CornerGroups();
  const std::string z1 = " 30\r\n3\r\n";
  const std::string without_z1 = corners.substr(0, corners.find(z1)) +
                                 corners.substr(corners.find(z1) + z1.size());
  for (const auto& c : reals) {
    ScanResult want = Fails(ErrorCode::InvalidNumericFormat);
    if (c.number) {
      std::array<double, 12> placed = Quad;
      placed[2] = *c.number;
      want = {{Face(placed)}, 0};
    }
    const std::string name = "Z \"" + c.value.substr(0, 80) + "\"";
    EXPECT_EQ(ScanAtAllBlockSizes(
                  Lines({"  0", "3DFACE"}) + without_z1 + Lines({" 30", c.value}) + EndOfFile, name),
              want)
        << name;
  }

  const struct {
    std::string value;
    std::optional<std::int32_t> colour;  // none: error 106
  } colours[] = {
      {"     3", 3},
      {"7", 7},
      {"  7  ", 7},
      {"7 red", 7},
      {"\t7", 7},
      {"256", 256},
      {"$FF", 255},
      {"-1", -1},
      {"+8", 8},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {std::string(31, '0') + "7", 7},
      {std::string(4094, ' ') + "1234567", 1234567},
      {std::string(40, '0') + "3", std::nullopt},
      {std::string(32, '0') + "7", std::nullopt},
      {"7.5", std::nullopt},
      {"7,5", std::nullopt},
      {"1e2", std::nullopt},
      {"2147483648", std::nullopt},
      {"$100000000", std::nullopt},
      {"RED", std::nullopt},
      {"-", std::nullopt},
      {"", std::nullopt},
      {"  ", std::nullopt},
  };
  for (const auto& c : colours) {
    const ScanResult want = c.colour ? ScanResult{{Face(Quad, std::nullopt, *c.colour)}, 0}
                                     : Fails(ErrorCode::InvalidNumericFormat);
    const std::string name = "colour \"" + c.value + "\"";
    EXPECT_EQ(ScanAtAllBlockSizes(FaceText(Lines({" 62", c.value})) + EndOfFile, name), want)
        << name;
  }
}

TEST(FaceScanner, WhereAFaceEndsAndWhatIsMissingThere) {
  const std::string before = FaceText(Lines({"  8", "FIRST"}));
  const std::vector<SeenFace> first = {Face(Quad, "FIRST")};
  const std::string no_z3 = Lines({"  0", "3DFACE"}) +
                            CornerGroups(4).substr(0, CornerGroups(3).size() - 8) +
                            CornerGroups(4).substr(CornerGroups(3).size());
  const std::string corner4_in_part = FaceText("", 3) + Lines({" 13", "10", " 23", "11"});
  CheckCases({
      {"at the next code 0", FaceText("") + Lines({"  0", "EOF"}), OneQuad},
      {"0/EOF with no line end after it", FaceText("") + "  0\r\nEOF", OneQuad},
      {"0/EOF with blanks after its name", FaceText("") + Lines({"  0", "EOF  "}), OneQuad},
      // A drawing ends at its 0/EOF: a file that ends before it was cut short.
      {"at the end of the file, with no line end after the last value",
       FaceText("").substr(0, FaceText("").size() - 2), Fails(ErrorCode::DiskReadError)},
      {"code 0 with no name after a complete face", FaceText("") + Lines({"  0"}),
       Fails(ErrorCode::DiskReadError, {Face()})},
      {"an EOF cut short", FaceText("") + Lines({"  0", "EO"}),
       Fails(ErrorCode::DiskReadError, {Face()})},
      {"a missing Z closed by code 0", before + no_z3 + Lines({"  0", "EOF"}),
       Fails(ErrorCode::InvalidNumericFormat, first)},
      {"corner 4 in part closed by code 0", before + corner4_in_part + Lines({"  0", "EOF"}),
       Fails(ErrorCode::InvalidNumericFormat, first)},
      {"a face with no corners closed by the next face",
       Lines({"  0", "3DFACE"}) + FaceText("") + EndOfFile, Fails(ErrorCode::InvalidNumericFormat)},
      {"a missing Z at the end of the file", before + no_z3,
       Fails(ErrorCode::DiskReadError, first)},
      {"corner 4 in part at the end of the file", before + corner4_in_part,
       Fails(ErrorCode::DiskReadError, first)},
      {"the file cut among the corners", before + FaceText("").substr(0, 60),
       Fails(ErrorCode::DiskReadError, first)},
      {"the file ends after the marker", Lines({"  0", "3DFACE"}), Fails(ErrorCode::DiskReadError)},
      {"a code with no value line after a complete face", FaceText("") + Lines({" 70"}),
       Fails(ErrorCode::DiskReadError)},
      {"the layer's code with no value line", Lines({"  0", "3DFACE"}) + CornerGroups() + "  8",
       Fails(ErrorCode::DiskReadError)},
      // The first fault in reading order decides.
      {"a bad number before the missing corners", Lines({"  0", "3DFACE", " 10", "1,5"}),
       Fails(ErrorCode::InvalidNumericFormat)},
      {"a missing Z closed by code 0 with nothing after it", no_z3 + Lines({"  0"}),
       Fails(ErrorCode::InvalidNumericFormat)},
      {"a stray line before the end of the file", Lines({"  0", "3DFACE", " 10", "1", "stray"}),
       Fails(ErrorCode::InvalidNumericFormat)},
  });
}

// Nothing after 0/EOF is read: the scan stops just after its name's line.
TEST(FaceScanner, NothingAfterEofIsRead) {
  const std::string drawing = FaceText("") + EndOfFile;
  for (const std::string& after : {std::string(), std::string("\x1a"), Lines({"junk", " 10"}),
                                  std::string(70000, 'x')}) {
    for (std::size_t block : test::BlockSizes) {
      test::ScratchDir dir;
      test::WriteFile("in.dxf", drawing + after);
      TextFile file;
      file.OpenRead("in.dxf");
      ByteSource source(block);
      source.Start(file);
      ScanResult result;
      test::RecordingSink sink(result);
      ScanFaces(source, sink);
      EXPECT_EQ(result, OneQuad);
      EXPECT_EQ(source.Position(), drawing.size()) << "block " << block;
      file.Close();
    }
  }
}

TEST(FaceScanner, LayerNamesAreTheWholeValueLine) {
  const std::string long_name = "CONTOURS_MAJOR_" + std::string(400, 'x');
  CheckCases({
      {"blanks kept", FaceText(Lines({"  8", "  my layer "})) + EndOfFile,
       {{Face(Quad, "  my layer ")}, 0}},
      {"empty", FaceText(Lines({"  8", ""})) + EndOfFile, {{Face(Quad, "")}, 0}},
      {"differing after the tenth byte",
       FaceText(Lines({"  8", "CONTOURS_MAJOR"})) + FaceText(Lines({"  8", "CONTOURS_MINOR"})) +
           EndOfFile,
       {{Face(Quad, "CONTOURS_MAJOR"), Face(Quad, "CONTOURS_MINOR")}, 0}},
      {"UTF-8",
       FaceText(Lines({"  8", "B\xc3\xb6schung \xe5\x9c\xb0\xe5\xbd\xa2"})) + EndOfFile,
       {{Face(Quad, "B\xc3\xb6schung \xe5\x9c\xb0\xe5\xbd\xa2")}, 0}},
      {"255 bytes",
       FaceText(Lines({"  8", long_name.substr(0, 255)})) + EndOfFile,
       {{Face(Quad, long_name.substr(0, 255))}, 0}},
      {"300 bytes are kept to 255",
       FaceText(Lines({"  8", long_name.substr(0, 300)})) + EndOfFile,
       {{Face(Quad, long_name.substr(0, 255))}, 0}},
      {"5000 bytes are kept to 255",
       FaceText(Lines({"  8", long_name + std::string(4600, 'y')})) + EndOfFile,
       {{Face(Quad, long_name.substr(0, 255))}, 0}},
      {"a skipped value of 5000 bytes", FaceText(Lines({"  1", std::string(5000, 'T')})) + EndOfFile,
       OneQuad},
      // A byte below 32 in what is kept of a name damages the face; beyond it, it is not kept.
      {"a tab", FaceText(Lines({"  8", "TOPO\tNORTH"})) + EndOfFile,
       Fails(ErrorCode::InvalidNumericFormat)},
      {"a control byte as the 255th", FaceText(Lines({"  8", std::string(254, 'x') + "\x01"})) +
                                          EndOfFile,
       Fails(ErrorCode::InvalidNumericFormat)},
      {"a control byte as the 256th", FaceText(Lines({"  8", std::string(255, 'x') + "\x01"})) +
                                          EndOfFile,
       {{Face(Quad, std::string(255, 'x'))}, 0}},
  });
}

// A file cut under the scanner, text or binary: error 100, and its place names the pair reader
// that met the cut, by a number of the failure place's table.
TEST(FaceScanner, AFileCutWhileItIsScannedNamesThePairReader) {
  // The binary reader's reads stand in line in its header as well as in its own source.
  const struct {
    const char* name;
    std::string bytes;
    std::vector<const char*> reader;
  } cases[] = {
      {"text", CommonDrawing("\r\n"), {"src/dxf/text_pairs.cpp"}},
      {"binary", test::ReadFile(test::Fixture("readers/ez12_b.dxf")),
       {"src/dxf/binary_pairs.cpp", "src/dxf/binary_pairs.h"}},
  };
  for (const auto& c : cases) {
    for (std::size_t block : test::BlockSizes) {
      test::ScratchDir dir;
      test::WriteFile("in.dxf", c.bytes);
      TextFile file;
      file.OpenRead("in.dxf");
      ByteSource source(block);
      source.Start(file);
      ASSERT_EQ(::truncate("in.dxf", static_cast<off_t>(c.bytes.size() / 2)), 0);
      test::ScanResult result;
      test::RecordingSink sink(result);
      try {
        ScanFaces(source, sink);
        ADD_FAILURE() << c.name << ", block " << block << ": no failure";
      } catch (const RunError& error) {
        EXPECT_EQ(error.Code(), ErrorCode::DiskReadError) << c.name << ", block " << block;
        std::vector<std::uint16_t> numbers;
        for (const char* reader : c.reader) numbers.push_back(SourceFileNumber(reader));
        EXPECT_NE(std::find(numbers.begin(), numbers.end(), error.Where().SourceFile),
                  numbers.end())
            << c.name << ", block " << block << ": file " << error.Where().SourceFile;
        EXPECT_NE(error.Where().SourceFile, 0) << c.name << ", block " << block;
      }
      file.Close();
    }
  }
}

TEST(FaceScanner, LineEndsAndCtrlZ) {
  const std::string face = FaceText("");
  CheckCases({
      {"LF only", Lines({"  0", "3DFACE"}, "\n") + CornerGroups(4, "\n") + "  0\nEOF\n", OneQuad},
      {"CR only", Lines({"  0", "3DFACE"}, "\r") + CornerGroups(4, "\r") + "  0\rEOF\r", OneQuad},
      {"a byte-order mark first", "\xEF\xBB\xBF" + face + EndOfFile, OneQuad},
      {"a byte-order mark later", face + "\xEF\xBB\xBF" + EndOfFile,
       Fails(ErrorCode::InvalidNumericFormat)},
      // LF then CR is two line ends: an empty line stands where a code is due.
      {"LF CR", Lines({"  0", "3DFACE"}, "\n\r"), Fails(ErrorCode::InvalidNumericFormat)},
      {"CR CR LF", face.substr(0, 40) + "\r" + face.substr(40) + EndOfFile,
       Fails(ErrorCode::InvalidNumericFormat)},
      // A Ctrl-Z ends the file: before 0/EOF the file was cut short.
      {"ctrl-z inside a face", face.substr(0, 80) + "\x1a" + face.substr(80) + EndOfFile,
       Fails(ErrorCode::DiskReadError)},
      {"ctrl-z after a complete face", face + "\x1a" + EndOfFile, Fails(ErrorCode::DiskReadError)},
      {"ctrl-z right after the last value", face.substr(0, face.size() - 2) + "\x1a\r\n 10",
       Fails(ErrorCode::DiskReadError)},
      {"ctrl-z before the marker", Lines({"  0"}) + "\x1a" + face, Fails(ErrorCode::DiskReadError)},
      {"ctrl-z after 0/EOF", face + EndOfFile + "\x1a" + face, OneQuad},
  });
}

}  // namespace
}  // namespace dunexa
