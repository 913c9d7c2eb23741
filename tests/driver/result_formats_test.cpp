// The command line's formats read back as a reader of each would read them: CSV fields quoted
// where they must be, JSON that parses with every figure in full and no ratio where the report
// prints dashes, names that are not UTF-8 made valid, and the text summary in the report's
// figures.
#include "driver/result_formats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "tallies/level_sums.h"
#include "tallies/tallies.h"
#include "tallies/tally_ordering.h"

namespace dunexa {
namespace {

// Two layers, one of them vertical faces only (no ratio), and one colour; sorted as the job
// leaves them.
std::unique_ptr<Tallies> SomeTallies(std::string_view odd_layer) {
  auto t = test::FreshTallies();
  const double third = 1.0 / 3.0;
  const struct {
    std::string_view layer;
    FaceMeasures measures;
  } faces[] = {{"GROUND", {third, 2 * third, 0.1}}, {odd_layer, {0.0, 12.0, 0.0}}};
  for (const auto& f : faces) {
    ++t->FaceCount;
    AddFaceToTallies(*t, f.measures, FindOrAddLayer(*t, f.layer), FindOrAddColour(*t, 7));
  }
  SortTallies(*t);
  return t;
}

MeasuredFile Measured() {
  MeasuredFile file{"site.dxf", "site.rep", {}, -4.0};
  file.Job.Passes = 2;
  file.Job.DatumAsked = 0.0;
  file.Job.CornerBelowAsked = true;
  file.Job.LowestCorner = -3.2;
  return file;
}

TEST(ResultFormats, CsvRowsInTheReportsOrderWithQuotedNamesAndFullFigures) {
  const auto t = SomeTallies("A,\"B\"");
  const auto csv = MakeResultFormat(ResultFormatKind::Csv);
  EXPECT_EQ(csv->Start(), "file,kind,key,faces,plan_area,true_area,ratio,volume\n");
  EXPECT_EQ(csv->Measured(Measured(), *t),
            "site.dxf,total,,2,0.3333333333333333,12.666666666666666,38,0.1\n"
            "site.dxf,layer,\"A,\"\"B\"\"\",1,0,12,,0\n"
            "site.dxf,layer,GROUND,1,0.3333333333333333,0.6666666666666666,2,0.1\n"
            "site.dxf,colour,7,2,0.3333333333333333,12.666666666666666,38,0.1\n");
  EXPECT_EQ(csv->Failed(FailedFile{"x.dxf", 106, {}}), "");
}

TEST(ResultFormats, JsonParsesWithEveryFigureInFullAndNoRatioUnderThePlanAreasLimit) {
  const auto t = SomeTallies("\xC4\xC4 bad \xFF");
  const auto json = MakeResultFormat(ResultFormatKind::Json);
  const std::string line = json->Measured(Measured(), *t);
  ASSERT_EQ(line.back(), '\n');
  ASSERT_EQ(line.find('\n'), line.size() - 1);  // one line
  const auto object = nlohmann::json::parse(line);
  EXPECT_EQ(object["file"], "site.dxf");
  EXPECT_EQ(object["report"], "site.rep");
  EXPECT_EQ(object["datum"]["asked"], 0.0);
  EXPECT_EQ(object["datum"]["used"], -4.0);
  EXPECT_EQ(object["lowest_corner"], -3.2);
  EXPECT_EQ(object["passes"], 2);
  EXPECT_EQ(object["total"]["faces"], 2);
  EXPECT_EQ(object["total"]["plan_area"].get<double>(), t->TotalHorizArea);
  EXPECT_EQ(object["total"]["true_area"].get<double>(), t->TotalObliqueArea);
  EXPECT_EQ(object["total"]["ratio"].get<double>(), t->TotalObliqueArea / t->TotalHorizArea);
  ASSERT_EQ(object["layers"].size(), 2u);
  // Each byte that is not part of valid UTF-8 is one U+FFFD; the name sorts after GROUND by its
  // bytes.
  EXPECT_EQ(object["layers"][0]["name"], "GROUND");
  EXPECT_EQ(object["layers"][1]["name"], "\xEF\xBF\xBD\xEF\xBF\xBD bad \xEF\xBF\xBD");
  EXPECT_TRUE(object["layers"][1]["ratio"].is_null());
  EXPECT_EQ(object["layers"][1]["true_area"], 12.0);
  EXPECT_EQ(object["colours"][0]["colour"], 7);
  EXPECT_EQ(object["colours"][0]["faces"], 2);
  // The keys in the order given.
  EXPECT_EQ(line.substr(0, 39), R"({"file":"site.dxf","report":"site.rep",)");

  MeasuredFile plain = Measured();
  plain.Job.CornerBelowAsked = false;
  plain.Report = "";
  const auto other = nlohmann::json::parse(json->Measured(plain, *t));
  EXPECT_TRUE(other["lowest_corner"].is_null());
  EXPECT_TRUE(other["report"].is_null());
}

TEST(ResultFormats, AJsonFailureNamesItsErrorAndItsPlace) {
  const auto json = MakeResultFormat(ResultFormatKind::Json);
  const struct {
    InputPlace place;
    const char* line;
  } cases[] = {
      {{InputPlace::Kind::Line, 16},
       R"({"file":"x.dxf","error":{"number":106,"meaning":"invalid numeric format","line":16}})"},
      {{InputPlace::Kind::Offset, 222},
       R"({"file":"x.dxf","error":{"number":106,"meaning":"invalid numeric format","offset":222}})"},
      {{}, R"({"file":"x.dxf","error":{"number":106,"meaning":"invalid numeric format"}})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json->Failed(FailedFile{"x.dxf", 106, c.place}), std::string(c.line) + "\n");
  }
}

TEST(ResultFormats, TheTextSummaryGivesTheReportsFigures) {
  const auto t = SomeTallies("WALL");
  const auto text = MakeResultFormat(ResultFormatKind::Text);
  EXPECT_EQ(text->Measured(Measured(), *t),
            "site.dxf: 2 faces, datum -4.0000, plan area 0.3333, true area 12.6667, ratio "
            "38.00000, volume 0.1000, 2 layers, 1 colour, report site.rep\n");
}

// Two faces against the levels 0.5 and 2, sorted as the job leaves them: a flat unit square at
// 1 on GROUND, and a planar unit square rising from 0 to 2 across y on a layer whose name needs
// quotes in CSV, both of colour 7. Against 0.5 the rising one has a quarter of its plan below,
// a cut of 0.5625 and a fill of 0.0625; against 2 both lie below it.
std::unique_ptr<Tallies> LevelTallies() {
  auto t = test::FreshTallies();
  const double levels[] = {0.5, 2.0};
  SetLevels(t->Levels, levels);
  const struct {
    std::string_view layer;
    FaceRecord face;
  } faces[] = {
      {"GROUND", test::Face({0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1})},
      {"A,\"B\"", test::Face({0, 0, 0}, {1, 0, 0}, {1, 1, 2}, {0, 1, 2})},
  };
  for (const auto& f : faces) {
    ++t->FaceCount;
    const std::int32_t layer = FindOrAddLayer(*t, f.layer);
    const std::int32_t colour = FindOrAddColour(*t, 7);
    const MeasuredFace measured = MeasureFace(f.face, 0.0);
    AddFaceToTallies(*t, measured.Measures, layer, colour);
    AddFaceToLevelSums(t->Levels, f.face, measured.Plan, layer, colour);
  }
  SortTallies(*t);
  return t;
}

// The fields of a CSV line as RFC 4180 reads them.
std::vector<std::string> CsvFields(std::string_view line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
      fields.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

std::vector<std::vector<std::string>> CsvRows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    rows.push_back(CsvFields(std::string_view(text).substr(start, end - start)));
  }
  EXPECT_EQ(start, text.size()) << "the last line has no LF";
  return rows;
}

double Number(const std::string& field) { return std::strtod(field.c_str(), nullptr); }

TEST(ResultFormats, CsvLevelRowsFollowTheFilesRowsInColumnsOfTheirOwn) {
  const auto t = LevelTallies();
  const auto csv = MakeResultFormat(ResultFormatKind::Csv, true);
  EXPECT_EQ(csv->Start(),
            "file,kind,key,faces,plan_area,true_area,ratio,volume,"
            "level,cut,fill,plan_above,plan_below,crossing\n");
  for (const bool datum : {true, false}) {
    SCOPED_TRACE(datum ? "with a datum" : "against levels alone");
    MeasuredFile file = Measured();
    file.DatumMeasured = datum;
    const auto rows = CsvRows(csv->Measured(file, *t));
    // The file's four rows, then four for each level: the whole file, the two layers in the
    // report's order, the colour.
    ASSERT_EQ(rows.size(), 4u + 2u * 4u);
    for (const auto& row : rows) ASSERT_EQ(row.size(), 14u);
    const char* keys[] = {"", "A,\"B\"", "GROUND", "7"};
    const char* kinds[] = {"total", "layer", "layer", "colour"};
    for (std::size_t r = 0; r < rows.size(); ++r) {
      SCOPED_TRACE(r);
      EXPECT_EQ(rows[r][0], "site.dxf");
      EXPECT_EQ(rows[r][1], kinds[r % 4]);
      EXPECT_EQ(rows[r][2], keys[r % 4]);
      EXPECT_EQ(rows[r][3], r % 4 == 0 || r % 4 == 3 ? "2" : "1");
    }
    // The file's rows: their figures, the volume only with a datum, no level.
    EXPECT_EQ(Number(rows[0][4]), t->TotalHorizArea);
    EXPECT_EQ(rows[0][7], datum ? ShortestText(t->TotalVolume) : "");
    for (std::size_t r = 0; r < 4; ++r) {
      for (std::size_t f = 8; f < 14; ++f) EXPECT_EQ(rows[r][f], "") << r << " " << f;
    }
    // A level's rows: the level and its figures, no other figure but the faces.
    for (std::size_t k = 0; k < 2; ++k) {
      const std::vector<std::string>& total = rows[4 + 4 * k];
      for (std::size_t f = 4; f < 8; ++f) EXPECT_EQ(total[f], "") << f;
      EXPECT_EQ(Number(total[8]), t->Levels.Levels[k]);
      EXPECT_EQ(Number(total[9]), t->Levels.Totals[k].Cut);
      EXPECT_EQ(Number(total[10]), t->Levels.Totals[k].Fill);
      EXPECT_EQ(Number(total[11]), t->Levels.Totals[k].PlanAbove);
      EXPECT_EQ(Number(total[12]), t->Levels.Totals[k].PlanBelow);
      EXPECT_EQ(total[13], k == 0 ? "1" : "0");
    }
    const std::vector<std::string>& rising = rows[5];  // the rising square's layer at 0.5
    EXPECT_NEAR(Number(rising[9]), 0.5625, 1e-15);
    EXPECT_NEAR(Number(rising[10]), 0.0625, 1e-15);
    EXPECT_NEAR(Number(rising[11]), 0.75, 1e-15);
    EXPECT_NEAR(Number(rising[12]), 0.25, 1e-15);
    EXPECT_NEAR(Number(rows[4 + 4 + 2][10]), 1.0, 1e-15);  // GROUND's fill against 2
  }
  // Without levels the rows stay as they were.
  EXPECT_EQ(MakeResultFormat(ResultFormatKind::Csv)->Measured(Measured(), *t).find(",,,,,,"),
            std::string::npos);
}

TEST(ResultFormats, JsonLevelsEndTheObjectWithEveryFigureInFull) {
  const auto t = LevelTallies();
  const auto json = MakeResultFormat(ResultFormatKind::Json, true);
  const std::string line = json->Measured(Measured(), *t);
  ASSERT_EQ(line.find('\n'), line.size() - 1);
  const auto object = nlohmann::ordered_json::parse(line);
  EXPECT_EQ(object.back(), object["levels"]);
  ASSERT_EQ(object["levels"].size(), 2u);
  for (std::size_t k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    const auto& level = object["levels"][k];
    std::vector<std::string> keys;
    for (const auto& item : level.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"level", "total", "layers", "colours"}));
    EXPECT_EQ(level["level"].get<double>(), t->Levels.Levels[k]);
    keys.clear();
    for (const auto& item : level["total"].items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"cut", "fill", "plan_above", "plan_below", "crossing",
                                              "faces"}));
    const LevelTally& total = t->Levels.Totals[k];
    EXPECT_EQ(level["total"]["cut"].get<double>(), total.Cut);
    EXPECT_EQ(level["total"]["fill"].get<double>(), total.Fill);
    EXPECT_EQ(level["total"]["plan_above"].get<double>(), total.PlanAbove);
    EXPECT_EQ(level["total"]["plan_below"].get<double>(), total.PlanBelow);
    EXPECT_EQ(level["total"]["faces"], 2);
    ASSERT_EQ(level["layers"].size(), 2u);
    EXPECT_EQ(level["layers"][0]["name"], "A,\"B\"");
    EXPECT_EQ(level["layers"][1]["name"], "GROUND");
    EXPECT_EQ(level["layers"][0]["cut"].get<double>(), t->Levels.Layer(1, k).Cut);
    EXPECT_EQ(level["layers"][1]["fill"].get<double>(), t->Levels.Layer(2, k).Fill);
    ASSERT_EQ(level["colours"].size(), 1u);
    EXPECT_EQ(level["colours"][0]["colour"], 7);
    EXPECT_EQ(level["colours"][0]["plan_below"].get<double>(), t->Levels.Colour(1, k).PlanBelow);
  }
  EXPECT_EQ(object["levels"][0]["layers"][0]["crossing"], 1);
  EXPECT_EQ(object["levels"][1]["colours"][0]["crossing"], 0);

  // Against levels alone: no datum, no lowest corner, no volume anywhere.
  MeasuredFile alone = Measured();
  alone.DatumMeasured = false;
  alone.Report = "";
  const auto without = nlohmann::json::parse(json->Measured(alone, *t));
  EXPECT_TRUE(without["datum"].is_null());
  EXPECT_TRUE(without["lowest_corner"].is_null());
  EXPECT_TRUE(without["total"]["volume"].is_null());
  EXPECT_EQ(without["total"]["plan_area"].get<double>(), t->TotalHorizArea);
  EXPECT_TRUE(without["layers"][1]["volume"].is_null());
  EXPECT_TRUE(without["colours"][0]["volume"].is_null());
  EXPECT_EQ(without["levels"], object["levels"]);
  // Without levels there is no such key.
  EXPECT_FALSE(
      nlohmann::json::parse(MakeResultFormat(ResultFormatKind::Json)->Measured(Measured(), *t))
          .contains("levels"));
}

