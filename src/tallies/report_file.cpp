// Writes the report of the run: the header with the input name, the datum and the totals, then
// the layer table and the colour table, each only when it has two or more slots, in CR LF lines
// through the run's one text file. Number fields widen rather than being cut.
// A report that fails part-way is discarded, so that no partial report is left beside the input.
// Not doing: any check of the figures; a failure of the file is the text file's RunError.
#include "tallies/report_file.h"

#include <string>
#include <string_view>

#include "driver/run_state.h"
#include "platform/number_conversion.h"
#include "tallies/tallies.h"
#include "tallies/tally_ordering.h"

namespace dunexa {

namespace {

constexpr std::string_view TitleLine =
    "DUNEXA 1.0 - volume and area of a terrain model from 3DFACEs";
constexpr std::string_view ContactLine = "See the README of DUNEXA for help and contact";
constexpr std::string_view HeadingLine = "Computing VOLUME & AREA of DTM from 3DFACE in DXF files";

constexpr std::string_view InputNameLabel = "Input file name: ";
constexpr std::string_view FaceCountLabel = "Total number of 3DFACE counted: ";
constexpr std::string_view DatumLabel = "Minimum Z computing volume   ";
constexpr std::string_view VolumeLabel = "Total VOLUME:                ";
constexpr std::string_view HorizLabel = "Total HORIZONTAL AREA:       ";
constexpr std::string_view ObliqueLabel = "Total OBLIQUE AREA:          ";
constexpr std::string_view LayerCountLabel = "Total number of layers found:   ";
constexpr std::string_view ColourCountLabel = "Total number of colors found:   ";
static_assert(InputNameLabel.size() == 17);
static_assert(FaceCountLabel.size() == 32 && LayerCountLabel.size() == 32 &&
              ColourCountLabel.size() == 32);
static_assert(DatumLabel.size() == 29 && VolumeLabel.size() == 29 && HorizLabel.size() == 29 &&
              ObliqueLabel.size() == 29);

constexpr std::string_view LayerTitle = "Areas and Volumes subdivided for LAYER";
constexpr std::string_view LayerColumns =
    "LAYER       HORIZ. AREA     OBLIQUE AREA    OBL./HOR.       VOLUME      FACES";
constexpr std::string_view ColourTitle = "Areas and Volumes subdivided for COLOR";
constexpr std::string_view ColourColumns =
    "COLOR       HORIZ. AREA     OBLIQUE AREA    OBL./HOR.       VOLUME      FACES";
static_assert(LayerColumns.size() == 77 && ColourColumns.size() == 77);

constexpr std::string_view AfterLayerName = "       ";
constexpr std::string_view AfterColour = "     ";
constexpr std::string_view Gap = "  ";
constexpr std::string_view NoRatio = "----------";

constexpr int CountWidth = 7;
constexpr int RealWidth = 15;
constexpr int RealDecimals = 4;
constexpr int RatioWidth = 10;
constexpr int RatioDecimals = 5;
constexpr int ColourWidth = 3;
constexpr int FacesWidth = 5;
// Below this plan area the ratio of true to plan area is not shown.
constexpr double SmallestRatioBase = 0.00001;

std::string Real(double value) { return FormatFixed(value, RealWidth, RealDecimals); }

// Items 3 to 11 of a table row: the sums, the ratio field and the face count.
void AppendSums(std::string& line, double horiz, double oblique, double volume,
                std::int32_t faces) {
  line += Real(horiz);
  line += Gap;
  line += Real(oblique);
  line += Gap;
  if (horiz < SmallestRatioBase) {
    line += NoRatio;
  } else {
    line += FormatFixed(oblique / horiz, RatioWidth, RatioDecimals);
  }
  line += Gap;
  line += Real(volume);
  line += Gap;
  line += FormatInteger(faces, FacesWidth);
}

void WriteLabelled(TextFile& file, std::string_view label, const std::string& field) {
  std::string line(label);
  line += field;
  file.WriteLine(line);
}

void WriteHeader(TextFile& file, const RunState& run, const Tallies& tallies) {
  file.WriteLine(TitleLine);
  file.WriteLine(ContactLine);
  file.WriteLine("");
  file.WriteLine(HeadingLine);
  file.WriteLine("");
  WriteLabelled(file, InputNameLabel, run.InputName);
  file.WriteLine("");
  WriteLabelled(file, FaceCountLabel, FormatInteger(tallies.FaceCount, CountWidth));
  WriteLabelled(file, DatumLabel, Real(run.Datum));
  WriteLabelled(file, VolumeLabel, Real(tallies.TotalVolume));
  WriteLabelled(file, HorizLabel, Real(tallies.TotalHorizArea));
  WriteLabelled(file, ObliqueLabel, Real(tallies.TotalObliqueArea));
  file.WriteLine("");
  WriteLabelled(file, LayerCountLabel, FormatInteger(tallies.LayerCount, CountWidth));
  WriteLabelled(file, ColourCountLabel, FormatInteger(tallies.ColourCount, CountWidth));
  file.WriteLine("");
}

void WriteLayerSection(TextFile& file, Tallies& tallies) {
  file.WriteLine(LayerTitle);
  file.WriteLine(LayerColumns);
  SortLayersByName(tallies);
  std::string line;
  for (std::int32_t slot = 1; slot <= tallies.LayerCount; ++slot) {
    // The name keeps its own length, so the columns after it shift with it.
    line.assign(tallies.LayerNames[slot].View());
    line += AfterLayerName;
    AppendSums(line, tallies.Layers.HorizArea[slot], tallies.Layers.ObliqueArea[slot],
               tallies.Layers.Volume[slot], tallies.Layers.Faces[slot]);
    file.WriteLine(line);
  }
  file.WriteLine("");
}

void WriteColourSection(TextFile& file, Tallies& tallies) {
  file.WriteLine(ColourTitle);
  file.WriteLine(ColourColumns);
  SortColoursByNumber(tallies);
  std::string line;
  for (std::int32_t slot = 1; slot <= tallies.ColourCount; ++slot) {
    line = FormatInteger(tallies.Colours[slot], ColourWidth);
    line += AfterColour;
    AppendSums(line, tallies.ColourSums.HorizArea[slot], tallies.ColourSums.ObliqueArea[slot],
               tallies.ColourSums.Volume[slot], tallies.ColourSums.Faces[slot]);
    file.WriteLine(line);
  }
  file.WriteLine("");
}

}  // namespace

void WriteReport(RunState& run, Tallies& tallies) {
  TextFile& file = run.DataFile;
  file.Create(FileNameOf(run.ReportName));
  try {
    WriteHeader(file, run, tallies);
    if (tallies.LayerCount > 1) WriteLayerSection(file, tallies);
    if (tallies.ColourCount > 1) WriteColourSection(file, tallies);
    file.Close();
  } catch (...) {
    // A report cut short still looks like one, its totals at the top: none of it may stay.
    file.Discard();
    throw;
  }
}

}  // namespace dunexa
