// The main routine: banner, the file and datum questions, the passes with their corrections,
// the report and the closing message.
#pragma once

#include <string>
#include <string_view>

#include "driver/job.h"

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
// The job with COMPUTING on row 25 during each pass and the new-datum question after a pass
// that found a corner below the datum.
JobResult RunDialogueJob(Console& console, RunState& run, Tallies& tallies);
// The correction after such a pass: the tone, the warning with run.LowestZ on row 20 and the
// new-datum question on row 21; gives the new datum.
double AskNewDatum(Console& console, const RunState& run);
// The same, with the new datum taken into the run state and the tallies reset for the next pass.
void CorrectDatum(Console& console, RunState& run, Tallies& tallies);
// The closing message on row 24, row 25 cleared.
void ShowReportName(Console& console, const RunState& run);
// The base name in the name editor's field: the typed text up to a blank, without the
// extension of the file's own name.
std::string BaseNameOf(std::string_view typed);
// Looks for the base name's DXF file ignoring letter case; when it is there, sets the names
// and paths of the input and the report and gives true.
bool SetInputFile(RunState& run, std::string_view base);

}  // namespace dunexa
