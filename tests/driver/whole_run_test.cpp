// Whole runs on the in-memory console: questions, passes, corrections, the report and where it
// goes, and failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "driver/program_driver.h"
#include "driver/run_state.h"
#include "platform/number_conversion.h"
#include "platform/program_end.h"
#include "support/test_support.h"
#include "tallies/tallies.h"

namespace dunexa {
namespace {

using test::Trimmed;

// One face on the given layer, colour 3, in the common form: a 2 by 2 square with its first
// three corners at height `z` (1 unless given), its first corner at X `x1` and its fourth corner
// at height `z4`.
std::string FaceEntity(std::string_view layer, const char* x1, const char* z4,
                       const char* z = "1") {
  std::string face = "  0\r\n3DFACE\r\n  8\r\n" + std::string(layer) + "\r\n 62\r\n3\r\n";
  const char* values[] = {x1, "0", z, "2", "0", z, "2", "2", z, "0", "2", z4};
  const char* codes[] = {" 10", " 20", " 30", " 11", " 21", " 31",
                         " 12", " 22", " 32", " 13", " 23", " 33"};
  for (int i = 0; i < 12; ++i) face += std::string(codes[i]) + "\r\n" + values[i] + "\r\n";
  return face;
}

std::string Dxf(const std::string& entities) {
  return "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n" + entities + "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
}

// One face on layer GROUND with its fourth corner at the given height.
std::string OneFace(const char* z) { return Dxf(FaceEntity("GROUND", "0", z)); }

struct WholeRun {
  test::ScratchDir dir;
  test::MemoryConsole c;
  RunState run{128};
  std::unique_ptr<Tallies> tallies = test::FreshTallies();
  ProgramEnd end;
  int Run() { return RunDunexa(c.console, run, *tallies, end); }
};

TEST(ProgramDriver, ARunAsksScansWritesTheReportAndNamesIt) {
  WholeRun w;
  test::WriteFile("site.dxf", OneFace("1"));
  w.c.keys.Type("site\r\r");
  EXPECT_EQ(w.Run(), 0);
  EXPECT_EQ(w.tallies->FaceCount, 1);
  EXPECT_EQ(Trimmed(w.c.screen.RowText(24)),
            std::string(13, ' ') + "Output file name with data report is: site.rep");
  EXPECT_EQ(w.c.screen.RowText(24).size(), 80u);
  EXPECT_EQ(Trimmed(w.c.screen.RowText(25)), "");
  EXPECT_EQ(Trimmed(w.c.screen.RowText(20)), "");
  EXPECT_TRUE(w.c.speaker.Tones.empty());
  std::string report = test::ReadFile("site.rep");
  EXPECT_NE(report.find("Total number of 3DFACE counted:       1\r\n"), std::string::npos);
  EXPECT_EQ(w.c.keys.Left(), 0u);
}

TEST(ProgramDriver, TheSampleSiteGivesTheKeptReportWithItsTablesInOrder) {
  // The file meets ROCK before GROUND and colour 7 before 3: the report lists them in order.
  WholeRun w;
  std::filesystem::copy_file(test::Fixture("site.dxf"), "site.dxf");
  w.c.keys.Type("site\r100\r");
  EXPECT_EQ(w.Run(), 0);
  EXPECT_EQ(test::ReadFile("site.rep"), test::ReadFile(test::Fixture("site.rep")));
}

TEST(ProgramDriver, TheReportGoesBesideTheInputFoundIgnoringCaseUnderTheTypedName) {
  struct Case {
    const char* on_disk;
    const char* typed;
    const char* report;
  };
  const Case cases[] = {
      {"SITE.DXF", "site\r", "site.rep"},
      {"Data/Site.DXF", "data/site\r", "Data/site.rep"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.on_disk);
    WholeRun w;
    const std::filesystem::path input(c.on_disk);
    if (input.has_parent_path()) std::filesystem::create_directories(input.parent_path());
    test::WriteFile(input, OneFace("1"));
    w.c.keys.Type(c.typed);
    w.c.keys.Type("\r");
    EXPECT_EQ(w.Run(), 0);
    const std::string report = test::ReadFile(c.report);
    EXPECT_NE(report.find("Total number of 3DFACE counted:       1\r\n"), std::string::npos);
    // The folder holds the input and its report, nothing else.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(
             input.has_parent_path() ? input.parent_path() : std::filesystem::path("."))) {
      files += entry.is_regular_file();
    }
    EXPECT_EQ(files, 2);
  }
}

