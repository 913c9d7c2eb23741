// The failure notice: shown once at the end of a run that a run-time failure ended.
#include "console/termination_handler.h"

#include "console/console.h"
#include "platform/number_conversion.h"
#include "platform/program_end.h"

namespace dunexa {

namespace {

struct HandlerState {
  Console* console = nullptr;
  ProgramEnd::Handler previous;
};

// One run has one handler; it lives for the whole run.
HandlerState handler_state;

void TerminationHandler(ProgramEnd& end, void* context) {
  HandlerState& state = *static_cast<HandlerState*>(context);
  // The handler registered before this one runs after it at every end, not only after a failure.
  end.Next = state.previous;
  if (!end.HasLocation) return;
  if (end.ExitCode != 0) {
    Console& console = *state.console;
    // The notice keeps the colours in force when the failure happened.
    ClearScreen(console);
    GotoColumnRow(console, 34, 11);
    WriteText(console, "ERRORE !!!");
    GotoColumnRow(console, 32, 13);
    WriteText(console, FormatInteger(end.ExitCode, 8));
    GotoColumnRow(console, 29, 14);
    WriteText(console, FormatInteger(end.Location.Segment, 8));
    WriteText(console, " ");
    WriteText(console, FormatInteger(end.Location.Offset, 8));
    // Any key ends the wait; it is neither shown nor filtered.
    ReadKey(console);
  }
  end.ClearLocation();
}

}  // namespace

void InstallTerminationHandler(ProgramEnd& end, Console& console) {
  handler_state.console = &console;
  handler_state.previous = end.Install(ProgramEnd::Handler{&TerminationHandler, &handler_state});
}

}  // namespace dunexa
