// The driver's questions, the names of the input and the report, and the datum proposals.
#include "driver/program_driver.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "driver/run_state.h"
#include "support/test_support.h"

namespace dunexa {
namespace {

using test::Trimmed;

// The extension starts at the first point after the last slash, so "a.b.c" gives "a" while
// "../x.y/site" keeps its folder's points. A name that starts with a point leaves an empty base,
// or just the folder.
TEST(ProgramDriver, TheBaseNameIsTheTypedTextUpToABlankWithoutTheFilesExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"site.dxf  ", "site"},
      {"terrain   ", "terrain"},
      {".x        ", ""},
      {"a.b.c     ", "a"},
      {"site name ", "site"},
      // Nothing is cut at eight characters, nor at ten.
      {"abcdefghij", "abcdefghij"},
      {"a_terrain_model_of_2024.dxf", "a_terrain_model_of_2024"},
      // A point in a folder's name starts no extension.
      {"data/site.dxf", "data/site"},
      {"../x.y/site", "../x.y/site"},
      {"x.y/.dxf", "x.y/"},
  };
  for (auto [typed, base] : cases) EXPECT_EQ(BaseNameOf(typed), base) << typed;
}

TEST(ProgramDriver, TheInputIsFoundIgnoringCaseAndTheReportGoesBesideItUnderTheTypedName) {
  struct Case {
    const char* on_disk;
    const char* base;
    const char* input_path;
    const char* report_path;
    const char* input_name;  // without the blanks that fill the field
    const char* report_name;
  };
  const Case cases[] = {
      {"site.dxf", "site", "site.dxf", "site.rep", "site.dxf", "site.rep"},
      {"SITE.DXF", "site", "SITE.DXF", "site.rep", "site.dxf", "site.rep"},
      {"Data/Site.DXF", "data/site", "Data/Site.DXF", "Data/site.rep", "data/site.dxf",
       "data/site.rep"},
      {"a_terrain_model_of_2024.DXF", "a_terrain_model_of_2024", "a_terrain_model_of_2024.DXF",
       "a_terrain_model_of_2024.rep", "a_terrain_model_of_2024.dxf", "a_terrain_model_of_2024.rep"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.on_disk);
    // A new folder for each case: the first two share the base "site", so a site.dxf left by the
    // first could be found in place of SITE.DXF in the second.
    test::ScratchDir dir;
    const std::filesystem::path file(c.on_disk);
    // A bare name has an empty parent path, which names no folder to create.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    test::WriteFile(file, "  0\r\nEOF\r\n");
    RunState run;
    ASSERT_TRUE(SetInputFile(run, c.base));
    EXPECT_EQ(run.InputPath, c.input_path);
    EXPECT_EQ(run.ReportPath, c.report_path);
    // The shown names fill a field of at least 20 characters and are never cut.
    EXPECT_EQ(Trimmed(run.InputName), c.input_name);
    EXPECT_EQ(Trimmed(run.ReportName), c.report_name);
    // "site.dxf" has 8 characters and is filled to 20; the terrain model's name has 27 and sets
    // its own field's size.
    EXPECT_EQ(run.InputName.size(), std::max<std::size_t>(20, std::strlen(c.input_name)));
    EXPECT_EQ(run.ReportName.size(), std::max<std::size_t>(20, std::strlen(c.report_name)));
  }
}

TEST(ProgramDriver, ANameWithoutItsFileLeavesTheRunAsItWas) {
  test::ScratchDir dir;
  std::filesystem::create_directory("site.dxf");  // a folder is no input file
  test::WriteFile("other.dxf", "");
  RunState run;
  // A success comes first so that the run holds known values: a later failure that cleared or half
  // filled them would show.
  ASSERT_TRUE(SetInputFile(run, "other"));
  for (const char* base : {"site", "nofile", "", "other/"}) {
    EXPECT_FALSE(SetInputFile(run, base)) << base;
    EXPECT_EQ(run.InputPath, "other.dxf");
    EXPECT_EQ(run.ReportPath, "other.rep");
    EXPECT_EQ(run.InputName, "other.dxf           ");
    EXPECT_EQ(run.ReportName, "other.rep           ");
  }
}