TEST(ResultFormats, TheTextGivesATableForEachLevel) {
  const auto t = LevelTallies();
  const auto text = MakeResultFormat(ResultFormatKind::Text, true);
  MeasuredFile alone = Measured();
  alone.DatumMeasured = false;
  alone.Report = "";
  EXPECT_EQ(
      text->Measured(alone, *t),
      "site.dxf: 2 faces, plan area 2.0000, true area 3.2361, ratio 1.61803, 2 layers, 1 colour\n"
      "\n"
      "site.dxf, level 0.5000\n"
      "                         cut            fill             net      plan above      plan "
      "below     faces  crossing\n"
      "total                 1.0625          0.0625          1.0000          1.7500          "
      "0.2500         2         1\n"
      "layer A,\"B\"           0.5625          0.0625          0.5000          0.7500          "
      "0.2500         1         1\n"
      "layer GROUND          0.5000          0.0000          0.5000          1.0000          "
      "0.0000         1         0\n"
      "colour 7              1.0625          0.0625          1.0000          1.7500          "
      "0.2500         2         1\n"
      "\n"
      "site.dxf, level 2.0000\n"
      "                         cut            fill             net      plan above      plan "
      "below     faces  crossing\n"
      "total                 0.0000          2.0000         -2.0000          0.0000          "
      "2.0000         2         0\n"
      "layer A,\"B\"           0.0000          1.0000         -1.0000          0.0000          "
      "1.0000         1         0\n"
      "layer GROUND          0.0000          1.0000         -1.0000          0.0000          "
      "1.0000         1         0\n"
      "colour 7              0.0000          2.0000         -2.0000          0.0000          "
      "2.0000         2         0\n"
      "\n");
  // With a datum, the summary keeps the datum and the volume.
  const std::string with_datum = text->Measured(Measured(), *t);
  EXPECT_EQ(with_datum.substr(0, with_datum.find('\n')),
            "site.dxf: 2 faces, datum -4.0000, plan area 2.0000, true area 3.2361, ratio 1.61803, "
            "volume 2.0000, 2 layers, 1 colour, report site.rep");
}

TEST(ResultFormats, TheShortestTextReadsBackAsTheSameDouble) {
  for (double value : {0.0, 130.0, 151.98420053687218, 1e30, -4.0, 1.0 / 3.0, 5e-324}) {
    const std::string text = ShortestText(value);
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
  }
  EXPECT_EQ(ShortestText(130.0), "130");
  EXPECT_EQ(ShortestText(0.1), "0.1");
}

}  // namespace
}  // namespace dunexa
