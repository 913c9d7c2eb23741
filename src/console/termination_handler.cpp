// The failure notice: shown once at the end of a run that a run-time failure ended.
#include "console/termination_handler.h"

#include <utility>

#include "console/console.h"
#include "platform/number_conversion.h"
#include "platform/program_end.h"

namespace dunexa {

namespace {

void ShowFailureNotice(Console& console, int code, FailureLocation where) {
  // The notice keeps the colours in force when the failure happened.
  ClearScreen(console);
  GotoColumnRow(console, 34, 11);
  WriteText(console, "ERRORE !!!");
  GotoColumnRow(console, 32, 13);
  WriteText(console, FormatInteger(code, 8));
  GotoColumnRow(console, 29, 14);
  WriteText(console, FormatInteger(where.SourceFile, 8));
  WriteText(console, " ");
  WriteText(console, FormatInteger(where.Line, 8));
  // Any key ends the wait; it is neither shown nor filtered.
  ReadKey(console);
}

}  // namespace

void InstallTerminationHandler(ProgramEnd& end, Console& console) {
  // The handler in place so far, kept to hand on to.
  ProgramEnd::Handler previous = end.Install(nullptr);
  end.Install([&console, previous = std::move(previous)](ProgramEnd& ended) {
    if (ended.Location && ended.ExitCode != 0) {
      ShowFailureNotice(console, ended.ExitCode, *ended.Location);
    }
    ended.Location.reset();
    // The handler installed before this one runs after it at every end, not only after a
    // failure; a failure while the notice is shown ends the run before it.
    if (previous) previous(ended);
  });
}

}  // namespace dunexa
