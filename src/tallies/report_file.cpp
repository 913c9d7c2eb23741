// The report of the run: the header with the input name, the datum and the totals, then the
// layer table and the colour table, each only when it has two or more slots, in CR LF lines.
// Number fields widen rather than being cut. A report that fails part-way is discarded, so that
// no partial report is left beside the input and an earlier one stays as it was.
// Not doing: any change to the tallies; a failure of the file is the text file's RunError.
#include "tallies/report_file.h"

#include <cmath>
#include <string>
#include <string_view>

#include "platform/number_conversion.h"
#include "platform/text_file.h"
#include "tallies/tallies.h"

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
                std::int64_t faces) {
  line += Real(horiz);
  line += Gap;
  line += Real(oblique);
  line += Gap;
  if (!ShowsRatio(horiz)) {
    line += NoRatio;
  } else {
    line += FormatFixed(oblique / horiz, RatioWidth, RatioDecimals);
  }
  line += Gap;
  line += Real(volume);
  line += Gap;
  line += FormatInteger(faces, FacesWidth);
}

void AppendLine(std::string& text, std::string_view line) {
  text += line;
  text += "\r\n";
}

void AppendLabelled(std::string& text, std::string_view label, std::string_view field) {
  text += label;
  AppendLine(text, field);
}

void AppendHeader(std::string& text, const ReportHeader& header, const Tallies& tallies) {
  AppendLine(text, TitleLine);
  AppendLine(text, ContactLine);
  AppendLine(text, "");
  AppendLine(text, HeadingLine);
  AppendLine(text, "");
  AppendLabelled(text, InputNameLabel, header.InputName);
  AppendLine(text, "");
  AppendLabelled(text, FaceCountLabel, FormatInteger(tallies.FaceCount, CountWidth));
  AppendLabelled(text, DatumLabel, Real(header.Datum));
  AppendLabelled(text, VolumeLabel, Real(tallies.TotalVolume));
  AppendLabelled(text, HorizLabel, Real(tallies.TotalHorizArea));
  AppendLabelled(text, ObliqueLabel, Real(tallies.TotalObliqueArea));
  AppendLine(text, "");
  AppendLabelled(text, LayerCountLabel, FormatInteger(tallies.LayerCount, CountWidth));
  AppendLabelled(text, ColourCountLabel, FormatInteger(tallies.ColourCount, CountWidth));
  AppendLine(text, "");
}

template <typename Key, int Capacity>
void AppendSlotSums(std::string& line, const TallyTable<Key, Capacity>& table, std::int32_t slot) {
  AppendSums(line, table.HorizArea[slot], table.ObliqueArea[slot], table.Volume[slot],
             table.Faces[slot]);
}

void AppendLayerSection(std::string& text, const Tallies& tallies) {
  AppendLine(text, LayerTitle);
  AppendLine(text, LayerColumns);
  std::string line;
  for (std::int32_t slot = 1; slot <= tallies.LayerCount; ++slot) {
    // The name keeps its own length, so the columns after it shift with it.
    line.assign(tallies.Layers.Keys[slot].View());
    line += AfterLayerName;
    AppendSlotSums(line, tallies.Layers, slot);
    AppendLine(text, line);
  }
  AppendLine(text, "");
}

void AppendColourSection(std::string& text, const Tallies& tallies) {
  AppendLine(text, ColourTitle);
  AppendLine(text, ColourColumns);
  std::string line;
  for (std::int32_t slot = 1; slot <= tallies.ColourCount; ++slot) {
    line = FormatInteger(tallies.Colours.Keys[slot], ColourWidth);
    line += AfterColour;
    AppendSlotSums(line, tallies.Colours, slot);
    AppendLine(text, line);
  }
  AppendLine(text, "");
}

// The figures of one row: its sums, and its ratio where the row shows one.
template <typename Key, int Capacity>
bool SlotIsFinite(const TallyTable<Key, Capacity>& table, std::int32_t slot) {
  const double horiz = table.HorizArea[slot];
  const double oblique = table.ObliqueArea[slot];
  if (!std::isfinite(horiz) || !std::isfinite(oblique) || !std::isfinite(table.Volume[slot])) {
    return false;
  }
  return !ShowsRatio(horiz) || std::isfinite(oblique / horiz);
}

template <typename Key, int Capacity>
bool SlotsAreFinite(const TallyTable<Key, Capacity>& table, std::int32_t count) {
  for (std::int32_t slot = 1; slot <= count; ++slot) {
    if (!SlotIsFinite(table, slot)) return false;
  }
  return true;
}

bool TotalsAreFinite(const Tallies& tallies) {
  return std::isfinite(tallies.TotalVolume) && std::isfinite(tallies.TotalHorizArea) &&
         std::isfinite(tallies.TotalObliqueArea);
}

}  // namespace

bool ShowsRatio(double horiz) { return !(horiz < SmallestRatioBase); }

std::string ReportText(const ReportHeader& header, const Tallies& tallies) {
  std::string text;
  AppendHeader(text, header, tallies);
  if (tallies.LayerCount > 1) AppendLayerSection(text, tallies);
  if (tallies.ColourCount > 1) AppendColourSection(text, tallies);
  return text;
}

void WriteReport(TextFile& file, std::string_view path, const ReportHeader& header,
                 const Tallies& tallies) {
  const std::string text = ReportText(header, tallies);
  file.Create(path);
  try {
    file.Write(text);
    file.Close();
  } catch (...) {
    // A report cut short still looks like one, its totals at the top: none of it may stay.
    file.Discard();
    throw;
  }
}

bool ReportFiguresAreFinite(const Tallies& tallies) {
  return TotalsAreFinite(tallies) && SlotsAreFinite(tallies.Layers, tallies.LayerCount) &&
         SlotsAreFinite(tallies.Colours, tallies.ColourCount);
}

bool FaceFiguresAreFinite(const Tallies& tallies, std::int32_t layer_slot,
                          std::int32_t colour_slot) {
  return TotalsAreFinite(tallies) &&
         (layer_slot <= 0 || layer_slot > tallies.LayerCount ||
          SlotIsFinite(tallies.Layers, layer_slot)) &&
         (colour_slot <= 0 || colour_slot > tallies.ColourCount ||
          SlotIsFinite(tallies.Colours, colour_slot));
}

}  // namespace dunexa
