// Whole passes and reports at many block sizes. A fast reader's risk is the block boundary: a
// line end, a CR LF pair, a Ctrl-Z or a number split across two blocks. The face count, every
// tally and every byte of the report must be the same at any block size.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "bench/dtm_generator.h"
#include "driver/program_driver.h"
#include "driver/run_state.h"
#include "platform/text_file.h"
#include "support/test_support.h"
#include "tallies/tallies.h"

namespace dunexa {
namespace {

constexpr std::size_t BlockSizes[] = {1, 2, 3, 7, 64, 4093, TextFile::DefaultBlockSize};

struct Result {
  int passes = 0;
  double datum = 0.0;
  std::string report;
  Tallies tallies;
};

// The dialogue's job: the file named as the program names it, a pass, and while a corner lies
// below the datum the proposal taken with Enter and a new pass, then the report.
void RunJob(const std::string& base, double datum, std::size_t block, Result& result) {
  test::MemoryConsole c;
  RunState run{block};
  ASSERT_TRUE(SetInputFile(run, base));
  run.Datum = datum;
  c.keys.Type("\r\r\r\r\r");
  result.passes = RunDialogueJob(c.console, run, result.tallies).Passes;
  result.datum = run.Datum;
  result.report = test::ReadFile(run.ReportPath);
}

// The same sums bit for bit.
bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// The same keys, and the same sums bit for bit.
template <typename Key, int Capacity>
void ExpectSameTable(const TallyTable<Key, Capacity>& a, const TallyTable<Key, Capacity>& b) {
  EXPECT_TRUE(a.Keys == b.Keys);
  EXPECT_TRUE(SameBits(a.HorizArea, b.HorizArea));
  EXPECT_TRUE(SameBits(a.ObliqueArea, b.ObliqueArea));
  EXPECT_TRUE(SameBits(a.Volume, b.Volume));
  EXPECT_TRUE(a.Faces == b.Faces);
}

void ExpectSameTallies(const Tallies& a, const Tallies& b) {
  EXPECT_EQ(a.FaceCount, b.FaceCount);
  EXPECT_EQ(a.LayerCount, b.LayerCount);
  EXPECT_EQ(a.ColourCount, b.ColourCount);
  // Bit for bit: a block boundary must not move one rounding.
  const double totals_a[] = {a.TotalVolume, a.TotalHorizArea, a.TotalObliqueArea};
  const double totals_b[] = {b.TotalVolume, b.TotalHorizArea, b.TotalObliqueArea};
  EXPECT_EQ(std::memcmp(totals_a, totals_b, sizeof totals_a), 0);
  ExpectSameTable(a.Layers, b.Layers);
  ExpectSameTable(a.Colours, b.Colours);
}

// Runs the job at every block size and compares each with the production size.
void ExpectSameAtEveryBlockSize(const std::string& base, double datum, int expected_passes) {
  static Result reference, other;
  RunJob(base, datum, TextFile::DefaultBlockSize, reference);
  EXPECT_EQ(reference.passes, expected_passes);
  for (std::size_t block : BlockSizes) {
    SCOPED_TRACE("block size " + std::to_string(block));
    RunJob(base, datum, block, other);
    EXPECT_EQ(other.passes, reference.passes);
    EXPECT_EQ(other.datum, reference.datum);
    ExpectSameTallies(other.tallies, reference.tallies);
    EXPECT_EQ(other.report, reference.report);
  }
}

// The generated terrain in each of its forms: CR LF lines, LF lines, colours right-aligned in six
// columns, and binary; the layout of release 2000; coordinates at full precision; some of those
// in one block placed once. Each with the report kept for its digits: the full-precision ones
// read as other figures than four decimals.
constexpr auto Full = bench::DtmReals::SeventeenDigits;
constexpr auto Sixteen = bench::DtmReals::SixteenDigits;
struct TerrainForm {
  const char* name;
  bench::DtmForm form;
  const char* report;
};
const TerrainForm Forms[] = {
    {"CR LF lines", {}, "dtm_2000.rep"},
    {"LF lines", {.Lf = true}, "dtm_2000.rep"},
    {"colours in six columns", {.ColourColumn = true}, "dtm_2000.rep"},
    {"binary", {.Binary = true}, "dtm_2000.rep"},
    {"release 2000", {.R2000 = true}, "dtm_2000.rep"},
    {"release 2000, binary", {.Binary = true, .R2000 = true}, "dtm_2000.rep"},
    {"17 digits", {.Reals = Full}, "dtm_2000_full.rep"},
    {"release 2000, 17 digits", {.R2000 = true, .Reals = Full}, "dtm_2000_full.rep"},
    {"release 2000, 16 digits", {.R2000 = true, .Reals = Sixteen}, "dtm_2000_full.rep"},
    {"release 2000, binary, 17 digits", {.Binary = true, .R2000 = true, .Reals = Full},
     "dtm_2000_full.rep"},
    {"in a block", {.InBlock = true}, "dtm_2000.rep"},
    {"in a block, colours in six columns", {.ColourColumn = true, .InBlock = true},
     "dtm_2000.rep"},
    {"binary, in a block", {.Binary = true, .InBlock = true}, "dtm_2000.rep"},
    {"release 2000, binary, 17 digits, in a block",
     {.Binary = true, .R2000 = true, .Reals = Full, .InBlock = true}, "dtm_2000_full.rep"},
};

void PrintTo(const TerrainForm& form, std::ostream* out) { *out << form.name; }

// One test for each form, so that the forms run side by side.
class GeneratedTerrain : public testing::TestWithParam<TerrainForm> {};

TEST_P(GeneratedTerrain, GivesTheSameReportAtEveryBlockSize) {
  test::ScratchDir dir;
  const bench::DtmForm& form = GetParam().form;
  // A block is read again byte by byte at the smallest sizes: a smaller terrain serves there.
  ASSERT_TRUE(bench::WriteTerrainDxf("dtm.dxf", form.InBlock ? 300 : 2000, form));
  // Datum 0 lies below the terrain: one pass. Datum 300 lies above it: a correction.
  ExpectSameAtEveryBlockSize("dtm", 0.0, 1);
  ExpectSameAtEveryBlockSize("dtm", 300.0, 2);
}

INSTANTIATE_TEST_SUITE_P(BlockSizes, GeneratedTerrain, testing::ValuesIn(Forms),
                         [](const testing::TestParamInfo<TerrainForm>& form) {
                           std::string name;
                           for (const char* p = form.param.name; *p != '\0'; ++p) {
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           }
                           return name;
                         });

TEST(BlockSizes, TheFixturesGiveTheSameReportAtEveryBlockSize) {
  test::ScratchDir dir;
  const struct {
    const char* name;
    double datum;
    int passes;
  } cases[] = {{"site", 100.0, 1}, {"small_tin", 0.0, 1}, {"one_face", 0.0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::copy_file(test::Fixture(std::string(c.name) + ".dxf"),
                               std::string(c.name) + ".dxf");
    ExpectSameAtEveryBlockSize(c.name, c.datum, c.passes);
  }
}

// The generated terrain's figures stay what the reader gave before it read in place, in every
// form: the report of a fixed terrain is kept beside the tests, its input-name field filled as
// the program fills it. The full-precision report was worked out by the independent reader of
// the reader fixtures' tools at the corrected datum.
TEST(BlockSizes, TheGeneratedTerrainsReportIsTheOneKeptInTheTests) {
  test::ScratchDir dir;
  static Result result;
  for (const auto& f : Forms) {
    SCOPED_TRACE(f.name);
    ASSERT_TRUE(bench::WriteTerrainDxf("dtm.dxf", 2000, f.form));
    RunJob("dtm", 300.0, TextFile::DefaultBlockSize, result);
    EXPECT_EQ(result.report, test::ReadFile(test::Fixture(f.report)));
  }
}

}  // namespace
}  // namespace dunexa
