// The failure notice at the end of a run, and the ends that show nothing.
#include "console/termination_handler.h"

#include <gtest/gtest.h>

#include "platform/program_end.h"
#include "support/test_support.h"

namespace dunexa {
namespace {

using test::Trimmed;

struct Ended {
  test::MemoryConsole c;
  ProgramEnd end;
  int previous_runs = 0;

  Ended() {
    // Something installed before the notice, to see that the notice hands on to it.
    end.Install([this](ProgramEnd&) { ++previous_runs; });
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
  testing::internal::CaptureStderr();
  EXPECT_EQ(run.end.Finish(), 106);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // the notice stands for the message
  EXPECT_EQ(Trimmed(run.c.screen.RowText(11)), std::string(33, ' ') + "ERRORE !!!");
  EXPECT_EQ(Trimmed(run.c.screen.RowText(13)), std::string(36, ' ') + "106");  // last digit col 39
  EXPECT_EQ(Trimmed(run.c.screen.RowText(14)), std::string(28, ' ') + "       2      345");
  EXPECT_EQ(Trimmed(run.c.screen.RowText(1)), "");    // the screen was cleared
  EXPECT_EQ(run.c.screen.At(1, 1).Background, Blue);  // in the colours in force
  EXPECT_EQ(run.c.screen.At(34, 11).TextColour, LightCyan);
  EXPECT_EQ(run.c.keys.Left(), 0u);
  EXPECT_FALSE(run.end.Location);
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
    if (k.location) run.end.Location = FailureLocation{4, 5};
    testing::internal::CaptureStderr();
    EXPECT_EQ(run.end.Finish(), k.expected_exit) << k.name;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << k.name;  // no platform message
    EXPECT_EQ(Trimmed(run.c.screen.RowText(1)), "the banner") << k.name;
    EXPECT_EQ(run.c.keys.Left(), 1u) << k.name;
    EXPECT_EQ(run.previous_runs, 1) << k.name;
  }
}

TEST(TerminationHandler, ANoticeThatCannotReadItsKeyLeavesThePlatformsMessage) {
  Ended run;
  run.c.keys.ReadKey();  // no key left: reading one fails inside the handler
  run.end.EndWithFailure(RunError(101, FailureLocation{3, 77}));
  testing::internal::CaptureStderr();
  EXPECT_EQ(run.end.Finish(), 101);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Runtime error 101 at 3:77.\n");
  EXPECT_EQ(run.previous_runs, 0);
}

TEST(TerminationHandler, EachEndShowsItsNoticeOnItsOwnConsole) {
  Ended first;
  Ended second;
  first.end.EndWithFailure(RunError(2, FailureLocation{1, 10}));
  EXPECT_EQ(first.end.Finish(), 2);
  EXPECT_EQ(Trimmed(first.c.screen.RowText(11)), std::string(33, ' ') + "ERRORE !!!");
  EXPECT_EQ(Trimmed(second.c.screen.RowText(1)), "the banner");
  EXPECT_EQ(second.c.keys.Left(), 1u);
}

}  // namespace
}  // namespace dunexa
