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

#include "support/test_support.h"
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
