// The end of a run through the handler chain: the failure notice, and the ends that show nothing.
#include "console/termination_handler.h"

#include <gtest/gtest.h>

#include "platform/program_end.h"
#include "support/test_support.h"

namespace dunexa {
namespace {

std::string Trimmed(const std::string& row) {
  std::size_t end = row.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : row.substr(0, end + 1);
}

struct Ended {
  test::MemoryConsole c;
  ProgramEnd end;
  int previous_runs = 0;

  Ended() {
    // Something registered before the handler, to see that the chain goes on to it.
    end.Install(
        {[](ProgramEnd&, void* self) { ++static_cast<Ended*>(self)->previous_runs; }, this});
    InstallTerminationHandler(end, c.console);
    c.screen.SetTextColour(LightCyan);
    c.screen.SetBackground(Blue);
    c.screen.Write("the banner");
    c.keys.Type("k");
  }
};

TEST(TerminationHandler, AFailureShowsTheNoticeAndWaitsForOneKey) {
  Ended run;
  run.end.EndWithFailure(RunError(106, FailureLocation{2, 345}));
  EXPECT_EQ(run.end.Finish(), 106);
  EXPECT_EQ(Trimmed(run.c.screen.RowText(11)), std::string(33, ' ') + "ERRORE !!!");
  EXPECT_EQ(Trimmed(run.c.screen.RowText(13)), std::string(36, ' ') + "106");  // last digit col 39
  EXPECT_EQ(Trimmed(run.c.screen.RowText(14)), std::string(28, ' ') + "       2      345");
  EXPECT_EQ(Trimmed(run.c.screen.RowText(1)), "");    // the screen was cleared
  EXPECT_EQ(run.c.screen.At(1, 1).Background, Blue);  // in the colours in force
  EXPECT_EQ(run.c.screen.At(34, 11).TextColour, LightCyan);
  EXPECT_EQ(run.c.keys.Left(), 0u);
  EXPECT_FALSE(run.end.HasLocation);
  EXPECT_EQ(run.previous_runs, 1);
}

TEST(TerminationHandler, OtherEndsShowNothingAndDoNotWait) {
  struct Case {
    const char* name;
    int exit_code;
    bool location;
    int expected_exit;
  };
  const Case cases[] = {
      {"normal end", 0, false, 0},
      {"halt with a code", 3, false, 3},
      {"break key", BreakExitCode, false, 255},
      {"location with exit code 0", 0, true, 0},
  };
  for (const auto& k : cases) {
    Ended run;
    run.end.ExitCode = k.exit_code;
    run.end.HasLocation = k.location;
    EXPECT_EQ(run.end.Finish(), k.expected_exit) << k.name;
    EXPECT_EQ(Trimmed(run.c.screen.RowText(1)), "the banner") << k.name;
    EXPECT_EQ(run.c.keys.Left(), 1u) << k.name;
    EXPECT_FALSE(run.end.HasLocation) << k.name;  // no platform message either
    EXPECT_EQ(run.previous_runs, 1) << k.name;
  }
}

TEST(TerminationHandler, AFailureWhileTheNoticeIsShownEndsTheChainOnce) {
  Ended run;
  run.c.keys.ReadKey();  // no key left: reading one fails inside the handler
  run.end.EndWithFailure(RunError(101, FailureLocation{3, 77}));
  testing::internal::CaptureStderr();
  EXPECT_EQ(run.end.Finish(), 101);
  std::string message = testing::internal::GetCapturedStderr();
  EXPECT_EQ(message, "Runtime error 101 at 3:77.\n");
  EXPECT_EQ(run.end.Finish(), 101);  // a second call runs nothing again
  EXPECT_EQ(run.previous_runs, 0);
}

TEST(ProgramEnd, ErrnoMapsToTheClassicErrorNumbers) {
  struct Case {
    int error;
    FileOperation operation;
    int code;
  };
  const Case cases[] = {
      {ENOENT, FileOperation::Open, 2},      {ENOENT, FileOperation::Create, 3},
      {ENOTDIR, FileOperation::Open, 3},     {EACCES, FileOperation::Create, 5},
      {EISDIR, FileOperation::Open, 5},      {ENOSPC, FileOperation::Write, 101},
      {EIO, FileOperation::Read, 161},       {EROFS, FileOperation::Create, 150},
      {EOVERFLOW, FileOperation::Read, 100}, {EMFILE, FileOperation::Open, 4},
  };
  for (const auto& k : cases) EXPECT_EQ(ErrorCodeForErrno(k.error, k.operation), k.code) << k.error;
}

TEST(ProgramEnd, TheLocationNamesTheSourceFileAndLine) {
  EXPECT_EQ(SourceFileNumber("/x/src/dxf/face_scanner.cpp"), 2);
  EXPECT_EQ(SourceFileNumber("src/tallies/report_file.cpp"), 3);
  EXPECT_EQ(SourceFileNumber("src/other/face_scanner.cpp"), 0);
  FailureLocation here = LocationOf(std::source_location::current());
  EXPECT_EQ(here.Offset, __LINE__ - 1);
}

}  // namespace
}  // namespace dunexa
