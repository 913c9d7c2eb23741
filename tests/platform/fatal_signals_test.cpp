// The way out on a fatal signal, in a child process each time: the temporary file goes, the
// terminal's step runs, and the child ends of the signal itself; SIGPIPE and SIGXFSZ are ignored,
// a signal ignored beforehand stays ignored, and the actions of before come back with the last
// holder.
#include "platform/fatal_signals.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "platform/text_file.h"
#include "support/test_support.h"

namespace dunexa {
namespace {

int step_pipe = -1;

// The terminal's step as the handler sees it: one byte into the pipe.
void WriteStepMark() noexcept {
  const char mark = 'R';
  ssize_t ignored = ::write(step_pipe, &mark, 1);
  (void)ignored;
}

struct ChildEnd {
  bool signalled = false;
  int signal_number = 0;
  int exit_code = -1;
  bool step_ran = false;
};

// Runs `body` in a child process that holds the handlers, with the step in place; the child
// leaves with exit code 0 when the body returns.
template <typename Body>
ChildEnd RunChild(Body body) {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    step_pipe = fds[1];
    {
      FatalSignalHandlers handlers;
      SetTerminalRestoreStep(WriteStepMark);
      body();
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  int status = 0;
  EXPECT_EQ(::waitpid(pid, &status, 0), pid);
  char mark = 0;
  ChildEnd end;
  end.step_ran = ::read(fds[0], &mark, 1) == 1 && mark == 'R';
  ::close(fds[0]);
  end.signalled = WIFSIGNALED(status);
  if (end.signalled) end.signal_number = WTERMSIG(status);
  if (WIFEXITED(status)) end.exit_code = WEXITSTATUS(status);
  return end;
}

TEST(FatalSignals, EndTheProgramOfTheSignalWithTheFileRemovedAndTheTerminalBack) {
  const int signals[] = {SIGTERM, SIGHUP,    SIGINT,   SIGQUIT,   SIGUSR1, SIGUSR2,
                         SIGALRM, SIGXCPU,   SIGPROF,  SIGVTALRM, SIGPOLL, SIGPWR,
                         SIGSEGV, SIGBUS,    SIGFPE,   SIGABRT,   SIGILL,  SIGTRAP,
                         SIGSYS,  SIGSTKFLT, SIGRTMIN, SIGRTMAX};
  for (int signal_number : signals) {
    test::ScratchDir dir;
    test::WriteFile("temporary", "part of a report");
    const ChildEnd end = RunChild([signal_number] {
      NoteTemporaryFile("temporary");
      std::raise(signal_number);
    });
    EXPECT_TRUE(end.signalled) << signal_number;
    EXPECT_EQ(end.signal_number, signal_number);
    EXPECT_TRUE(end.step_ran) << signal_number;
    EXPECT_FALSE(std::filesystem::exists("temporary")) << signal_number;
  }
}

TEST(FatalSignals, TheFileBeingCreatedIsRemovedAndTheNameKeepsWhatItHeld) {
  test::ScratchDir dir;
  test::WriteFile("x.rep", "earlier report");
  const ChildEnd end = RunChild([] {
    TextFile file(4);
    file.Create("x.rep");
    file.WriteLine("new report, written in part");
    std::raise(SIGTERM);
  });
  EXPECT_EQ(end.signal_number, SIGTERM);
  EXPECT_EQ(test::FolderNames(), std::vector<std::string>{"x.rep"});
  EXPECT_EQ(test::ReadFile("x.rep"), "earlier report");
}

TEST(FatalSignals, SomeSignalsAreIgnoredAndSomeLeftAsTheyWere) {
  test::ScratchDir dir;
  test::WriteFile("temporary", "part of a report");
  // A broken pipe and the size limit only make their writes fail; a signal ignored before, and
  // one with a handler of its own, are not the handler's.
  const ChildEnd end = RunChild([] {
    NoteTemporaryFile("temporary");
    std::raise(SIGPIPE);
    std::raise(SIGXFSZ);
    ForgetTemporaryFile();
  });
  EXPECT_FALSE(end.signalled);
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_FALSE(end.step_ran);
  EXPECT_TRUE(std::filesystem::exists("temporary"));

  static volatile std::sig_atomic_t own_handler_ran = 0;
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::signal(SIGHUP, SIG_IGN);
    std::signal(SIGUSR2, [](int) { own_handler_ran = 1; });
    {
      FatalSignalHandlers handlers;
      std::raise(SIGHUP);
      std::raise(SIGUSR2);
    }
    ::_exit(own_handler_ran == 1 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(FatalSignals, TheActionsOfBeforeComeBackWithTheLastHolder) {
  auto action_of = [](int signal_number) {
    struct sigaction current {};
    ::sigaction(signal_number, nullptr, &current);
    return current.sa_handler;
  };
  const auto term_before = action_of(SIGTERM);
  const auto pipe_before = action_of(SIGPIPE);
  {
    FatalSignalHandlers outer;
    {
      FatalSignalHandlers inner;
      EXPECT_NE(action_of(SIGTERM), term_before);
    }
    EXPECT_TRUE(FatalSignalHandlersInstalled());
    EXPECT_NE(action_of(SIGTERM), term_before);
    EXPECT_EQ(action_of(SIGPIPE), SIG_IGN);
  }
  EXPECT_FALSE(FatalSignalHandlersInstalled());
  EXPECT_EQ(action_of(SIGTERM), term_before);
  EXPECT_EQ(action_of(SIGPIPE), pipe_before);
}

}  // namespace
}  // namespace dunexa