TEST(ProgramDriver, ALongBaseNameAndLongLayerNamesReachTheReportWhole) {
  // A name longer than the name editor's field, as the driver's steps take it.
  test::ScratchDir dir;
  test::MemoryConsole c;
  RunState run(128);
  auto tallies = test::FreshTallies();
  // Two layers whose names agree in their first ten bytes.
  test::WriteFile("a_terrain_model_of_2024.dxf", Dxf(FaceEntity("GROUND LEVEL SOUTH", "0", "1") +
                                                     FaceEntity("GROUND LEVEL NORTH", "0", "1") +
                                                     FaceEntity("GROUND LEVEL NORTH", "0", "1")));
  ASSERT_TRUE(SetInputFile(run, "a_terrain_model_of_2024"));
  ASSERT_EQ(RunDialogueJob(c.console, run, *tallies).Passes, 1);
  ShowReportName(c.console, run);

  const std::string report = test::ReadFile("a_terrain_model_of_2024.rep");
  EXPECT_NE(report.find("\r\nInput file name: a_terrain_model_of_2024.dxf\r\n"), std::string::npos);
  EXPECT_NE(report.find("\r\nTotal number of layers found:         2\r\n"), std::string::npos);
  // Each name whole, then the blanks after a name and the plan area: 8 for two faces, 4 for one.
  const std::size_t north =
      report.find("\r\nGROUND LEVEL NORTH       " + FormatFixed(8.0, 15, 4) + "  ");
  const std::size_t south =
      report.find("\r\nGROUND LEVEL SOUTH       " + FormatFixed(4.0, 15, 4) + "  ");
  EXPECT_NE(north, std::string::npos);
  EXPECT_NE(south, std::string::npos);
  EXPECT_LT(north, south);
  EXPECT_EQ(
      Trimmed(c.screen.RowText(24)),
      std::string(13, ' ') + "Output file name with data report is: a_terrain_model_of_2024.rep");
}

TEST(ProgramDriver, ACornerBelowTheDatumLeadsToTheWarningAndANewPass) {
  WholeRun w;
  test::WriteFile("site.dxf", OneFace("-3.2"));
  // Datum 0; the proposal is -4, so -3.5 is refused; -5 is taken.
  w.c.keys.Type("site\r\r-3.5\r-5\r");
  EXPECT_EQ(w.Run(), 0);
  EXPECT_EQ(w.run.Datum, -5);
  EXPECT_EQ(Trimmed(w.c.screen.RowText(20)),
            "ATENTION! Minimum Z read from file is :         -3.2000");
  EXPECT_EQ(Trimmed(w.c.screen.RowText(21)),
            "Input the NEW minimum Z to compute volume <     -4.0000> -5");
  // One warning tone and one refusal tone, three beeps each.
  EXPECT_EQ(w.c.speaker.Tones.size(), 6u);
  EXPECT_EQ(w.tallies->FaceCount, 1);  // from the last pass alone
  std::string report = test::ReadFile("site.rep");
  EXPECT_NE(report.find("Minimum Z computing volume           -5.0000\r\n"), std::string::npos);
}

TEST(ProgramDriver, TheWarningNamesTheLowestCornerOfAllFaces) {
  // A later face with a corner below the datum but above an earlier one's lowers nothing.
  const std::pair<const char*, const char*> orders[] = {{"-7", "-2"}, {"-2", "-7"}};
  for (auto [first, second] : orders) {
    SCOPED_TRACE(first);
    WholeRun w;
    test::WriteFile("site.dxf",
                    Dxf(FaceEntity("GROUND", "0", first) + FaceEntity("GROUND", "0", second)));
    w.c.keys.Type("site\r\r\r");
    EXPECT_EQ(w.Run(), 0);
    EXPECT_EQ(Trimmed(w.c.screen.RowText(20)),
              "ATENTION! Minimum Z read from file is :         -7.0000");
    EXPECT_EQ(w.run.Datum, -8);
    EXPECT_EQ(w.tallies->FaceCount, 2);
  }
}

TEST(ProgramDriver, AcceptingAProposalOfZeroForACornerJustBelowItWarnsNoMore) {
  WholeRun w;
  test::WriteFile("site.dxf", OneFace("-0.4"));
  w.c.keys.Type("site\r\r\r");
  EXPECT_EQ(w.Run(), 0);
  EXPECT_EQ(w.run.Datum, -1);
  EXPECT_EQ(Trimmed(w.c.screen.RowText(21)),
            "Input the NEW minimum Z to compute volume <     -1.0000>");
  EXPECT_EQ(w.c.speaker.Tones.size(), 3u);
}

