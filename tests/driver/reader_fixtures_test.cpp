// Whole passes over the reader's fixtures: each DXF file of tests/fixtures/readers, in text or
// binary form, gives the report kept beside it byte for byte, or ends with its error number and
// no report. The expected reports were worked out independently of the program (see the
// fixtures' cases.tsv). Every file is read at several block sizes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "driver/job.h"
#include "driver/program_driver.h"
#include "driver/run_state.h"
#include "platform/program_end.h"
#include "support/test_support.h"
#include "tallies/tallies.h"

namespace dunexa {
namespace {

constexpr std::size_t BlockSizes[] = {1, 2, 3, 7, ByteSource::DefaultBlockSize};

// The program's job at the case's datum, which lies below every corner: one pass, then the
// report. Gives the error number of a failure, 0 for none.
int RunCase(const test::ReaderCase& c, std::size_t block) {
  static Tallies tallies;
  RunState run(block);
  if (!SetInputFile(run, c.Base())) return -1;
  run.Datum = c.Datum;
  NullProgress progress;
  TakeProposal proposal;
  try {
    const JobResult result = RunJob(run, tallies, progress, proposal);
    EXPECT_EQ(result.Passes, 1) << c.File << ": the fixture's datum lies below no corner";
  } catch (const RunError& error) {
    return error.Code();
  }
  return 0;
}

TEST(ReaderFixtures, EveryFixtureGivesItsReportOrItsError) {
  const std::vector<test::ReaderCase> cases = test::ReaderCases();
  ASSERT_FALSE(cases.empty());
  for (const test::ReaderCase& c : cases) {
    const std::string base = c.Base();
    for (std::size_t block : BlockSizes) {
      SCOPED_TRACE(c.File + " at block size " + std::to_string(block) + ": " + c.What);
      test::ScratchDir dir;
      std::filesystem::copy_file(test::Fixture("readers/" + c.File), c.File);
      ASSERT_EQ(RunCase(c, block), c.Error);
      if (c.Error == 0) {
        EXPECT_EQ(test::ReadFile(base + ".rep"),
                  test::ReadFile(test::Fixture("readers/" + base + ".rep")));
      } else {
        EXPECT_FALSE(std::filesystem::exists(base + ".rep"));
      }
    }
  }
}

}  // namespace
}  // namespace dunexa
