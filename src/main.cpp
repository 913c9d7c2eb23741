// The program: with arguments the command line, which needs no terminal; without them a real
// terminal around the dialogue. The terminal is restored on every way out, and a fatal signal
// removes the report being written first; anything the run did not expect ends the program
// with one line on standard error.
#include <cstdio>
#include <exception>
#include <memory>

#include "console/console.h"
#include "driver/command_line.h"
#include "driver/program_driver.h"
#include "driver/run_state.h"
#include "platform/fatal_signals.h"
#include "platform/program_end.h"
#include "platform/screen.h"
#include "platform/terminal.h"
#include "tallies/tallies.h"

namespace {

constexpr int UnexpectedExitCode = 1;

void ReportUnexpected(const char* what) { std::fprintf(stderr, "dunexa: %s\n", what); }

}  // namespace

int main(int argc, char** argv) {
  using namespace dunexa;
  // For the whole run, with or without a terminal: a fatal signal leaves no temporary report.
  const FatalSignalHandlers fatal_signals;
  static RunState run;
  static Tallies tallies;
  if (argc > 1) {
    try {
      return RunCommandLine(argc, argv, run, tallies);
    } catch (const std::exception& error) {
      ReportUnexpected(error.what());
    } catch (...) {
      ReportUnexpected("unexpected failure");
    }
    return UnexpectedExitCode;
  }
  if (!StandardStreamsAreTerminals()) {
    std::fputs("dunexa: standard input and output must be a terminal\n", stderr);
    return UnexpectedExitCode;
  }
  static Screen screen;
  ProgramEnd end;
  std::unique_ptr<Terminal> terminal;
  try {
    terminal = std::make_unique<Terminal>();
  } catch (const std::exception&) {
    ReportUnexpected("cannot take over the terminal");
    return UnexpectedExitCode;
  }
  try {
    Console console{screen, *terminal, *terminal, *terminal};
    int code = RunDunexa(console, run, tallies, end);
    terminal->Restore(screen);
    return code;
  } catch (const std::exception& error) {
    terminal->Restore(screen);
    ReportUnexpected(error.what());
  } catch (...) {
    terminal->Restore(screen);
    ReportUnexpected("unexpected failure");
  }
  return UnexpectedExitCode;
}
