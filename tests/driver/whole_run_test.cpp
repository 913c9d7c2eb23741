// Whole runs on the in-memory console: questions, passes, corrections, report, failures.
#include <gtest/gtest.h>

#include <filesystem>

#include "driver/program_driver.h"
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

// One face on layer GROUND, colour 3, with one corner at the given height, in the common form.
std::string OneFace(const char* z) {
  std::string face =
      "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\n3DFACE\r\n  8\r\nGROUND\r\n 62\r\n3\r\n";
  const char* values[] = {"0", "0", "1", "2", "0", "1", "2", "2", "1", "0", "2", z};
  const char* codes[] = {" 10", " 20", " 30", " 11", " 21", " 31",
                         " 12", " 22", " 32", " 13", " 23", " 33"};
  for (int i = 0; i < 12; ++i) face += std::string(codes[i]) + "\r\n" + values[i] + "\r\n";
  return face + "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
}

struct WholeRun {
  test::ScratchDir dir;
  test::MemoryConsole c;
  RunState run{128};
  Tallies tallies;
  ProgramEnd end;
  int Run() { return RunDunexa(c.console, run, tallies, end); }
};

TEST(ProgramDriver, ARunAsksScansWritesTheReportAndNamesIt) {
  WholeRun w;
  test::WriteFile("site.dxf", OneFace("1"));
  w.c.keys.Type("site\r\r");
  EXPECT_EQ(w.Run(), 0);
  EXPECT_EQ(w.tallies.FaceCount, 1);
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
  EXPECT_EQ(w.tallies.FaceCount, 1);  // from the last pass alone
  std::string report = test::ReadFile("site.rep");
  EXPECT_NE(report.find("Minimum Z computing volume           -5.0000\r\n"), std::string::npos);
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
