// The command line's formats. Text gives the report's figures as the report prints them; CSV
// and JSON give every figure in full, the shortest text that reads back as the same double, and
// no ratio where the report prints dashes.
#include "driver/result_formats.h"

#include <charconv>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "platform/number_conversion.h"
#include "platform/program_end.h"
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

// A count and its noun, which takes an s unless the count is one.
std::string Counted(std::int64_t count, std::string_view noun) {
  std::string text = std::to_string(count) + " ";
  text += noun;
  if (count != 1) text += 's';
  return text;
}

// The report's figures, one line a file.
class TextFormat final : public ResultFormat {
 public:
  std::string Measured(const MeasuredFile& file, const Tallies& t) const override {
    const Sums total = TotalSums(t);
    std::string line(file.File);
    line += ": " + Counted(total.Faces, "face") + ", datum " + FormatFixed(file.DatumUsed, 0, 4);
    line += ", plan area " + FormatFixed(total.HorizArea, 0, 4);
    line += ", true area " + FormatFixed(total.ObliqueArea, 0, 4);
    line += ", ratio ";
    line += ShowsRatio(total.HorizArea) ? FormatFixed(total.ObliqueArea / total.HorizArea, 0, 5)
                                        : std::string("----------");
    line += ", volume " + FormatFixed(total.Volume, 0, 4);
    line += ", " + Counted(t.LayerCount, "layer") + ", " + Counted(t.ColourCount, "colour");
    if (!file.Report.empty()) {
      line += ", report ";
      line += file.Report;
    }
    return line + "\n";
  }
  // A failure is told on standard error alone.
  std::string Failed(const FailedFile&) const override { return {}; }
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

class CsvFormat final : public ResultFormat {
 public:
  std::string Start() const override {
    return "file,kind,key,faces,plan_area,true_area,ratio,volume\n";
  }
  std::string Measured(const MeasuredFile& file, const Tallies& t) const override {
    const std::string name = CsvField(file.File);
    std::string rows;
    Row(rows, name, "total", "", TotalSums(t));
    for (std::int32_t slot = 1; slot <= t.LayerCount; ++slot) {
      Row(rows, name, "layer", CsvField(t.Layers.Keys[slot].View()), SlotSums(t.Layers, slot));
    }
    for (std::int32_t slot = 1; slot <= t.ColourCount; ++slot) {
      Row(rows, name, "colour", std::to_string(t.Colours.Keys[slot]), SlotSums(t.Colours, slot));
    }
    return rows;
  }
  // A failure is told on standard error alone.
  std::string Failed(const FailedFile&) const override { return {}; }

 private:
  static void Row(std::string& rows, const std::string& file, std::string_view kind,
                  const std::string& key, const Sums& sums) {
    rows += file + ',';
    rows += kind;
    rows += ',' + key + ',' + std::to_string(sums.Faces) + ',' + ShortestText(sums.HorizArea) +
            ',' + ShortestText(sums.ObliqueArea) + ',';
    if (ShowsRatio(sums.HorizArea)) rows += ShortestText(sums.ObliqueArea / sums.HorizArea);
    rows += ',' + ShortestText(sums.Volume) + '\n';
  }
};

// The keys in the order written here.
using Json = nlohmann::ordered_json;

class JsonFormat final : public ResultFormat {
 public:
  std::string Measured(const MeasuredFile& file, const Tallies& t) const override {
    Json object;
    object["file"] = std::string(file.File);
    object["report"] = file.Report.empty() ? Json(nullptr) : Json(std::string(file.Report));
    object["datum"] = {{"asked", file.Job.DatumAsked}, {"used", file.DatumUsed}};
    object["lowest_corner"] =
        file.Job.CornerBelowAsked ? Json(file.Job.LowestCorner) : Json(nullptr);
    object["passes"] = file.Job.Passes;
    object["total"] = Figures(TotalSums(t));
    Json layers = Json::array();
    for (std::int32_t slot = 1; slot <= t.LayerCount; ++slot) {
      Json row = {{"name", std::string(t.Layers.Keys[slot].View())}};
      row.update(Figures(SlotSums(t.Layers, slot)));
      layers.push_back(std::move(row));
    }
    object["layers"] = std::move(layers);
    Json colours = Json::array();
    for (std::int32_t slot = 1; slot <= t.ColourCount; ++slot) {
      Json row = {{"colour", t.Colours.Keys[slot]}};
      row.update(Figures(SlotSums(t.Colours, slot)));
      colours.push_back(std::move(row));
    }
    object["colours"] = std::move(colours);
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
  static Json Figures(const Sums& sums) {
    return {{"faces", sums.Faces},
            {"plan_area", sums.HorizArea},
            {"true_area", sums.ObliqueArea},
            {"ratio", ShowsRatio(sums.HorizArea) ? Json(sums.ObliqueArea / sums.HorizArea)
                                                 : Json(nullptr)},
            {"volume", sums.Volume}};
  }
  // One line: a byte that is not part of valid UTF-8, in a file or a layer name, becomes U+FFFD.
  static std::string Line(const Json& object) {
    return object.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
  }
};

}  // namespace

std::string ShortestText(double value) {
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  return error == std::errc() ? std::string(text, end) : std::string();
}

std::unique_ptr<ResultFormat> MakeResultFormat(ResultFormatKind kind) {
  switch (kind) {
    case ResultFormatKind::Csv:
      return std::make_unique<CsvFormat>();
    case ResultFormatKind::Json:
      return std::make_unique<JsonFormat>();
    case ResultFormatKind::Text:
      break;
  }
  return std::make_unique<TextFormat>();
}

}  // namespace dunexa
