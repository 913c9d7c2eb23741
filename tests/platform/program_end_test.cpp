// The end of a run: the handler and the one it hands on to, exit codes, the platform's own
// failure message, error numbers and failure locations.
#include "platform/program_end.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <stdexcept>
#include <string>

namespace dunexa {
namespace {

// Finishes `end` and gives what it wrote on standard error.
std::string FinishQuoting(ProgramEnd& end, int& exit_code) {
  // Capture starts before Finish and ends when the text is fetched, so each call gives only what
  // its own Finish wrote.
  testing::internal::CaptureStderr();
  exit_code = end.Finish();
  return testing::internal::GetCapturedStderr();
}

TEST(ProgramEnd, TheHandlerRunsOnceAndHandsOnToTheOneItReplaced) {
  ProgramEnd end;
  std::string runs;
  // Install gives back the handler it replaces, and a new ProgramEnd has none, so the result is
  // empty.
  EXPECT_FALSE(end.Install([&runs](ProgramEnd&) { runs += "first "; }));
  // Installing nullptr takes the first handler out again and hands it over, which is why the next
  // Install also returns an empty one.
  ProgramEnd::Handler first = end.Install(nullptr);
  ASSERT_TRUE(first);
  // The earlier handler is captured by value, so the new one keeps its own copy. It runs only
  // because the new handler calls it, after adding its own word.
  EXPECT_FALSE(end.Install([&runs, first](ProgramEnd& e) {
    runs += "second ";
    first(e);
  }));
  end.EndNormally();
  EXPECT_EQ(end.Finish(), 0);
  EXPECT_EQ(runs, "second first ");
  EXPECT_EQ(end.Finish(), 0);  // a second call runs nothing again
  EXPECT_EQ(runs, "second first ");
}

TEST(ProgramEnd, EachEndGivesItsExitCodeAndOnlyAFailureTheMessage) {
  struct Case {
    const char* name;
    void (*end_run)(ProgramEnd&);
    int exit_code;
    std::string message;
  };
  const Case cases[] = {
      {"normal end", [](ProgramEnd& e) { e.EndNormally(); }, 0, ""},
      {"break key", [](ProgramEnd& e) { e.EndWithBreak(); }, 255, ""},
      {"failure",
       [](ProgramEnd& e) {
         e.EndWithFailure(RunError(106, FailureLocation{2, 345}));
       },
       106, "Runtime error 106 at 2:345.\n"},
      {"error number above 255",
       [](ProgramEnd& e) {
         // The exit code keeps the low eight bits, 261 - 256 = 5, while the message gives the
         // number in full.
         e.EndWithFailure(RunError(261, FailureLocation{9, 1}));
       },
       5, "Runtime error 261 at 9:1.\n"},
      {"failure, then a normal end",
       [](ProgramEnd& e) {
         // The last end counts: EndNormally drops the failure recorded just before it, so neither
         // exit code 2 nor its message is left.
         e.EndWithFailure(RunError(2, FailureLocation{1, 1}));
         e.EndNormally();
       },
       0, ""},
  };
  for (const auto& k : cases) {
    ProgramEnd end;
    k.end_run(end);
    int exit_code = -1;
    // This check must come first, as the call fills in exit_code for the next one.
    EXPECT_EQ(FinishQuoting(end, exit_code), k.message) << k.name;
    EXPECT_EQ(exit_code, k.exit_code) << k.name;
    EXPECT_FALSE(end.Location) << k.name;
    EXPECT_EQ(FinishQuoting(end, exit_code), "") << k.name;  // the message is written once
  }
}

TEST(ProgramEnd, AHandlerThatFailsLeavesThePlatformsMessageAndIsNotRunAgain) {
  struct Case {
    const char* name;
    // True ends the run with error 101 at 3:77 before the handler runs, false ends it normally.
    bool failed_run;
    bool break_key;  // the handler ends with the break key rather than a failure
    std::string message;
  };
  // The message carries the number and location of the run, not the text of the handler's
  // exception; after a normal end these are 0 and 0:0.
  const Case cases[] = {
      {"after a failure", true, false, "Runtime error 101 at 3:77.\n"},
      {"after a normal end", false, false, "Runtime error 0 at 0:0.\n"},
      {"break key after a failure", true, true, ""},
  };
  for (const auto& k : cases) {
    ProgramEnd end;
    int runs = 0;
    end.Install([&runs, &k](ProgramEnd&) {
      // Counted before the throw, so a second run of the failing handler would show in the total.
      ++runs;
      if (k.break_key) throw BreakRequested();
      throw std::runtime_error("the notice failed");
    });
    if (k.failed_run) {
      end.EndWithFailure(RunError(101, FailureLocation{3, 77}));
    } else {
      end.EndNormally();
    }
    int exit_code = -1;
    EXPECT_EQ(FinishQuoting(end, exit_code), k.message) << k.name;
    // The handler's exception leaves the exit code alone: a break key pressed in it after error
    // 101 still gives 101, not 255.
    EXPECT_EQ(exit_code, k.failed_run ? 101 : 0) << k.name;
    EXPECT_EQ(FinishQuoting(end, exit_code), "") << k.name;
    EXPECT_EQ(runs, 1) << k.name;
  }
}

TEST(ProgramEnd, ErrnoMapsToTheClassicErrorNumbers) {
  struct Case {
    int error;
    FileOperation operation;
    int code;
  };
  // The operation matters as well as errno: ENOENT is 2 when opening a file but 3 when creating
  // one.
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
  struct Case {
    const char* path;
    int number;
  };
  // A path matches by whole folder names at its end, so "mysrc" does not pass for "src", and text
  // after ".cpp" rules a match out.
  const Case cases[] = {
      {"/x/src/dxf/face_scanner.cpp", 2},
      {"src/tallies/report_file.cpp", 3},
      {"/x/src/main.cpp", 9},
      {"src/other/face_scanner.cpp", 0},
      {"/x/src/console/main.cpp", 0},  // folders count: another main.cpp is not the program's
      {"/x/mysrc/main.cpp", 0},
      {"/x/src/console/prompts.cpp.orig", 0},
  };
  for (const auto& k : cases) EXPECT_EQ(SourceFileNumber(k.path), k.number) << k.path;

  // The line check below counts back exactly one line, so it must stay directly under this
  // statement.
  const RunError error(ErrorCode::DiskReadError, std::source_location::current());
  EXPECT_EQ(error.Where().Line, __LINE__ - 1);
  EXPECT_EQ(error.Where().SourceFile, 0);  // a test is no source file of the program
  EXPECT_EQ(error.Code(), 100);
}

}  // namespace
}  // namespace dunexa
