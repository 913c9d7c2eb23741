// The end-of-program handler that shows the failure notice after a run-time failure and waits
// for a key; every other end passes through it without any visible effect.
#pragma once

namespace dunexa {

class ProgramEnd;
struct Console;

// Registers the handler in the chain of `end`, remembering the one registered before it.
void InstallTerminationHandler(ProgramEnd& end, Console& console);

}  // namespace dunexa
