// The main routine: banner, the file and datum questions, the passes with their corrections,
// the report and the closing message.
#pragma once

#include <string>
#include <string_view>

namespace dunexa {

struct Console;
struct RunState;
struct Tallies;
class ProgramEnd;

// The whole run on the given console: start-up, the dialogue, the passes, the report, and the
// end through the handler chain. Gives the exit code (0, 255 after the break key, or the error
// number of a run-time failure).
int RunDunexa(Console& console, RunState& run, Tallies& tallies, ProgramEnd& end);

// The steps, for tests.
void ShowBanner(Console& console);
void AskInputFile(Console& console, RunState& run);
void AskDatum(Console& console, RunState& run);
void RunPass(Console& console, RunState& run, Tallies& tallies);
void CorrectDatum(Console& console, RunState& run, Tallies& tallies);
// Orders the tables and writes the report of the last pass.
void WriteRunReport(RunState& run, Tallies& tallies);
void FinishRun(Console& console, RunState& run, Tallies& tallies);
// The base name in the name editor's field: the typed text up to a blank, without the
// extension of the file's own name.
std::string BaseNameOf(std::string_view typed);
// Looks for the base name's DXF file ignoring letter case; when it is there, sets the names
// and paths of the input and the report and gives true.
bool SetInputFile(RunState& run, std::string_view base);
// The proposal for a new datum after a pass that found LowestZ below the datum.
double ProposedDatum(double lowest_z);

}  // namespace dunexa
