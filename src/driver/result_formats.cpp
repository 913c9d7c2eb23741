// The command line's formats. Text gives the report's figures as the report prints them; CSV
// and JSON give every figure in full, the shortest text that reads back as the same double, and
// no ratio where the report prints dashes. Against levels: in text a table per level, in CSV
// rows of their own after the file's other rows, in JSON an array of the file's object.
#include "driver/result_formats.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "platform/number_conversion.h"
#include "platform/program_end.h"
#include "tallies/level_sums.h"
#include "tallies/report_file.h"
#include "tallies/tallies.h"

namespace dunexa {

namespace {

// The sums of the whole file or of one slot.
struct Sums {
  std::int64_t Faces;
  double HorizArea;
  double ObliqueArea;
  double Volume;
};

Sums TotalSums(const Tallies& t) {
  return {t.FaceCount, t.TotalHorizArea, t.TotalObliqueArea, t.TotalVolume};
}

template <typename Table>
Sums SlotSums(const Table& table, std::int32_t slot) {
  return {table.Faces[slot], table.HorizArea[slot], table.ObliqueArea[slot], table.Volume[slot]};
}

// Calls `row(kind, key, sums)` for the whole file and then for every layer and every colour of
// the level `k`, in the report's order; the key of a layer is its name, of a colour its number.
template <typename Row>
void ForEachLevelRow(const Tallies& t, std::size_t k, Row row) {
  row("total", std::string(), t.Levels.Totals[k]);
  for (std::int32_t slot = 1; slot <= t.LayerCount; ++slot) {
    row("layer", std::string(t.Layers.Keys[slot].View()), t.Levels.Layer(slot, k));
  }
  for (std::int32_t slot = 1; slot <= t.ColourCount; ++slot) {
    row("colour", std::to_string(t.Colours.Keys[slot]), t.Levels.Colour(slot, k));
  }
}

// A count and its noun, which takes an s unless the count is one.
std::string Counted(std::int64_t count, std::string_view noun) {
  std::string text = std::to_string(count) + " ";
  text += noun;
  if (count != 1) text += 's';
  return text;
}

// The report's figures, one line a file; with levels, an empty line and a table for each level,
// each followed by an empty line.
class TextFormat final : public ResultFormat {
 public:
  explicit TextFormat(bool levels) : levels_(levels) {}
  std::string Measured(const MeasuredFile& file, const Tallies& t) const override {
    const Sums total = TotalSums(t);
    std::string line(file.File);
    line += ": " + Counted(total.Faces, "face");
    if (file.DatumMeasured) line += ", datum " + FormatFixed(file.DatumUsed, 0, 4);
    line += ", plan area " + FormatFixed(total.HorizArea, 0, 4);
    line += ", true area " + FormatFixed(total.ObliqueArea, 0, 4);
    line += ", ratio ";
    line += ShowsRatio(total.HorizArea) ? FormatFixed(total.ObliqueArea / total.HorizArea, 0, 5)
                                        : std::string("----------");
    if (file.DatumMeasured) line += ", volume " + FormatFixed(total.Volume, 0, 4);
    line += ", " + Counted(t.LayerCount, "layer") + ", " + Counted(t.ColourCount, "colour");
    if (!file.Report.empty()) {
      line += ", report ";
      line += file.Report;
    }
    line += "\n";
    if (levels_) {
      line += "\n";
      for (std::size_t k = 0; k < t.Levels.Levels.size(); ++k) line += LevelTable(file, t, k);
    }
    return line;
  }
  // A failure is told on standard error alone.
  std::string Failed(const FailedFile&) const override { return {}; }

 private:
  static constexpr int FigureWidth = 15;
  static constexpr int CountWidth = 9;

