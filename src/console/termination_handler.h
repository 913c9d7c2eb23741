// The end-of-program handler that shows the failure notice after a run-time failure and waits
// for a key; every other end passes through it without any visible effect.
#pragma once

namespace dunexa {

class ProgramEnd;
struct Console;

// Makes the notice the end-of-program handler of `end`; the handler installed before it is kept
// and runs after it. `console` must outlive the end of the run.
void InstallTerminationHandler(ProgramEnd& end, Console& console);

}  // namespace dunexa
