// Blocks on small DXF texts: where an INSERT puts its block's faces (cells, nested placements,
// layer and colour handed on), what places nothing, which names are found, and the faults of
// definitions, INSERTs and chains of placements. Every text is read at several block sizes and
// by the reference reader, with identical results.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "dxf/byte_source.h"
#include "dxf/face_scanner.h"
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
using test::ScanResult;
using test::SeenFace;

// The code expected both for a number that cannot be read and for faults of structure, such as an
// INSERT of an unknown block, a group given twice or an ENDBLK with no open BLOCK.
constexpr int Damaged = ErrorCode::InvalidNumericFormat;

// A number as a value line.
std::string Text(double value) {
  // The longest result of %.17g is 24 characters (sign, 17 digits, point, and an exponent such as
  // e-308), so 32 bytes hold it with its NUL.
  char text[32];
  // Seventeen significant digits bring a double back exactly, so 0.1 written here and read again
  // equals the 0.1 of the expected face. Whole values print without a point (5 gives "5"), which
  // the search texts of the changed-file test at the end rely on.
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// A triangle at (x, y, z): corners (x, y, z), (x + 1, y, z) and (x, y + 2, z), after `groups`.
std::string Tri(double x, double y, double z, const std::string& groups = "") {
  // The extra groups stand between the entity's start and its corners, so a test can add a layer,
  // a colour or a paper-space mark. No fourth corner is written, which is why Seen repeats the
  // third.
  return Lines({"  0", "3DFACE"}) + groups +
         Lines({" 10", Text(x), " 20", Text(y), " 30", Text(z), " 11", Text(x + 1), " 21",
                Text(y), " 31", Text(z), " 12", Text(x), " 22", Text(y + 2), " 32", Text(z)});
}

// The triangle of corners p, q and r as the sink gets it (its fourth corner is its third).
SeenFace Seen(std::array<double, 3> p, std::array<double, 3> q, std::array<double, 3> r,
              std::optional<std::string> layer = std::nullopt,
              std::optional<std::int32_t> colour = std::nullopt) {
  return SeenFace{{p[0], p[1], p[2], q[0], q[1], q[2], r[0], r[1], r[2], r[0], r[1], r[2]},
                  std::move(layer),
                  colour};
}
// What should arrive from Tri(x, y, z) when it is only moved. A turned, unevenly scaled or
// mirrored placement needs Seen with each corner worked out by hand.
SeenFace TriAt(double x, double y, double z, std::optional<std::string> layer = std::nullopt,
               std::optional<std::int32_t> colour = std::nullopt) {
  return Seen({x, y, z}, {x + 1, y, z}, {x, y + 2, z}, std::move(layer), colour);
}

// A definition: BLOCK with its name and `header` groups, the entities, ENDBLK.
std::string Block(const std::string& name, const std::string& content,
                  const std::string& header = "") {
  // The header must come before the content: flags and base point belong to the BLOCK entity, and
  // the first 0 group of the content ends it.
  return Lines({"  0", "BLOCK", "  8", "0", "  2", name}) + header + content +
         Lines({"  0", "ENDBLK", "  8", "0"});
}

// An INSERT with no more groups than its name leaves the rest to the reader's defaults: insertion
// at the origin, scale 1, no turn, one cell, and neither layer nor colour.
std::string Insert(const std::string& name, const std::string& groups = "") {
  return Lines({"  0", "INSERT", "  2", name}) + groups;
}

// Each corner loses the base point, is scaled, then turned, then moved to the insertion point. In
// the quarter-turn case corner (0, 2, 0) is scaled by 3 to (0, 6, 0), turned to (-6, 0, 0) and
// moved by 5 to (-1, 0, 0). Turning before scaling would give another triangle, because the scales
// 2 and 3 differ.
TEST(Blocks, AnInsertPlacesItsBlockWhereItPutsIt) {
  // The triangle starts exactly at the base point 1,1,0, so a placed copy starts at the insertion
  // point itself: 10,20,30 in the first case, and 0,0,0 for a plain INSERT.
  const std::string tile = Block("T", Tri(1, 1, 0), Lines({" 10", "1", " 20", "1", " 30", "0"}));
  const std::string origin = Block("O", Tri(0, 0, 0));
  // The extrusion of -1e-300 guards the scaling to unit length: its square underflows to 0 in a
  // double, so a length taken from plain squares would look like the zero vector, which is a
  // fault. It also shows that 210 and 220 count as 0 when left out.
  CheckCases({
      {"moved, from its base point",
       tile + Insert("T", Lines({" 10", "10", " 20", "20", " 30", "30"})) + EndOfFile,
       {{TriAt(10, 20, 30)}, 0}},
      {"a quarter turn and scales 2 and 3",
       origin + Insert("O", Lines({" 10", "5", " 50", "90", " 41", "2", " 42", "3"})) + EndOfFile,
       {{Seen({5, 0, 0}, {5, 2, 0}, {-1, 0, 0})}, 0}},
      {"mirrored in X", origin + Insert("O", Lines({" 41", "-1"})) + EndOfFile,
       {{Seen({0, 0, 0}, {-1, 0, 0}, {0, 2, 0})}, 0}},
      {"flattened", Block("F", Tri(0, 0, 7)) + Insert("F", Lines({" 43", "0", " 30", "4"})) +
                        EndOfFile,
       {{TriAt(0, 0, 4)}, 0}},
      // Seen from below: the insert's X and Z are the world's -X and -Z, its insertion point too.
      {"extrusion 0,0,-1",
       Block("D", Tri(0, 0, 1)) +
           Insert("D", Lines({" 10", "10", " 20", "20", " 30", "5", "210", "0", "220", "0", "230",
                              "-1"})) +
           EndOfFile,
       {{Seen({-10, 20, -6}, {-11, 20, -6}, {-10, 22, -6})}, 0}},
      {"an extrusion of any length", Block("D", Tri(0, 0, 1)) +
                                         Insert("D", Lines({"230", "-1e-300"})) + EndOfFile,
       {{Seen({0, 0, -1}, {-1, 0, -1}, {0, 2, -1})}, 0}},
      // Model space is handed on as read, around the placements.
      {"model space around it",
       tile + Tri(0.1, 0.2, 0.3) + Insert("T") + Tri(-5, -5, -5) + EndOfFile,
       {{TriAt(0.1, 0.2, 0.3), TriAt(0, 0, 0), TriAt(-5, -5, -5)}, 0}},
  });
}

// Groups 70 and 44 give the count and spacing of columns, 71 and 45 those of rows. The column
// changes fastest, so the second face of the 2 by 2 case is at X 100 and the third at Y 1000. The
// spacing lies in the INSERT's own axes: turned by 90 degrees, a column step of 10 along X becomes
// a step of 10 along Y.
TEST(Blocks, CellsGoColumnsInsideRows) {
  CheckCases({
      {"2 columns, 2 rows",
       Block("C", Tri(0, 0, 0)) +
           Insert("C", Lines({" 70", "2", " 71", "2", " 44", "100", " 45", "1000"})) + EndOfFile,
       {{TriAt(0, 0, 0), TriAt(100, 0, 0), TriAt(0, 1000, 0), TriAt(100, 1000, 0)}, 0}},
      {"turned, the cells turn with it",
       Block("C", Tri(0, 0, 0)) + Insert("C", Lines({" 70", "2", " 44", "10", " 50", "90"})) +
           EndOfFile,
       {{Seen({0, 0, 0}, {0, 1, 0}, {-2, 0, 0}), Seen({0, 10, 0}, {0, 11, 0}, {-2, 10, 0})}, 0}},
      {"counts below 1 count as 1",
       Block("C", Tri(0, 0, 0)) + Insert("C", Lines({" 70", "0", " 71", "-7", " 44", "5"})) +
           EndOfFile,
       {{TriAt(0, 0, 0)}, 0}},
      {"a block's faces in file order within each cell",
       Block("C", Tri(0, 0, 0) + Tri(0, 0, 1)) + Insert("C", Lines({" 71", "2", " 45", "9"})) +
           EndOfFile,
       {{TriAt(0, 0, 0), TriAt(0, 0, 1), TriAt(0, 9, 0), TriAt(0, 9, 1)}, 0}},
  });
}

// Faces come out depth first in file order: a nested INSERT delivers its faces at the place where
// it stands among its block's own faces, and the whole outer block is finished for one cell before
// the next cell begins.
TEST(Blocks, NestedPlacementsCompose) {
  // INNER's triangle, placed at 1,0,0 turned a quarter inside OUTER, which is placed at
  // 100,0,0 at scale 2; OUTER's own triangle stands before that INSERT and one after it.
  const std::string blocks =
      Block("INNER", Tri(0, 0, 0)) +
      Block("OUTER", Tri(0, 0, 1) + Insert("INNER", Lines({" 10", "1", " 50", "90"})) +
                         Tri(0, 0, 2));
  // The inner placement applies first, the outer one to its result. INNER's corner (0, 2, 0) turns
  // to (-2, 0, 0) and moves by 1 to (-1, 0, 0); OUTER then doubles it to (-2, 0, 0) and moves it
  // by 100 to (98, 0, 0).
  CheckCases({
      {"two levels",
       blocks + Insert("OUTER", Lines({" 10", "100", " 41", "2", " 42", "2", " 43", "2"})) +
           EndOfFile,
       {{Seen({100, 0, 2}, {102, 0, 2}, {100, 4, 2}), Seen({102, 0, 0}, {102, 2, 0}, {98, 0, 0}),
         Seen({100, 0, 4}, {102, 0, 4}, {100, 4, 4})},
        0}},
      {"a block placed twice inside another, once per cell of it",
       Block("INNER", Tri(0, 0, 0)) +
           Block("OUTER", Insert("INNER") + Insert("INNER", Lines({" 30", "1"}))) +
           Insert("OUTER", Lines({" 70", "2", " 44", "10"})) + EndOfFile,
       {{TriAt(0, 0, 0), TriAt(0, 0, 1), TriAt(10, 0, 0), TriAt(10, 0, 1)}, 0}},
  });
}

// Layer "0" and colour 0 on a face in a block mean "take the INSERT's". Other values stay, and a
// face without the groups stays without them even if the INSERT has both.
TEST(Blocks, LayerAndColourOfPlacedFaces) {
  // The four faces differ in Z so that each can be told apart. The last is on layer "0 " with a
  // trailing blank, which is not layer 0 and must pass through unchanged.
  const std::string faces = Tri(0, 0, 0, Lines({"  8", "0", " 62", "0"})) +
                            Tri(0, 0, 1, Lines({"  8", "K", " 62", "256"})) + Tri(0, 0, 2) +
                            Tri(0, 0, 3, Lines({"  8", "0 ", " 62", "7"}));
  const std::string block = Block("B", faces);
  // Only the first face depends on what the INSERT hands on, so the arguments go to it alone and
  // the other three are fixed.
  const auto placed = [](std::optional<std::string> layer, std::optional<std::int32_t> colour) {
    return std::vector<SeenFace>{TriAt(0, 0, 0, layer, colour), TriAt(0, 0, 1, "K", 256),
                                 TriAt(0, 0, 2), TriAt(0, 0, 3, "0 ", 7)};
  };
  // The first list is taken by value because it is extended and returned; the callers' lists stay
  // as they were.
  const auto two = [](std::vector<SeenFace> a, const std::vector<SeenFace>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // In the nested case the three INSERTs of B show the three ways down. Layer 0 with colour 0
  // passes on T and 5 from the outer INSERT, M and 3 replace them, and an INSERT with neither
  // group hands on nothing, not the outer values. A missing group is therefore not the same as a
  // 0.
  CheckCases({
      {"the INSERT's layer and colour", block + Insert("B", Lines({"  8", "T", " 62", "5"})) +
                                            EndOfFile,
       {placed("T", 5), 0}},
      {"an INSERT without 8 or 62 hands on none", block + Insert("B") + EndOfFile,
       {placed(std::nullopt, std::nullopt), 0}},
      // In model space layer 0 and colour 0 are as written.
      {"an INSERT on layer 0 colour 0 in model space",
       block + Insert("B", Lines({"  8", "0", " 62", "0"})) + EndOfFile, {placed("0", 0), 0}},
      {"through a nested INSERT of layer 0 and colour 0",
       block + Block("N", Insert("B", Lines({"  8", "0", " 62", "0"})) +
                              Insert("B", Lines({"  8", "M", " 62", "3"})) + Insert("B")) +
           Insert("N", Lines({"  8", "T", " 62", "5"})) + EndOfFile,
       {two(two(placed("T", 5), placed("M", 3)), placed(std::nullopt, std::nullopt)), 0}},
      {"model-space faces of layer 0 and colour 0",
       Tri(0, 0, 0, Lines({"  8", "0", " 62", "0"})) + EndOfFile, {{TriAt(0, 0, 0, "0", 0)}, 0}},
  });
}

// Placing nothing is not a fault: an INSERT of a reference or a paper-space layout must find its
// definition and go on quietly.
TEST(Blocks, WhatPlacesNothing) {
  const std::string face = Tri(0, 0, 0);
  // Of the flags in group 70 only the bit of value 4 stops a placement here: 4 and 12 (4 + 8)
  // place nothing, while 3 (1 + 2) places as usual. Names starting with *Paper_Space do the same
  // in either case of letters, but *Model_Space is an ordinary block. The paper-space INSERT of
  // NONE shows that its name is not looked up, although a damaged face there still fails.
  CheckCases({
      {"a definition nothing places", Block("OLD", face) + Tri(5, 5, 5) + EndOfFile,
       {{TriAt(5, 5, 5)}, 0}},
      {"an external reference", Block("X", face, Lines({" 70", "4"})) + Insert("X") + EndOfFile,
       {{}, 0}},
      {"an external overlay", Block("X", face, Lines({" 70", "12"})) + Insert("X") + EndOfFile,
       {{}, 0}},
      {"other flags place", Block("A", face, Lines({" 70", "3"})) + Insert("A") + EndOfFile,
       {{TriAt(0, 0, 0)}, 0}},
      {"a paper-space layout", Block("*Paper_Space", face) + Insert("*Paper_Space") + EndOfFile,
       {{}, 0}},
      {"another layout, in other letters",
       Block("*PAPER_SPACE12", face) + Insert("*paper_space12") + EndOfFile, {{}, 0}},
      {"a model-space block", Block("*Model_Space", face) + Insert("*Model_Space") + EndOfFile,
       {{TriAt(0, 0, 0)}, 0}},
      {"a BLOCK without a name",
       Lines({"  0", "BLOCK", "  8", "0"}) + face + Lines({"  0", "ENDBLK"}) + EndOfFile, {{}, 0}},
      {"nested references and layouts",
       Block("X", face, Lines({" 70", "4"})) + Block("*Paper_Space", face) +
           Block("A", Insert("X") + Insert("*Paper_Space") + Tri(1, 1, 1)) + Insert("A") +
           EndOfFile,
       {{TriAt(1, 1, 1)}, 0}},
      // Paper space counts nothing, but is read and checked.
      {"a face and an INSERT in paper space",
       Block("A", face) + Tri(1, 1, 1, Lines({" 67", "1"})) + Insert("A", Lines({" 67", "1"})) +
           Insert("NONE", Lines({" 67", "1"})) + Tri(2, 2, 2, Lines({" 67", "0"})) + EndOfFile,
       {{TriAt(2, 2, 2)}, 0}},
      {"a damaged face in paper space",
       Lines({"  0", "3DFACE", " 67", "1", " 10", "1"}) + EndOfFile, Fails(Damaged)},
      {"67 twice", Tri(1, 1, 1, Lines({" 67", "1", " 67", "1"})) + EndOfFile, Fails(Damaged)},
      // Inside a definition 67 is not looked at.
      {"67 inside a definition", Block("A", Tri(0, 0, 0, Lines({" 67", "x", " 67", "1"}))) +
                                     Insert("A") + EndOfFile,
       {{TriAt(0, 0, 0)}, 0}},
  });
}

TEST(Blocks, NamesAreFoundIgnoringAsciiCase) {
  // The two letters beyond ASCII differ only in their second byte, 0xA9 against 0x89, which is the
  // same 0x20 that separates ASCII cases; folding bytes outside A to Z would wrongly match them.
  // In the 255-byte case both names have 256 bytes and differ, apart from case, only in the last,
  // so once cut they are equal.
  CheckCases({
      {"in other letters", Block("Tile", Tri(0, 0, 0)) + Insert("tILE") + EndOfFile,
       {{TriAt(0, 0, 0)}, 0}},
      {"letters beyond ASCII are compared as they are",
       Block("\xc3\xa9", Tri(0, 0, 0)) + Insert("\xc3\x89") + EndOfFile, Fails(Damaged)},
      {"blanks count", Block("T ", Tri(0, 0, 0)) + Insert("T") + EndOfFile, Fails(Damaged)},
      // Inside a definition an INSERT may name a block defined after it.
      {"a nested name defined later",
       Block("A", Insert("B")) + Block("B", Tri(0, 0, 0)) + Insert("A") + EndOfFile,
       {{TriAt(0, 0, 0)}, 0}},
      {"names of 255 bytes and more are kept to 255",
       Block(std::string(255, 'N') + "1", Tri(0, 0, 0)) + Insert(std::string(255, 'n') + "2") +
           EndOfFile,
       {{TriAt(0, 0, 0)}, 0}},
  });
}

TEST(Blocks, FaultsOfDefinitionsAndInserts) {
  const std::string a = Block("A", Tri(0, 0, 0));
  // Faces that reached the sink before a fault stay delivered, so a failing case lists them beside
  // its error code.
  const std::vector<SeenFace> before = {TriAt(9, 9, 9)};
  const std::string first = Tri(9, 9, 9);
  // When a fault shows depends on where it lies. A model-space INSERT needs its block already
  // defined, while a name inside a definition is looked up only once that definition is placed.
  // Bad values in a definition fail at once, so the damaged face in X stops the scan before the
  // good face after it. A 0/EOF inside an open definition is damage, but a file that simply stops
  // there gives the read error.
  CheckCases({
      {"an INSERT of no block", first + a + Insert("B") + EndOfFile, Fails(Damaged, before)},
      {"an INSERT without a name", first + a + Lines({"  0", "INSERT"}) + EndOfFile,
       Fails(Damaged, before)},
      {"an INSERT before its block's definition", first + Insert("A") + a + EndOfFile,
       Fails(Damaged, before)},
      {"a nested INSERT of no block, once placed",
       first + Block("N", Insert("B")) + Insert("N") + EndOfFile, Fails(Damaged, before)},
      {"a nested INSERT of no block, never placed", first + Block("N", Insert("B")) + EndOfFile,
       {before, 0}},
      {"a second definition of a name", a + Block("a", Tri(1, 1, 1)) + EndOfFile, Fails(Damaged)},
      {"a BLOCK inside a definition", Lines({"  0", "BLOCK", "  2", "X"}) + a + EndOfFile,
       Fails(Damaged)},
      {"an ENDBLK with none open", first + Lines({"  0", "ENDBLK"}) + EndOfFile,
       Fails(Damaged, before)},
      {"0/EOF inside a definition", first + Lines({"  0", "BLOCK", "  2", "X"}) + EndOfFile,
       Fails(Damaged, before)},
      {"the end of the file inside one", first + Lines({"  0", "BLOCK", "  2", "X"}) + Tri(0, 0, 0),
       Fails(ErrorCode::DiskReadError, before)},
      // A fault inside a definition is met where it stands, placed or not.
      {"a damaged face in a definition", Block("X", Lines({"  0", "3DFACE", " 10", "1,5"})) +
                                             first + EndOfFile,
       Fails(Damaged)},
      {"a face without corners in a definition",
       Block("X", Lines({"  0", "3DFACE", " 10", "1"})) + EndOfFile, Fails(Damaged)},
      {"an extrusion of length 0 in a definition never placed",
       Block("X", Insert("A", Lines({"210", "0", "220", "0", "230", "0"}))) + EndOfFile,
       Fails(Damaged)},
      {"a bad number in an INSERT", a + Insert("A", Lines({" 41", "2,5"})) + EndOfFile,
       Fails(Damaged)},
      {"a bad base point", Block("A", "", Lines({" 10", "x"})) + EndOfFile, Fails(Damaged)},
      {"a bad flag", Block("A", "", Lines({" 70", "4.0"})) + EndOfFile, Fails(Damaged)},
      // Names holding a byte below 32.
      {"a block name with a tab", Block("A\tB", "") + EndOfFile, Fails(Damaged)},
      {"an INSERT's name with a tab", a + Insert("A\t") + EndOfFile, Fails(Damaged)},
      {"an INSERT's layer with a tab", a + Insert("A", Lines({"  8", "L\tM"})) + EndOfFile,
       Fails(Damaged)},
  });
}

// The repeated value is the same both times, so even a repeat that changes nothing counts as
// damage.
TEST(Blocks, AGroupGivenTwiceDamagesAnInsertOrABlock) {
  const std::string a = Block("A", Tri(0, 0, 0));
  for (const char* code : {"  2", "  8", " 62", " 70", " 71", " 67", " 10", " 20", " 30", " 41",
                           " 42", " 43", " 50", " 44", " 45", "210", "220", "230"}) {
    // Groups 2 and 8 take text and the others numbers, so each gets a value of its own kind.
    const std::string value = std::string(code) == "  2" || std::string(code) == "  8" ? "A" : "1";
    const std::string twice = Lines({code, value, code, value});
    EXPECT_EQ(test::ScanAtAllBlockSizes(a + Lines({"  0", "INSERT"}) + twice + EndOfFile, code),
              Fails(Damaged))
        << "INSERT " << code;
  }
  // The BLOCK is written out here because Block already writes a name. A BLOCK without a name is
  // accepted, so for the numeric groups the repeat is what makes the text fail.
  for (const char* code : {"  2", " 70", " 10", " 20", " 30"}) {
    const std::string value = std::string(code) == "  2" ? "B" : "1";
    EXPECT_EQ(test::ScanAtAllBlockSizes(
                  Lines({"  0", "BLOCK", code, value, code, value, "  0", "ENDBLK"}) + EndOfFile,
                  code),
              Fails(Damaged))
        << "BLOCK " << code;
  }
  // Groups neither reads may stand any number of times; an INSERT's attributes are entities.
  EXPECT_EQ(test::ScanAtAllBlockSizes(
                a + Insert("A", Lines({"  5", "1F", "  5", "20", " 66", "1", " 66", "1"})) +
                    Lines({"  0", "ATTRIB", "  2", "TAG", "  1", "x", "  0", "SEQEND"}) +
                    EndOfFile,
                "other groups"),
            (ScanResult{{TriAt(0, 0, 0)}, 0}));
}

// Blocks L1 to L<levels>, each placing the next at X + 1; the last holds a triangle.
std::string Chain(int levels, const std::string& prefix = "L") {
  std::string text;
  // Each block names one that is defined after it, which is allowed inside definitions. Inserting
  // the first of n blocks makes n placements, and the n - 1 nested ones each add 1 to X, so 64
  // blocks put the triangle at X 63.
  for (int k = 1; k <= levels; ++k) {
    text += Block(prefix + std::to_string(k),
                  k < levels ? Insert(prefix + std::to_string(k + 1), Lines({" 10", "1"}))
                             : Tri(0, 0, 0));
  }
  return text;
}

// At most 64 placements may lie inside one another. A ring has no end, so it fails with the same
// code as a chain that is too deep, but only if something places it.
TEST(Blocks, ChainsOfPlacements) {
  // The replace calls swap the triangle of the last U block for an INSERT of L1, joining the two
  // chains. Five U blocks and 60 L blocks make 65 placements and fail, although L1 alone was fine
  // before; four make 64 and put the triangle at X 62. A depth remembered for a block must
  // therefore be added to the depth at which it is met again. The block inside itself is expected
  // to deliver no face, not even its own triangle.
  CheckCases({
      {"64 placements", Chain(64) + Insert("L1") + EndOfFile, {{TriAt(63, 0, 0)}, 0}},
      {"65 placements", Chain(65) + Insert("L1") + EndOfFile, Fails(ErrorCode::StackOverflow)},
      {"a block placed inside itself", Block("S", Tri(0, 0, 0) + Insert("s")) + Insert("S") +
                                           EndOfFile,
       Fails(ErrorCode::StackOverflow)},
      {"a ring of three", Block("A", Insert("B")) + Block("B", Insert("C")) +
                              Block("C", Insert("A")) + Insert("B") + EndOfFile,
       Fails(ErrorCode::StackOverflow)},
      {"a ring never placed", Block("A", Insert("A")) + Tri(1, 1, 1) + EndOfFile,
       {{TriAt(1, 1, 1)}, 0}},
      // A chain resolved once for its first INSERT is too deep under a longer way to it.
      {"a chain met again, deeper",
       Chain(60) + Insert("L1") + Chain(5, "U").replace(Chain(5, "U").rfind(Tri(0, 0, 0)),
                                                       Tri(0, 0, 0).size(), Insert("L1")) +
           Insert("U1") + EndOfFile,
       Fails(ErrorCode::StackOverflow, {TriAt(59, 0, 0)})},
      {"the same depth met again", Chain(60) + Insert("L1") + Chain(4, "U").replace(
                                                                  Chain(4, "U").rfind(Tri(0, 0, 0)),
                                                                  Tri(0, 0, 0).size(), Insert("L1")) +
                                       Insert("U1") + EndOfFile,
       {{TriAt(59, 0, 0), TriAt(59 + 3, 0, 0)}, 0}},
  });
}

// The count is worked out before a placement delivers its first face, so only the faces before the
// INSERT are expected.
TEST(Blocks, APlacementPastTheFaceCountIsRefusedAtItsInsert) {
  const std::string one = Tri(9, 9, 9);
  // 32767 x 32767 is 1073676289 cells, and 5 faces in each make 5368381445, more than 2^32. In the
  // second case 65536 x 65536 is 2^32 exactly, and the model-space face before it is the one too
  // many, so the count runs over the whole drawing. In the third, G alone holds about 2^62 faces
  // and H about 2^124, so the multiplication itself must be checked. The empty arrays must end
  // without walking their cells.
  CheckCases({
      {"5 faces in 32767 x 32767 cells",
       Block("F", Tri(0, 0, 0) + Tri(1, 0, 0) + Tri(2, 0, 0) + Tri(3, 0, 0) + Tri(4, 0, 0)) +
           Block("G", Insert("F", Lines({" 70", "32767", " 71", "32767"}))) + one + Insert("G") +
           EndOfFile,
       Fails(ErrorCode::ArithmeticOverflow, {TriAt(9, 9, 9)})},
      {"one face more than 2^32",
       Block("F", Tri(0, 0, 0)) + one + Insert("F", Lines({" 70", "65536", " 71", "65536"})) +
           EndOfFile,
       Fails(ErrorCode::ArithmeticOverflow, {TriAt(9, 9, 9)})},
      {"more than 64 bits of faces",
       Block("F", Tri(0, 0, 0)) +
           Block("G", Insert("F", Lines({" 70", "2147483647", " 71", "2147483647"}))) +
           Block("H", Insert("G", Lines({" 70", "2147483647", " 71", "2147483647"}))) +
           Insert("H") + EndOfFile,
       Fails(ErrorCode::ArithmeticOverflow)},
      // Blocks without faces place nothing, however often.
      {"empty blocks in huge arrays",
       Block("E", "") + Block("G", Insert("E", Lines({" 70", "2147483647", " 71", "2147483647"}))) +
           Insert("G", Lines({" 70", "2147483647", " 71", "2147483647"})) + one + EndOfFile,
       {{TriAt(9, 9, 9)}, 0}},
  });
}

// A sink that changes the file under the scan when the first face arrives.
class ChangingSink final : public FaceSink {
 public:
  ChangingSink(std::string path, std::string from, std::string to)
      : path_(std::move(path)), from_(std::move(from)), to_(std::move(to)) {}
  // Faces of a definition are not delivered while it is first read, so the first call comes from
  // the model-space face, after the definition and before the INSERT that reads it again.
  void Face(const FaceRecord&) override {
    // The change is made once: the searched text may be gone afterwards, and replacing at a
    // position that was not found would throw.
    if (changed_) return;
    changed_ = true;
    std::string bytes = test::ReadFile(path_);
    // The first match is the one changed, and the text must be present. The replacements used here
    // have the length of what they replace, so the file's size and all later offsets stay the same
    // and only the content can give the change away.
    bytes.replace(bytes.find(from_), from_.size(), to_);
    // Written in place, so that the open file sees it.
    std::FILE* file = std::fopen(path_.c_str(), "r+b");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    // Closing flushes the buffered bytes, so the change is in the file before the scan goes on.
    std::fclose(file);
  }

 private:
  std::string path_, from_, to_;
  bool changed_ = false;
};

// A definition read again after the file changed is a file changed under the run: error 100.
TEST(Blocks, ADefinitionChangedBeforeItIsReadAgainIsError100) {
  // The order matters: the definition is read first, the face after it triggers the change, and
  // the INSERT then needs the definition again. The second triangle has Z 5 so that the searched
  // texts with 30 and 5 match it and not the first.
  const std::string drawing = Block("A", Tri(0, 0, 0) + Tri(0, 0, 5)) + Tri(1, 1, 1) +
                              Insert("A") + EndOfFile;
  // The first change leaves well-formed groups, with only the entity's name altered. Read fresh,
  // such a file would not be damaged; it is wrong only against the first reading. The other two
  // would be damage in a first reading, yet here must give the read error.
  const struct {
    const char* what;
    std::string from, to;
  } changes[] = {{"a face gone", "3DFACE\r\n 10\r\n0\r\n 20\r\n0\r\n 30\r\n5",
                  "3DFACX\r\n 10\r\n0\r\n 20\r\n0\r\n 30\r\n5"},
                 {"a number damaged", " 30\r\n5", " 30\r\nx"},
                 {"the ENDBLK gone", "ENDBLK", "ENDBLX"}};
  for (const auto& c : changes) {
    for (std::size_t block : test::BlockSizes) {
      test::ScratchDir dir;
      // The file is written anew for each block size, because the sink has altered the one before.
      test::WriteFile("in.dxf", drawing);
      TextFile file;
      file.OpenRead("in.dxf");
      ByteSource source(block);
      source.Start(file);
      ChangingSink sink("in.dxf", c.from, c.to);
      // A scan that ends without throwing leaves 0 here, so a change that goes unnoticed fails the
      // comparison below.
      int error = 0;
      try {
        ScanFaces(source, sink);
      } catch (const RunError& failure) {
        error = failure.Code();
      }
      EXPECT_EQ(error, ErrorCode::DiskReadError) << c.what << ", block size " << block;
      file.Close();
    }
  }
}

}  // namespace
}  // namespace dunexa