  // "FILE, level H", the columns' names, and a row for the whole file and for each layer and
  // colour: the label in a column as wide as the longest, then the figures, each after a blank.
  static std::string LevelTable(const MeasuredFile& file, const Tallies& t, std::size_t k) {
    std::vector<std::pair<std::string, LevelTally>> rows;
    std::size_t label_width = 0;
    ForEachLevelRow(t, k,
                    [&](std::string_view kind, const std::string& key, const LevelTally& sums) {
                      std::string label(kind);
                      if (!key.empty()) label += " " + key;
                      label_width = std::max(label_width, label.size());
                      rows.emplace_back(std::move(label), sums);
                    });
    std::string table(file.File);
    table += ", level " + FormatFixed(t.Levels.Levels[k], 0, 4) + "\n";
    table += std::string(label_width, ' ');
    for (const char* name : {"cut", "fill", "net", "plan above", "plan below"}) {
      table += ' ' + Aligned(name, FigureWidth);
    }
    for (const char* name : {"faces", "crossing"}) table += ' ' + Aligned(name, CountWidth);
    table += "\n";
    for (const auto& [label, sums] : rows) {
      table += label + std::string(label_width - label.size(), ' ');
      for (const double figure :
           {sums.Cut, sums.Fill, sums.Cut - sums.Fill, sums.PlanAbove, sums.PlanBelow}) {
        table += ' ' + FormatFixed(figure, FigureWidth, 4);
      }
      table += ' ' + FormatInteger(sums.Faces, CountWidth);
      table += ' ' + FormatInteger(sums.Crossing, CountWidth) + "\n";
    }
    return table + "\n";
  }
  static std::string Aligned(std::string_view name, int width) {
    return std::string(static_cast<std::size_t>(width) - name.size(), ' ') + std::string(name);
  }

  bool levels_;
};

// A field quoted as RFC 4180 has it when it holds a comma, a quote or a line end.
std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string field = "\"";
  for (char c : text) {
    if (c == '"') field += '"';
    field += c;
  }
  return field + "\"";
}

// With levels, six columns more: the file's rows leave them empty, and after them come, level
// by level, rows of the same kinds and keys with the level and its figures there and only the
// faces among the other figures.
class CsvFormat final : public ResultFormat {
 public:
  explicit CsvFormat(bool levels) : levels_(levels) {}
  std::string Start() const override {
    return std::string("file,kind,key,faces,plan_area,true_area,ratio,volume") +
           (levels_ ? ",level,cut,fill,plan_above,plan_below,crossing\n" : "\n");
  }
  std::string Measured(const MeasuredFile& file, const Tallies& t) const override {
    const std::string name = CsvField(file.File);
    std::string rows;
    const auto row = [&](std::string_view kind, const std::string& key, const Sums& sums) {
      Row(rows, name, kind, key, sums, file.DatumMeasured);
    };
    row("total", "", TotalSums(t));
    for (std::int32_t slot = 1; slot <= t.LayerCount; ++slot) {
      row("layer", CsvField(t.Layers.Keys[slot].View()), SlotSums(t.Layers, slot));
    }
    for (std::int32_t slot = 1; slot <= t.ColourCount; ++slot) {
      row("colour", std::to_string(t.Colours.Keys[slot]), SlotSums(t.Colours, slot));
    }
    if (!levels_) return rows;
    for (std::size_t k = 0; k < t.Levels.Levels.size(); ++k) {
      const std::string level = ShortestText(t.Levels.Levels[k]);
      ForEachLevelRow(
          t, k, [&](std::string_view kind, const std::string& key, const LevelTally& sums) {
            rows += name + ',';
            rows += kind;
            rows += ',' + CsvField(key) + ',' + std::to_string(sums.Faces) + ",,,,," + level + ',' +
                    ShortestText(sums.Cut) + ',' + ShortestText(sums.Fill) + ',' +
                    ShortestText(sums.PlanAbove) + ',' + ShortestText(sums.PlanBelow) + ',' +
                    std::to_string(sums.Crossing) + '\n';
          });
    }
    return rows;
  }
  // A failure is told on standard error alone.
  std::string Failed(const FailedFile&) const override { return {}; }

 private:
  void Row(std::string& rows, const std::string& file, std::string_view kind,
           const std::string& key, const Sums& sums, bool volume) const {
    rows += file + ',';
    rows += kind;
    rows += ',' + key + ',' + std::to_string(sums.Faces) + ',' + ShortestText(sums.HorizArea) +
            ',' + ShortestText(sums.ObliqueArea) + ',';
    if (ShowsRatio(sums.HorizArea)) rows += ShortestText(sums.ObliqueArea / sums.HorizArea);
    rows += ',';
    if (volume) rows += ShortestText(sums.Volume);
    rows += levels_ ? ",,,,,,\n" : "\n";
  }

