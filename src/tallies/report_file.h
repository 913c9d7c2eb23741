// Writes the report of the run through the run's text file: header, totals, the layer table
// and the colour table, in CR LF lines.
#pragma once

namespace dunexa {

struct RunState;
struct Tallies;

// Creates the file named by run.ReportName (replacing one of that name), writes the report and
// closes it. A failure while creating, writing or closing is a RunError; after a failure while
// writing or closing, nothing of the report is left.
void WriteReport(RunState& run, Tallies& tallies);

}  // namespace dunexa