TEST(ProgramDriver, AFileThatCannotBeReadIsNoInputFile) {
  // Root reads a file whatever its mode: only another user can see this.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  test::ScratchDir dir;
  // The name in capitals matches "site" ignoring case, so finding the name is not enough: the
  // refusal has to come from the file's mode.
  test::WriteFile("SITE.DXF", "");
  ::chmod("SITE.DXF", 0);
  RunState run;
  EXPECT_FALSE(SetInputFile(run, "site"));
}

TEST(ProgramDriver, TheProposalIsTheIntegerPartAndOneLowerBelowZero) {
  // The integer part cuts towards zero before one is taken off: -3.2 goes to -3, then -4, and -0.4
  // to 0, then -1. A whole -3 is lowered as well. At -1e29 the step of one is lost in a double's
  // rounding, so the expected value equals the corner.
  const std::pair<double, double> cases[] = {
      {-3.2, -4},
      {12.7, 12},
      {-3, -4},
      {-0.4, -1},
      {0.0, 0},
      {-0.0, 0},
      {0.9, 0},
      {-1e29, -1e29 - 1},
      // Below the usual lower bound of the datum: the proposal is the corner itself.
      {-5e30, -5e30},
  };
  for (auto [lowest, proposal] : cases) {
    EXPECT_EQ(ProposedDatum(lowest), proposal) << lowest;
    // -0.0 compares equal to 0, so the check above cannot tell them apart; the sign bit can.
    EXPECT_FALSE(std::signbit(ProposedDatum(lowest)) && ProposedDatum(lowest) == 0) << lowest;
  }
}

TEST(ProgramDriver, TheFileQuestionIsAskedAgainUntilTheFileExists) {
  test::ScratchDir dir;
  test::WriteFile("site.dxf", "  0\r\nEOF\r\n");
  test::MemoryConsole c;
  RunState run(64);
  // The first answer matches no file and the second does, typed with its extension and in mixed
  // case; the names and the screen then show it in lower case.
  c.keys.Type("nofile\rSite.DXF\r");
  AskInputFile(c.console, run);
  EXPECT_EQ(run.InputName, "site.dxf            ");
  EXPECT_EQ(run.ReportName, "site.rep            ");
  EXPECT_EQ(Trimmed(c.screen.RowText(5)), "Input file name (.DXF type): site.dxf");
  // An unknown file name is refused without a beep.
  EXPECT_TRUE(c.speaker.Tones.empty());
}

TEST(ProgramDriver, EnterAloneAtTheDatumQuestionGivesZero) {
  test::MemoryConsole c;
  RunState run(64);
  // A value other than 0, so that the check below proves the question resets the lowest Z to the
  // datum.
  run.LowestZ = 7;
  c.keys.Type("\r");
  AskDatum(c.console, run);
  EXPECT_EQ(run.Datum, 0);
  EXPECT_EQ(run.LowestZ, 0);
  EXPECT_EQ(Trimmed(c.screen.RowText(6)), "Input minimum Z to compute volume <      0.0000>");
}

TEST(ProgramDriver, TheBannerAndColours) {
  test::MemoryConsole c;
  ShowBanner(c.console);
  // Trimmed keeps the leading blanks: 15 characters are the nine blanks and the six letters, and
  // the rest of the row is left unchecked.
  EXPECT_EQ(Trimmed(c.screen.RowText(1)).substr(0, 15), std::string(9, ' ') + "DUNEXA");
  EXPECT_EQ(Trimmed(c.screen.RowText(2)),
            std::string(9, ' ') + "Computing VOLUME and AREA of DTM from 3DFACEs in DXF files");
  EXPECT_EQ(c.screen.RowText(3), std::string(80, '\xC4'));
  // The first, a middle and the last column show that the colours fill whole rows, not just the
  // cells under the text.
  for (int column : {1, 40, 80}) {
    for (int row : {1, 2, 3}) {
      EXPECT_EQ(c.screen.At(column, row).Background, LightGrey);
    }
    EXPECT_EQ(c.screen.At(column, 3).TextColour, Red);
    EXPECT_EQ(c.screen.At(column, 4).Background, Blue);
    EXPECT_EQ(c.screen.At(column, 25).Background, Blue);
  }
  // Column 10 is the first letter after the nine blanks.
  EXPECT_EQ(c.screen.At(10, 2).TextColour, Red);
  // The banner leaves these colours set for whatever is written next.
  EXPECT_EQ(c.screen.TextColour(), LightCyan);
  EXPECT_EQ(c.screen.Background(), Blue);
}

}  // namespace
}  // namespace dunexa