  bool levels_;
};

// The keys in the order written here.
using Json = nlohmann::ordered_json;

// With levels, the object ends in "levels"; without a datum, "datum", "lowest_corner" and every
// "volume" are null.
class JsonFormat final : public ResultFormat {
 public:
  explicit JsonFormat(bool levels) : levels_(levels) {}
  std::string Measured(const MeasuredFile& file, const Tallies& t) const override {
    const bool datum = file.DatumMeasured;
    Json object;
    object["file"] = std::string(file.File);
    object["report"] = file.Report.empty() ? Json(nullptr) : Json(std::string(file.Report));
    object["datum"] =
        datum ? Json{{"asked", file.Job.DatumAsked}, {"used", file.DatumUsed}} : Json(nullptr);
    object["lowest_corner"] =
        datum && file.Job.CornerBelowAsked ? Json(file.Job.LowestCorner) : Json(nullptr);
    object["passes"] = file.Job.Passes;
    object["total"] = Figures(TotalSums(t), datum);
    Json layers = Json::array();
    for (std::int32_t slot = 1; slot <= t.LayerCount; ++slot) {
      Json row = {{"name", std::string(t.Layers.Keys[slot].View())}};
      row.update(Figures(SlotSums(t.Layers, slot), datum));
      layers.push_back(std::move(row));
    }
    object["layers"] = std::move(layers);
    Json colours = Json::array();
    for (std::int32_t slot = 1; slot <= t.ColourCount; ++slot) {
      Json row = {{"colour", t.Colours.Keys[slot]}};
      row.update(Figures(SlotSums(t.Colours, slot), datum));
      colours.push_back(std::move(row));
    }
    object["colours"] = std::move(colours);
    if (levels_) object["levels"] = Levels(t);
    return Line(object);
  }
  std::string Failed(const FailedFile& file) const override {
    Json error = {{"number", file.Error}, {"meaning", std::string(ErrorMeaning(file.Error))}};
    if (file.Place.Is == InputPlace::Kind::Line) error["line"] = file.Place.Number;
    if (file.Place.Is == InputPlace::Kind::Offset) error["offset"] = file.Place.Number;
    Json object;
    object["file"] = std::string(file.File);
    object["error"] = std::move(error);
    return Line(object);
  }

 private:
  static Json Figures(const Sums& sums, bool volume) {
    return {{"faces", sums.Faces},
            {"plan_area", sums.HorizArea},
            {"true_area", sums.ObliqueArea},
            {"ratio",
             ShowsRatio(sums.HorizArea) ? Json(sums.ObliqueArea / sums.HorizArea) : Json(nullptr)},
            {"volume", volume ? Json(sums.Volume) : Json(nullptr)}};
  }
  static Json LevelFigures(const LevelTally& sums) {
    return {{"cut", sums.Cut},
            {"fill", sums.Fill},
            {"plan_above", sums.PlanAbove},
            {"plan_below", sums.PlanBelow},
            {"crossing", sums.Crossing},
            {"faces", sums.Faces}};
  }
  static Json Levels(const Tallies& t) {
    Json levels = Json::array();
    for (std::size_t k = 0; k < t.Levels.Levels.size(); ++k) {
      Json layers = Json::array();
      for (std::int32_t slot = 1; slot <= t.LayerCount; ++slot) {
        Json row = {{"name", std::string(t.Layers.Keys[slot].View())}};
        row.update(LevelFigures(t.Levels.Layer(slot, k)));
        layers.push_back(std::move(row));
      }
      Json colours = Json::array();
      for (std::int32_t slot = 1; slot <= t.ColourCount; ++slot) {
        Json row = {{"colour", t.Colours.Keys[slot]}};
        row.update(LevelFigures(t.Levels.Colour(slot, k)));
        colours.push_back(std::move(row));
      }
      levels.push_back({{"level", t.Levels.Levels[k]},
                        {"total", LevelFigures(t.Levels.Totals[k])},
                        {"layers", std::move(layers)},
                        {"colours", std::move(colours)}});
    }
    return levels;
  }
  // One line: a byte that is not part of valid UTF-8, in a file or a layer name, becomes U+FFFD.
  static std::string Line(const Json& object) {
    return object.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
  }

  bool levels_;
};

}  // namespace

std::string ShortestText(double value) {
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  return error == std::errc() ? std::string(text, end) : std::string();
}

std::unique_ptr<ResultFormat> MakeResultFormat(ResultFormatKind kind, bool levels) {
  switch (kind) {
    case ResultFormatKind::Csv:
      return std::make_unique<CsvFormat>(levels);
    case ResultFormatKind::Json:
      return std::make_unique<JsonFormat>(levels);
    case ResultFormatKind::Text:
      break;
  }
  return std::make_unique<TextFormat>(levels);
}

}  // namespace dunexa