TEST(ProgramDriver, AProposalBelowTheUsualLowerBoundIsTakenWithEnter) {
  // A corner at -5e30 proposes -5e30, below the -1e30 a datum may usually be: Enter takes it
  // and the next pass, with no corner below it, ends the run.
  WholeRun w;
  test::WriteFile("site.dxf", OneFace("-5E30"));
  w.c.keys.Type("site\r\r\r");
  EXPECT_EQ(w.Run(), 0);
  EXPECT_EQ(w.run.Datum, -5e30);
  EXPECT_EQ(w.c.speaker.Tones.size(), 3u);  // the warning alone, no refusal
  EXPECT_EQ(w.c.keys.Left(), 0u);
  const std::string report = test::ReadFile("site.rep");
  EXPECT_NE(report.find("Minimum Z computing volume   " + FormatFixed(-5e30, 15, 4) + "\r\n"),
            std::string::npos);
}

TEST(ProgramDriver, AMalformedNumberEndsTheRunWithTheNoticeAndNoReport) {
  WholeRun w;
  test::WriteFile("site.dxf", OneFace("1,5"));
  w.c.keys.Type("site\r\rx");
  EXPECT_EQ(w.Run(), 106);
  EXPECT_EQ(Trimmed(w.c.screen.RowText(11)), std::string(33, ' ') + "ERRORE !!!");
  EXPECT_EQ(Trimmed(w.c.screen.RowText(13)), std::string(36, ' ') + "106");
  EXPECT_FALSE(std::filesystem::exists("site.rep"));
  EXPECT_EQ(w.c.keys.Left(), 0u);
}

TEST(ProgramDriver, AFigureThatIsNoNumberEndsTheRunWith205AtItsFaceAndNoReport) {
  // A square at 2e307 carries a volume of 8e307: three of them on one layer do not fit a real,
  // though a square as far below keeps the total a number.
  const std::string high = FaceEntity("A", "0", "2E307", "2E307");
  const std::string low = FaceEntity("B", "0", "-2E307", "-2E307");
  const std::string malformed = FaceEntity("GROUND", "0", "1,5");
  const struct {
    const char* what;
    std::string entities;
  } cases[] = {
      // A coordinate of 1e200: the square of a side does not fit a real, so the areas are none.
      {"areas that are no number",
       FaceEntity("GROUND", "0", "1") + FaceEntity("GROUND", "1E200", "1")},
      // The face that made the figure ends the run, before a damaged face later in the file.
      {"before a later malformed number", FaceEntity("GROUND", "1E200", "1") + malformed},
      {"a layer's volume while the total stays a number", high + low + high + high + malformed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WholeRun w;
    test::WriteFile("site.dxf", Dxf(c.entities));
    w.c.keys.Type("site\r\rx");
    EXPECT_EQ(w.Run(), ErrorCode::FloatingPointOverflow);
    EXPECT_EQ(Trimmed(w.c.screen.RowText(11)), std::string(33, ' ') + "ERRORE !!!");
    EXPECT_EQ(Trimmed(w.c.screen.RowText(13)), std::string(36, ' ') + "205");
    // The place is the pass's, in the job (file 15).
    EXPECT_EQ(Trimmed(w.c.screen.RowText(14)).substr(0, 36), std::string(34, ' ') + "15");
    EXPECT_FALSE(std::filesystem::exists("site.rep"));
    EXPECT_EQ(w.c.keys.Left(), 0u);
  }
}

TEST(ProgramDriver, AHugeFigureThatIsANumberIsReported) {
  // A square at 5e302 carries a volume of 2e303: a number, printed whole in a widened field.
  WholeRun w;
  test::WriteFile("site.dxf", Dxf(FaceEntity("GROUND", "0", "5E302", "5E302")));
  w.c.keys.Type("site\r\r");
  EXPECT_EQ(w.Run(), 0);
  const std::string report = test::ReadFile("site.rep");
  const std::string label = "Total VOLUME:                ";
  const std::size_t at = report.find(label);
  ASSERT_NE(at, std::string::npos);
  const std::string volume =
      report.substr(at + label.size(), report.find('\r', at) - at - label.size());
  // 304 digits before the point: about 2e303.
  EXPECT_EQ(volume.size(), 304u + 5u) << volume;
  EXPECT_EQ(volume.substr(0, 3), "199") << volume;
  EXPECT_EQ(volume.find_first_not_of("0123456789"), 304u) << volume;
  EXPECT_EQ(volume.substr(304), ".0000");
}

TEST(ProgramDriver, TheBreakKeyEndsWith255AndNoNotice) {
  WholeRun w;
  RequestBreak();
  w.c.keys.Type("site\r");
  // The scripted keyboard does not look at the break flag; the file reader does, so break at a
  // pass: the run needs a file.
  test::WriteFile("site.dxf", OneFace("1"));
  w.c.keys.Type("\r");
  EXPECT_EQ(w.Run(), 255);
  ClearBreak();
  EXPECT_EQ(Trimmed(w.c.screen.RowText(11)), "");
  EXPECT_FALSE(std::filesystem::exists("site.rep"));
}

}  // namespace
}  // namespace dunexa
