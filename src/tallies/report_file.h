// The report of the run: the header with the input name, the datum and the totals, then the
// layer table and the colour table, in CR LF lines, written through the run's text file.
// Not doing: ordering the tables (the driver sorts them first) or changing any figure.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dunexa {

struct Tallies;
class TextFile;

// What the report says of the run besides the tallies.
struct ReportHeader {
  std::string_view InputName;  // the input-name field as the program fills it
  double Datum = 0.0;          // the datum of the last pass
};

// The report's bytes.
std::string ReportText(const ReportHeader& header, const Tallies& tallies);
// Writes the report to a file that takes the name `path` once it is whole (replacing what held
// the name, a link included, never written through), and closes it. A failure while creating,
// writing or closing is a RunError; after one, nothing of the report is left and the name holds
// what it held before.
void WriteReport(TextFile& file, std::string_view path, const ReportHeader& header,
                 const Tallies& tallies);
// True when the report shows the ratio of true to plan area for a plan area of `horiz`: from
// 0.00001 on; below it the ratio field holds dashes.
bool ShowsRatio(double horiz);
// True when every figure the report would print is a finite number: the totals, every slot's
// sums, and the ratio of oblique to plan area where it is shown.
bool ReportFiguresAreFinite(const Tallies& tallies);
// The same for the figures a face's addition to the tallies touched: the totals, and the sums of
// its layer and colour slots (0: none) with their ratios where shown. The pass asks after every
// face, so that a figure that is no number ends the run at the face that made it.
bool FaceFiguresAreFinite(const Tallies& tallies, std::int32_t layer_slot,
                          std::int32_t colour_slot);

}  // namespace dunexa
