// The report: its exact bytes for small tallies (widened fields, a negative datum, the missing
// ratio, a long layer name), which sections appear, the sample site with five faces, which
// figures count as printable, failures of the file reaching the caller, and nothing left of a
// report cut short.
#include "tallies/report_file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "driver/run_state.h"
#include "dxf/face_record.h"
#include "geometry/face_measures.h"
#include "platform/number_conversion.h"
#include "platform/program_end.h"
#include "platform/text_file.h"
#include "support/test_support.h"
#include "tallies/tallies.h"
#include "tallies/tally_ordering.h"

namespace dunexa {
namespace {

using test::FreshTallies;

// Lines 1 and 2 are the title and contact lines; the fixed text starts at line 3.
constexpr std::string_view TitleAndContact =
    "DUNEXA 1.0 - volume and area of a terrain model from 3DFACEs\r\n"
    "See the README of DUNEXA for help and contact\r\n";

// The report's bytes for an input field filled as the program fills it.
std::string ReportOf(std::string_view input_name, double datum, const Tallies& tallies) {
  return ReportText(ReportHeader{FileNameField(std::string(input_name)), datum}, tallies);
}

TEST(ReportFile, SmallTalliesGiveTheseExactBytes) {
  test::ScratchDir dir;
  const std::string input_name = FileNameField("tiny.dxf");
  auto t = FreshTallies();
  t->FaceCount = 12345678901;       // wider than its 7 characters, and than 32 bits
  t->TotalVolume = 12345678901.25;  // eleven digits before the point: widens to 16
  t->TotalHorizArea = 2.00001;
  t->TotalObliqueArea = -0.00001;  // rounds to zero and keeps its minus sign
  const std::int32_t b = FindOrAddLayer(*t, "B");
  const std::int32_t a = FindOrAddLayer(*t, "A long name of a layer");
  t->Layers.HorizArea[b] = 0.0000099;  // below the smallest ratio base: no ratio
  t->Layers.ObliqueArea[b] = 4.0;
  t->Layers.Volume[b] = 0.0;
  t->Layers.Faces[b] = 4294967296;  // wider than its 5 characters, and than 32 bits
  t->Layers.HorizArea[a] = 2.0;
  t->Layers.ObliqueArea[a] = 3.0;
  t->Layers.Volume[a] = 1.5;
  t->Layers.Faces[a] = 2;
  const std::int32_t big = FindOrAddColour(*t, 1000);
  const std::int32_t minus = FindOrAddColour(*t, -5);
  t->Colours.HorizArea[big] = 0.00001;  // exactly the base: the ratio is shown
  t->Colours.ObliqueArea[big] = 0.00002;
  t->Colours.Faces[big] = 1;
  t->Colours.HorizArea[minus] = 2.0;
  t->Colours.ObliqueArea[minus] = 2.0;
  t->Colours.Volume[minus] = -0.00001;
  t->Colours.Faces[minus] = 3;

  const std::string expected =
      std::string(TitleAndContact) +
      "\r\n"
      "Computing VOLUME & AREA of DTM from 3DFACE in DXF files\r\n"
      "\r\n"
      "Input file name: tiny.dxf            \r\n"
      "\r\n"
      "Total number of 3DFACE counted: 12345678901\r\n"
      "Minimum Z computing volume          -12.5000\r\n"
      "Total VOLUME:                12345678901.2500\r\n"
      "Total HORIZONTAL AREA:                2.0000\r\n"
      "Total OBLIQUE AREA:                  -0.0000\r\n"
      "\r\n"
      "Total number of layers found:         2\r\n"
      "Total number of colors found:         2\r\n"
      "\r\n"
      "Areas and Volumes subdivided for LAYER\r\n"
      "LAYER       HORIZ. AREA     OBLIQUE AREA    OBL./HOR.       VOLUME      FACES\r\n"
      // The slots in the order they stand (the driver orders them before the report), each
      // name whole, the columns after it shifting with it.
      "B                0.0000           4.0000  ----------           0.0000  4294967296\r\n"
      "A long name of a layer                2.0000           3.0000     1.50000           "
      "1.5000      2\r\n"
      "\r\n"
      "Areas and Volumes subdivided for COLOR\r\n"
      "COLOR       HORIZ. AREA     OBLIQUE AREA    OBL./HOR.       VOLUME      FACES\r\n"
      "1000              0.0000           0.0000     2.00000           0.0000      1\r\n"
      " -5              2.0000           2.0000     1.00000          -0.0000      3\r\n"
      "\r\n";
  EXPECT_EQ(ReportOf("tiny.dxf", -12.5, *t), expected);

  // The file holds the same bytes, written through a tiny buffer: the report crosses many writes.
  TextFile file(7);
  WriteReport(file, "tiny.rep", ReportHeader{input_name, -12.5}, *t);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(test::ReadFile("tiny.rep"), expected);
}

TEST(ReportFile, SectionsAppearOnlyForTwoOrMoreSlots) {
  struct Case {
    int layers, colours;
    bool layer_section, colour_section;
  };
  const Case cases[] = {
      {0, 0, false, false}, {1, 1, false, false}, {2, 1, true, false},
      {1, 2, false, true},  {2, 0, true, false},  {3, 2, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.layers << " layers, " << c.colours << " colours");
    auto t = FreshTallies();
    for (int n = 0; n < c.layers; ++n) FindOrAddLayer(*t, std::string(1, char('P' - n)));
    for (int n = 0; n < c.colours; ++n) FindOrAddColour(*t, 9 - n);
    const std::string report = ReportOf("x.dxf", 0.0, *t);

    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = report.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
      lines.push_back(report.substr(start, end - start));
    }
    ASSERT_EQ(start, report.size()) << "the report ends with a line end";
    std::size_t expected_lines = 16;
    if (c.layer_section) expected_lines += 3 + static_cast<std::size_t>(c.layers);
    if (c.colour_section) expected_lines += 3 + static_cast<std::size_t>(c.colours);
    ASSERT_EQ(lines.size(), expected_lines);
    EXPECT_EQ(lines[13], "Total number of layers found:   " + FormatInteger(c.layers, 7));
    EXPECT_EQ(lines[14], "Total number of colors found:   " + FormatInteger(c.colours, 7));
    std::size_t at = 16;
    if (c.layer_section) {
      EXPECT_EQ(lines[at], "Areas and Volumes subdivided for LAYER");
      // The rows come in the order of the slots: the report leaves the ordering to the driver.
      EXPECT_EQ(lines[at + 2].substr(0, 1), "P");
      EXPECT_EQ(lines[at + 2 + static_cast<std::size_t>(c.layers)], "");
      at += 3 + static_cast<std::size_t>(c.layers);
    }
    if (c.colour_section) {
      EXPECT_EQ(lines[at], "Areas and Volumes subdivided for COLOR");
      EXPECT_EQ(lines[at + 2].substr(0, 3), FormatInteger(9, 3));
      EXPECT_EQ(lines.back(), "");
    }
  }
}

// Tallies with two layers and two colours of ordinary sums.
std::unique_ptr<Tallies> TwoLayersAndTwoColours() {
  auto t = FreshTallies();
  for (const char* name : {"A", "B"}) {
    AddFaceToTallies(*t, {2.0, 3.0, 4.0}, FindOrAddLayer(*t, name), 0);
  }
  for (std::int32_t colour : {1, 2}) {
    AddFaceToTallies(*t, {2.0, 3.0, 4.0}, 0, FindOrAddColour(*t, colour));
  }
  return t;
}

TEST(ReportFile, OnlyFiguresThatAreNumbersMayBePrinted) {
  constexpr double Inf = std::numeric_limits<double>::infinity();
  constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    void (*spoil)(Tallies&);
    bool finite;
  };
  // Tallies with two layers and two colours of ordinary sums, each spoilt in one figure.
  const Case cases[] = {
      {"ordinary sums", [](Tallies&) {}, true},
      {"total volume infinite", [](Tallies& t) { t.TotalVolume = Inf; }, false},
      {"total plan area not a number", [](Tallies& t) { t.TotalHorizArea = NaN; }, false},
      {"total true area below every real", [](Tallies& t) { t.TotalObliqueArea = -Inf; }, false},
      {"a layer's true area infinite", [](Tallies& t) { t.Layers.ObliqueArea[2] = Inf; }, false},
      {"a layer's plan area not a number", [](Tallies& t) { t.Layers.HorizArea[1] = NaN; }, false},
      {"a colour's volume not a number", [](Tallies& t) { t.Colours.Volume[2] = NaN; }, false},
      {"a colour's volume infinite", [](Tallies& t) { t.Colours.Volume[1] = -Inf; }, false},
      // A value past the slots in use is no row of the report.
      {"a value beyond the slots in use", [](Tallies& t) { t.Layers.Volume.push_back(+Inf); },
       true},
      // The ratio of a small plan area to a huge true area does not fit a real.
      {"a ratio that overflows",
       [](Tallies& t) {
         t.Layers.HorizArea[1] = 0.00001;
         t.Layers.ObliqueArea[1] = 1e305;
       },
       false},
      // Below the smallest base no ratio is shown, so a huge true area prints as a number.
      {"a ratio that is not shown",
       [](Tallies& t) {
         t.Colours.HorizArea[1] = 0.000001;
         t.Colours.ObliqueArea[1] = 1e305;
       },
       true},
      {"the largest real", [](Tallies& t) { t.TotalVolume = std::numeric_limits<double>::max(); },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto t = TwoLayersAndTwoColours();
    c.spoil(*t);
    EXPECT_EQ(ReportFiguresAreFinite(*t), c.finite);
    if (c.finite) {
      const std::string report = ReportOf("x.dxf", 0.0, *t);
      EXPECT_EQ(report.find("nan"), std::string::npos);
      EXPECT_EQ(report.find("inf"), std::string::npos);
    }
  }
}

TEST(ReportFile, TheFiguresAFaceTouchedAreCheckedAsItIsAdded) {
  constexpr double Inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    void (*spoil)(Tallies&);
    std::int32_t layer_slot, colour_slot;  // the slots of the face just added
    bool finite;
  };
  // Two layers and two colours of ordinary sums, one figure spoilt, and the face's slots.
  const Case cases[] = {
      {"ordinary sums", [](Tallies&) {}, 1, 1, true},
      {"the total volume, whatever the slots", [](Tallies& t) { t.TotalVolume = -Inf; }, 0, 0,
       false},
      {"the face's layer", [](Tallies& t) { t.Layers.Volume[2] = Inf; }, 2, 0, false},
      // Another slot's sums are checked when a face is added to that slot.
      {"another layer than the face's", [](Tallies& t) { t.Layers.Volume[2] = Inf; }, 1, 2, true},
      {"the face's colour", [](Tallies& t) { t.Colours.HorizArea[1] = Inf; }, 0, 1, false},
      {"the ratio of the face's colour",
       [](Tallies& t) {
         t.Colours.HorizArea[2] = 0.00001;
         t.Colours.ObliqueArea[2] = 1e305;
       },
       1, 2, false},
      {"a ratio that is not shown",
       [](Tallies& t) {
         t.Layers.HorizArea[1] = 0.000001;
         t.Layers.ObliqueArea[1] = 1e305;
       },
       1, 1, true},
      {"slots outside those in use are none", [](Tallies& t) { t.Layers.Volume[2] = Inf; }, 3, -1,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto t = TwoLayersAndTwoColours();
    c.spoil(*t);
    EXPECT_EQ(FaceFiguresAreFinite(*t, c.layer_slot, c.colour_slot), c.finite);
  }
}

TEST(ReportFile, ReplacesAnEarlierReport) {
  test::ScratchDir dir;
  test::WriteFile("x.rep", std::string(5000, 'x'));
  auto t = FreshTallies();
  TextFile file;
  WriteReport(file, "x.rep", ReportHeader{FileNameField("x.dxf"), 0.0}, *t);
  const std::string report = test::ReadFile("x.rep");
  EXPECT_EQ(report.substr(0, TitleAndContact.size()), TitleAndContact);
  EXPECT_EQ(report.find('x' + std::string(4, 'x')), std::string::npos);
}

TEST(ReportFile, FailuresOfTheFileEndTheRun) {
  test::ScratchDir dir;
  auto t = FreshTallies();
  const std::string input_name = FileNameField("x.dxf");
  const ReportHeader header{input_name, 0.0};
  TextFile file;
  // A device where the report should be is refused, never replaced by a file.
  const std::pair<const char*, int> cases[] = {{"no/such/x.rep", ErrorCode::PathNotFound},
                                               {"/dev/full", ErrorCode::FileAccessDenied}};
  for (auto [path, code] : cases) {
    try {
      WriteReport(file, path, header, *t);
      ADD_FAILURE() << path << ": no failure";
    } catch (const RunError& error) {
      EXPECT_EQ(error.Code(), code) << path;
    }
    EXPECT_FALSE(file.IsOpen()) << path;
  }
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
}

// A report stopped part-way by the size limit: the folder is left as it was, an earlier report
// and the file a link points to included.
TEST(ReportFile, AReportCutShortLeavesNothingOfItself) {
  struct Case {
    const char* name;
    std::size_t block;
    void (*before)();  // what holds the report's name before the run
  };
  const Case cases[] = {
      {"stopped while writing", 7, [] {}},
      {"stopped at the close", TextFile::DefaultBlockSize, [] {}},
      {"an earlier report", 7, [] { test::WriteFile("x.rep", "earlier report\r\n"); }},
      {"name a link to a file", 7, [] { std::filesystem::create_symlink("kept.rep", "x.rep"); }},
  };
  for (const auto& c : cases) {
    test::ScratchDir dir;
    test::WriteFile("kept.rep", "kept");
    c.before();
    const std::vector<std::string> names = test::FolderNames();
    const auto kind = std::filesystem::symlink_status("x.rep").type();
    const bool had_report = kind == std::filesystem::file_type::regular;
    const std::string earlier = had_report ? test::ReadFile("x.rep") : "";
    TextFile file(c.block);
    auto t = FreshTallies();
    int code = 0;
    {
      test::FileSizeLimit limit(100);
      try {
        WriteReport(file, "x.rep", ReportHeader{FileNameField("x.dxf"), 0.0}, *t);
      } catch (const RunError& error) {
        code = error.Code();
      }
    }
    EXPECT_EQ(code, ErrorCode::DiskWriteError) << c.name;
    EXPECT_FALSE(file.IsOpen()) << c.name;
    EXPECT_EQ(test::FolderNames(), names) << c.name;
    EXPECT_EQ(std::filesystem::symlink_status("x.rep").type(), kind) << c.name;
    EXPECT_EQ(test::ReadFile("kept.rep"), "kept") << c.name;
    if (had_report) {
      EXPECT_EQ(test::ReadFile("x.rep"), earlier) << c.name;
    }
  }
}

// The sample site: five faces over a datum of 100, in the order of the file, with the text of
// their coordinates as the DXF fixture holds it.
struct SampleFace {
  const char* layer;
  const char* colour;  // nullptr: the face gives no colour
  const char* corner[4][3];
};

const SampleFace SampleFaces[] = {
    // A plane rising 3.99998 over 4 across a width of 5: plan 20, mean height 2, and a true
    // area of 28.28420 (a slope of exactly 45 degrees would give 28.28427).
    {"ROCK",
     "7",
     {{"0", "0", "100.00001"},
      {"4", "0", "103.99999"},
      {"4", "5", "103.99999"},
      {"0", "5", "100.00001"}}},
    // Flat, 10 by 9.32, five above the datum.
    {"GROUND",
     "3",
     {{"10", "0", "105"}, {"20", "0", "105"}, {"20", "9.32", "105"}, {"10", "9.32", "105"}}},
    // Rising 3 over 4 across a width of 1.7: plan 6.8, true area 8.5, mean height 8.75.
    {"GROUND",
     "3",
     {{"30", "0", "107.25"},
      {"34", "0", "110.25"},
      {"34", "1.7", "110.25"},
      {"30", "1.7", "107.25"}}},
    // Upright, 3 wide and 4 high: no plan area, no volume.
    {"WALL", "1", {{"40", "0", "100"}, {"43", "0", "100"}, {"43", "0", "104"}, {"40", "0", "104"}}},
    // Flat, 2 by 5, 3.5 above the datum, colour by layer.
    {"GROUND",
     nullptr,
     {{"50", "0", "103.5"}, {"52", "0", "103.5"}, {"52", "5", "103.5"}, {"50", "5", "103.5"}}},
};

double Number(const char* text) {
  double value = 0.0;
  EXPECT_TRUE(ParseReal(text, true, value)) << text;
  return value;
}

TEST(ReportFile, SampleSiteGivesTheSampleReport) {
  const double datum = 100.0;
  auto t = FreshTallies();
  // Each face as the driver's pass takes it: counted, given its slots, measured and added.
  for (const SampleFace& s : SampleFaces) {
    FaceRecord face;
    Vertex* corners[4] = {&face.P1, &face.P2, &face.P3, &face.P4};
    for (int k = 0; k < 4; ++k) {
      *corners[k] = {Number(s.corner[k][0]), Number(s.corner[k][1]), Number(s.corner[k][2])};
    }
    t->FaceCount += 1;
    const std::int32_t layer = FindOrAddLayer(*t, s.layer);
    const std::int32_t colour =
        s.colour == nullptr ? 0 : FindOrAddColour(*t, static_cast<std::int32_t>(Number(s.colour)));
    const MeasuredFace measured = MeasureFace(face, datum);
    EXPECT_FALSE(measured.Lowest.Found);
    AddFaceToTallies(*t, measured.Measures, layer, colour);
  }
  SortTallies(*t);
  EXPECT_TRUE(ReportFiguresAreFinite(*t));

  const std::string sample =
      "\r\n"
      "Computing VOLUME & AREA of DTM from 3DFACE in DXF files\r\n"
      "\r\n"
      "Input file name: site.dxf            \r\n"
      "\r\n"
      "Total number of 3DFACE counted:       5\r\n"
      "Minimum Z computing volume          100.0000\r\n"
      "Total VOLUME:                       600.5000\r\n"
      "Total HORIZONTAL AREA:              130.0000\r\n"
      "Total OBLIQUE AREA:                 151.9842\r\n"
      "\r\n"
      "Total number of layers found:         3\r\n"
      "Total number of colors found:         3\r\n"
      "\r\n"
      "Areas and Volumes subdivided for LAYER\r\n"
      "LAYER       HORIZ. AREA     OBLIQUE AREA    OBL./HOR.       VOLUME      FACES\r\n"
      "GROUND              110.0000         111.7000     1.01545         560.5000      3\r\n"
      "ROCK               20.0000          28.2842     1.41421          40.0000      1\r\n"
      "WALL                0.0000          12.0000  ----------           0.0000      1\r\n"
      "\r\n"
      "Areas and Volumes subdivided for COLOR\r\n"
      "COLOR       HORIZ. AREA     OBLIQUE AREA    OBL./HOR.       VOLUME      FACES\r\n"
      "  1              0.0000          12.0000  ----------           0.0000      1\r\n"
      "  3            100.0000         101.7000     1.01700         525.5000      2\r\n"
      "  7             20.0000          28.2842     1.41421          40.0000      1\r\n"
      "\r\n";
  const std::string report = ReportOf("site.dxf", datum, *t);
  EXPECT_EQ(report, std::string(TitleAndContact) + sample);
  // The expected report that the whole-program tests compare against.
  EXPECT_EQ(report, test::ReadFile(test::Fixture("site.rep")));
}

// The DXF text of the sample site in the common form, as the fixture holds it.
std::string SampleDxf() {
  std::string dxf;
  auto line = [&dxf](std::string_view text) {
    dxf += text;
    dxf += "\r\n";
  };
  const char* codes[4][3] = {
      {" 10", " 20", " 30"}, {" 11", " 21", " 31"}, {" 12", " 22", " 32"}, {" 13", " 23", " 33"}};
  for (const SampleFace& s : SampleFaces) {
    line("  0");
    line("3DFACE");
    line("  8");
    line(s.layer);
    if (s.colour != nullptr) {
      line(" 62");
      line(s.colour);
    }
    for (int k = 0; k < 4; ++k) {
      for (int axis = 0; axis < 3; ++axis) {
        line(codes[k][axis]);
        line(s.corner[k][axis]);
      }
    }
  }
  line("  0");
  line("EOF");
  return dxf;
}

TEST(ReportFile, SampleSiteFixtureHoldsTheSampleFaces) {
  EXPECT_EQ(test::ReadFile(test::Fixture("site.dxf")), SampleDxf());
}

}  // namespace
}  // namespace dunexa
