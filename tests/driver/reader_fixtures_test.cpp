// Whole passes over the reader's fixtures: each DXF file of tests/fixtures/readers, in text or
// binary form, gives the report kept beside it byte for byte, or ends with its error number and
// no report. The expected reports were worked out independently of the program (see the
// fixtures' cases.tsv). Every file is read at several block sizes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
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

struct ReaderCase {
  std::string File;
  double Datum = 0.0;
  int Error = 0;
  std::string What;
};

std::vector<ReaderCase> Cases() {
  std::ifstream list(test::Fixture("readers/cases.tsv"));
  std::vector<ReaderCase> cases;
  std::string line;
  while (std::getline(list, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    ReaderCase c;
    std::string datum, error;
    std::getline(fields, c.File, '\t');
    std::getline(fields, datum, '\t');
    std::getline(fields, error, '\t');
    std::getline(fields, c.What);
    c.Datum = std::stod(datum);
    c.Error = std::stoi(error);
    cases.push_back(c);
  }
  return cases;
}

// The program's job at the case's datum, which lies below every corner: one pass, then the
// report. Gives the error number of a failure, 0 for none.
int RunCase(const ReaderCase& c, std::size_t block) {
  static Tallies tallies;
  RunState run(block);
  const std::string base = c.File.substr(0, c.File.size() - 4);
  if (!SetInputFile(run, base)) return -1;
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
  const std::vector<ReaderCase> cases = Cases();
  ASSERT_FALSE(cases.empty());
  for (const ReaderCase& c : cases) {
    const std::string base = c.File.substr(0, c.File.size() - 4);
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
