// The driver's questions, names and datum proposals, and whole runs on the in-memory console.
#include "driver/program_driver.h"

#include <gtest/gtest.h>

#include <cmath>

#include "driver/run_state.h"
#include "platform/program_end.h"
#include "support/test_support.h"
#include "tallies/tallies.h"

namespace dunexa {
namespace {

std::string Trimmed(const std::string& row) {
  std::size_t end = row.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : row.substr(0, end + 1);
}

TEST(ProgramDriver, TheBaseNameIsTheLeadingPartWithoutPointOrBlankOfAtMostEight) {
  const std::pair<const char*, const char*> cases[] = {
      {"site.dxf  ", "site"},    {"abcdefghij", "abcdefgh"}, {".x        ", ""},
      {"terrain   ", "terrain"}, {"a.b.c     ", "a"},
  };
  for (auto [typed, base] : cases) EXPECT_EQ(BaseNameOf(typed), base) << typed;
}

TEST(ProgramDriver, TheProposalIsTheIntegerPartAndOneLowerBelowZero) {
  const std::pair<double, double> cases[] = {
      {-3.2, -4}, {12.7, 12}, {-3, -4}, {-0.4, -1},
      {0.0, 0},   {-0.0, 0},  {0.9, 0}, {-1e29, -1e29 - 1},
  };
  for (auto [lowest, proposal] : cases) {
    EXPECT_EQ(ProposedDatum(lowest), proposal) << lowest;
    EXPECT_FALSE(std::signbit(ProposedDatum(lowest)) && ProposedDatum(lowest) == 0) << lowest;
  }
}

TEST(ProgramDriver, TheFileQuestionIsAskedAgainUntilTheFileExists) {
  test::ScratchDir dir;
  test::WriteFile("site.dxf", "  0\r\nEOF\r\n");
  test::MemoryConsole c;
  RunState run(64);
  c.keys.Type("nofile\rSite.DXF\r");
  AskInputFile(c.console, run);
  EXPECT_EQ(run.InputName, "site.dxf            ");
  EXPECT_EQ(run.ReportName, "site.rep            ");
  EXPECT_EQ(Trimmed(c.screen.RowText(5)), "Input file name (.DXF type): site.dxf");
  EXPECT_TRUE(c.speaker.Tones.empty());
}

TEST(ProgramDriver, EnterAloneAtTheDatumQuestionGivesZero) {
  test::MemoryConsole c;
  RunState run(64);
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
  EXPECT_EQ(Trimmed(c.screen.RowText(1)).substr(0, 15), std::string(9, ' ') + "DUNEXA");
  EXPECT_EQ(Trimmed(c.screen.RowText(2)),
            std::string(9, ' ') + "Computing VOLUME and AREA of DTM from 3DFACEs in DXF files");
  EXPECT_EQ(c.screen.RowText(3), std::string(80, '\xC4'));
  for (int column : {1, 40, 80}) {
    for (int row : {1, 2, 3}) {
      EXPECT_EQ(c.screen.At(column, row).Background, LightGrey);
    }
    EXPECT_EQ(c.screen.At(column, 3).TextColour, Red);
    EXPECT_EQ(c.screen.At(column, 4).Background, Blue);
    EXPECT_EQ(c.screen.At(column, 25).Background, Blue);
  }
  EXPECT_EQ(c.screen.At(10, 2).TextColour, Red);
  EXPECT_EQ(c.screen.TextColour(), LightCyan);
  EXPECT_EQ(c.screen.Background(), Blue);
}

}  // namespace
}  // namespace dunexa
