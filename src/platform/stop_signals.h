// The signals of a run without a terminal: Ctrl+C (SIGINT) and SIGTERM ask the run to stop, as
// the break key does, so that it stops where nothing is left half done; a reader gone from a
// pipe (SIGPIPE) is a failed write, not the end of the program.
// Not doing: the terminal's signals (terminal.cpp), any other signal.
#pragma once

namespace dunexa {

// SIGINT and SIGTERM set the break flag and are remembered; SIGPIPE is ignored. A signal that
// the caller chose to ignore stays ignored.
void InstallStopSignals();
// The signal that asked the run to stop; 0 when none did.
int StopSignal();
// Ends the program as the stop signal would have ended it, with its default action, so that
// the caller sees what stopped it; returns only when no signal asked for the stop.
void EndByStopSignal();

}  // namespace dunexa
