// The program: a real terminal around the run.
#include <cstdio>

#include "console/console.h"
#include "driver/program_driver.h"
#include "driver/run_state.h"
#include "platform/program_end.h"
#include "platform/screen.h"
#include "platform/terminal.h"
#include "tallies/tallies.h"

int main() {
  using namespace dunexa;
  if (!StandardStreamsAreTerminals()) {
    std::fputs("dunexa: standard input and output must be a terminal\n", stderr);
    return 1;
  }
  static Screen screen;
  static RunState run;
  static Tallies tallies;
  ProgramEnd end;
  Terminal terminal;
  Console console{screen, terminal, terminal, terminal};
  int code = RunDunexa(console, run, tallies, end);
  terminal.Restore(screen);
  return code;
}
