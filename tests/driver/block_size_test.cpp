// Whole passes and reports at many block sizes. A fast reader's risk is the block boundary: a
// line end, a CR LF pair, a Ctrl-Z or a number split across two blocks. The face count, every
// tally and every byte of the report must be the same at any block size.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "bench/dtm_generator.h"
#include "driver/program_driver.h"
#include "driver/run_state.h"
#include "platform/text_file.h"
#include "support/test_support.h"
#include "tallies/tallies.h"

namespace dunexa {
namespace {

constexpr std::size_t BlockSizes[] = {1, 2, 3, 7, 64, 4093, TextFile::DefaultBlockSize};

struct JobResult {
  int passes = 0;
  double datum = 0.0;
  std::string report;
  Tallies tallies;
};

// The main job on the driver's own steps: the file named as the program names it, a pass, and
// while a corner lies below the datum the proposal taken with Enter and a new pass, then the
// report.
void RunJob(const std::string& base, double datum, std::size_t block, JobResult& result) {
  test::MemoryConsole c;
  RunState run{block};
  ASSERT_TRUE(SetInputFile(run, base));
  run.Datum = datum;
  run.LowestZ = datum;
  ResetTallies(result.tallies);
  result.passes = 0;
  for (;;) {
    RunPass(c.console, run, result.tallies);
    ++result.passes;
    if (!run.BelowDatum || result.passes > 5) break;
    c.keys.Type("\r");
    CorrectDatum(c.console, run, result.tallies);
  }
  FinishRun(c.console, run, result.tallies);
  result.datum = run.Datum;
  result.report = test::ReadFile(run.ReportPath);
}

// The same keys, and the same sums bit for bit.
template <typename Key, int Capacity>
void ExpectSameTable(const TallyTable<Key, Capacity>& a, const TallyTable<Key, Capacity>& b) {
  EXPECT_TRUE(a.Keys == b.Keys);
  EXPECT_EQ(std::memcmp(a.HorizArea.data(), b.HorizArea.data(), sizeof a.HorizArea), 0);
  EXPECT_EQ(std::memcmp(a.ObliqueArea.data(), b.ObliqueArea.data(), sizeof a.ObliqueArea), 0);
  EXPECT_EQ(std::memcmp(a.Volume.data(), b.Volume.data(), sizeof a.Volume), 0);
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
  static JobResult reference, other;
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
// columns, binary, and each of those but LF in one block placed once.
const struct {
  const char* name;
  bench::DtmForm form;
} Forms[] = {{"CR LF lines", {}},
             {"LF lines", {.Lf = true}},
             {"colours in six columns", {.ColourColumn = true}},
             {"binary", {.Binary = true}},
             {"in a block", {.InBlock = true}},
             {"in a block, colours in six columns", {.ColourColumn = true, .InBlock = true}},
             {"binary, in a block", {.Binary = true, .InBlock = true}}};

TEST(BlockSizes, AGeneratedTerrainGivesTheSameReportAtEveryBlockSize) {
  test::ScratchDir dir;
  for (const auto& f : Forms) {
    SCOPED_TRACE(f.name);
    // A block is read again byte by byte at the smallest sizes: a smaller terrain serves there.
    ASSERT_TRUE(bench::WriteTerrainDxf("dtm.dxf", f.form.InBlock ? 300 : 2000, f.form));
    // Datum 0 lies below the terrain: one pass. Datum 300 lies above it: a correction.
    ExpectSameAtEveryBlockSize("dtm", 0.0, 1);
    ExpectSameAtEveryBlockSize("dtm", 300.0, 2);
  }
}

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
// the program fills it.
TEST(BlockSizes, TheGeneratedTerrainsReportIsTheOneKeptInTheTests) {
  test::ScratchDir dir;
  static JobResult result;
  for (const auto& f : Forms) {
    SCOPED_TRACE(f.name);
    ASSERT_TRUE(bench::WriteTerrainDxf("dtm.dxf", 2000, f.form));
    RunJob("dtm", 300.0, TextFile::DefaultBlockSize, result);
    EXPECT_EQ(result.report, test::ReadFile(test::Fixture("dtm_2000.rep")));
  }
}

}  // namespace
}  // namespace dunexa
