// The job as every caller runs it: the passes with their corrections, what the progress is told
// and when, the datum policy, the report only where one is named, and the place in the input of
// a failure met while it was read, the same at every block size.
#include "driver/job.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "driver/run_state.h"
#include "dxf/byte_source.h"
#include "platform/number_conversion.h"
#include "platform/program_end.h"
#include "support/test_support.h"
#include "tallies/tallies.h"

namespace dunexa {
namespace {

constexpr std::size_t BlockSizes[] = {1, 2, 3, 7, ByteSource::DefaultBlockSize};

// A square face of side 2 at height 1 on layer L, its fourth corner at height `z4`, in the given
// line end.
std::string Face(const char* z4, const char* end = "\r\n") {
  std::string face;
  const char* lines[] = {"  0", "3DFACE", "  8", "L",   " 10", "0", " 20", "0",  " 30",
                         "1",   " 11",    "2",   " 21", "0",   " 31", "1",   " 12", "2",
                         " 22", "2",      " 32", "1",   " 13", "0",   " 23", "2",  " 33"};
  for (const char* line : lines) face += std::string(line) + end;
  return face + z4 + end;
}

std::string Dxf(const std::string& entities, const char* end = "\r\n") {
  const std::string e(end);
  return "  0" + e + "SECTION" + e + "  2" + e + "ENTITIES" + e + entities + "  0" + e + "ENDSEC" +
         e + "  0" + e + "EOF" + e;
}

// Records what the job tells its progress, in order.
class RecordingProgress final : public JobProgress {
 public:
  void PassBegins(const RunState&, int pass) override { Calls.push_back("begin " + std::to_string(pass)); }
  void BlockRead(std::uint64_t bytes_read, std::uint64_t size) override {
    LastRead = bytes_read;
    Size = size;
    ++Blocks;
  }
  void PassEnds(const RunState& run) override {
    Calls.push_back("end at " + std::to_string(static_cast<int>(run.Datum)));
  }
  std::vector<std::string> Calls;
  std::uint64_t LastRead = 0;
  std::uint64_t Size = 0;
  int Blocks = 0;
};

// Takes the proposal and notes what it was offered.
class RecordingPolicy final : public DatumPolicy {
 public:
  double NewDatum(const RunState& run, double proposal) override {
    Offers.push_back({run.Datum, run.LowestZ, proposal});
    return proposal;
  }
  struct Offer {
    double Datum, Lowest, Proposal;
  };
  std::vector<Offer> Offers;
};

struct JobRun {
  explicit JobRun(std::size_t block = 64) : run(block) {}
  test::ScratchDir dir;
  RunState run;
  std::unique_ptr<Tallies> tallies = test::FreshTallies();
  RecordingProgress progress;
  RecordingPolicy policy;

  JobResult Run(const std::string& dxf, double datum, const char* report = "in.rep") {
    test::WriteFile("in.dxf", dxf);
    run.InputPath = "in.dxf";
    run.InputName = FileNameField("in.dxf");
    run.ReportPath = report;
    run.Datum = datum;
    return RunJob(run, *tallies, progress, policy);
  }
};

TEST(Job, PassesUntilNoCornerLiesBelowTheDatumThenTheReport) {
  const struct {
    double datum;
    const char* z4;
    int passes;
    bool below;
    double lowest;
    double used;
  } cases[] = {
      {0.0, "1", 1, false, 0.0, 0.0},      // nothing below: one pass at the datum asked
      {0.0, "-3.2", 2, true, -3.2, -4.0},  // the proposal is taken for the second pass
      {20.0, "1", 2, true, 1.0, 1.0},      // a datum above the terrain
      {-5.0, "-5", 1, false, 0.0, -5.0},   // a corner on the datum is not below it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.z4 + std::string(" at datum ") + std::to_string(c.datum));
    JobRun j;
    const JobResult result = j.Run(Dxf(Face(c.z4) + Face("1")), c.datum);
    EXPECT_EQ(result.Passes, c.passes);
    EXPECT_EQ(result.DatumAsked, c.datum);
    EXPECT_EQ(result.CornerBelowAsked, c.below);
    if (c.below) {
      EXPECT_EQ(result.LowestCorner, c.lowest);
    }
    EXPECT_EQ(j.run.Datum, c.used);
    ASSERT_EQ(j.policy.Offers.size(), static_cast<std::size_t>(c.passes - 1));
    if (c.below) {
      EXPECT_EQ(j.policy.Offers[0].Datum, c.datum);
      EXPECT_EQ(j.policy.Offers[0].Lowest, c.lowest);
      EXPECT_EQ(j.policy.Offers[0].Proposal, c.used);
    }
    // The sums are those of the last pass alone.
    EXPECT_EQ(j.tallies->FaceCount, 2);
    const std::string report = test::ReadFile("in.rep");
    EXPECT_NE(report.find("Minimum Z computing volume   " + FormatFixed(c.used, 15, 4) + "\r\n"),
              std::string::npos);
  }
}

TEST(Job, TheProgressHearsOfEveryPassAndOfBlocksUpToTheWholeFile) {
  JobRun j(16);
  const std::string dxf = Dxf(Face("-3.2"));
  j.Run(dxf, 0.0);
  EXPECT_EQ(j.progress.Calls, (std::vector<std::string>{"begin 1", "end at 0", "begin 2", "end at -4"}));
  EXPECT_EQ(j.progress.LastRead, dxf.size());
  EXPECT_EQ(j.progress.Size, dxf.size());
  // Sixteen bytes a block, both passes, and the read that finds the end.
  EXPECT_GE(j.progress.Blocks, 2 * static_cast<int>(dxf.size() / 16));
}

TEST(Job, WithoutAReportPathNoReportIsWritten) {
  JobRun j;
  EXPECT_EQ(j.Run(Dxf(Face("1")), 0.0, "").Passes, 1);
  EXPECT_EQ(j.tallies->FaceCount, 1);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."),
                          std::filesystem::directory_iterator()),
            1);  // the input alone
}

TEST(Job, AFailedPassTellsNoEndAndWritesNoReport) {
  JobRun j;
  try {
    j.Run(Dxf(Face("1,5")), 0.0);
    FAIL() << "the job went on past a malformed number";
  } catch (const RunError& error) {
    EXPECT_EQ(error.Code(), ErrorCode::InvalidNumericFormat);
  }
  EXPECT_EQ(j.progress.Calls, std::vector<std::string>{"begin 1"});
  EXPECT_FALSE(std::filesystem::exists("in.rep"));
}

// The failure's place in the input, or none for a failure met elsewhere.
InputPlace PlaceAfter(const std::string& dxf, std::size_t block) {
  test::ScratchDir dir;
  test::WriteFile("in.dxf", dxf);
  RunState run(block);
  run.InputPath = "in.dxf";
  auto tallies = test::FreshTallies();
  NullProgress progress;
  TakeProposal proposal;
  try {
    RunJob(run, *tallies, progress, proposal);
  } catch (const RunError&) {
    const InputPlace place = PlaceOfFailure(run);
    EXPECT_FALSE(run.DataFile.IsOpen());
    return place;
  }
  ADD_FAILURE() << "the job did not fail";
  return {};
}

TEST(Job, ATextFilesFailureIsPlacedOnItsLineAtEveryBlockSize) {
  const std::string face = Face("1");  // 28 lines
  const std::string without_z4 = face.substr(0, face.size() - 8);  // the last two lines gone
  const struct {
    const char* what;
    std::string dxf;
    std::uint64_t line;
  } cases[] = {
      // The ENTITIES section takes lines 1 to 4; the first face lines 5 to 32.
      {"a bad Z on the face's last line", Dxf(Face("1O")), 32},
      {"a bad Z of the second face", Dxf(face + Face("x")), 60},
      {"LF lines", Dxf(Face("1") + Face("--"), "\n"), 60},
      {"lines ended by CR alone", Dxf(Face("1") + Face("1,5", "\r"), "\r"), 60},
      {"a stray line where a code is due", Dxf(without_z4 + "stray\r\n 33\r\n1\r\n"), 31},
      // A face without its last Z is closed by the next entity: the place is that one's name.
      {"a face closed before its corner 4 is whole", Dxf(without_z4), 32},
      {"a file cut inside a face", without_z4, 26},
      {"a Ctrl-Z inside a face", without_z4 + "\x1a" + " 33\r\n1\r\n", 26},
  };
  for (const auto& c : cases) {
    for (std::size_t block : BlockSizes) {
      SCOPED_TRACE(std::string(c.what) + " at block size " + std::to_string(block));
      const InputPlace place = PlaceAfter(c.dxf, block);
      EXPECT_EQ(place.Is, InputPlace::Kind::Line);
      EXPECT_EQ(place.Number, c.line);
    }
  }
}

TEST(Job, ABinaryFilesFailureIsPlacedAtItsPairAtEveryBlockSize) {
  // The offsets of the pair at fault, read off the files with a plain walk of their pairs.
  const struct {
    const char* file;
    std::uint64_t offset;
  } cases[] = {{"nan_b.dxf", 222}, {"inf_b.dxf", 204}, {"cutv_b.dxf", 222}};
  for (const auto& c : cases) {
    const std::string dxf = test::ReadFile(test::Fixture(std::string("readers/") + c.file));
    for (std::size_t block : BlockSizes) {
      SCOPED_TRACE(std::string(c.file) + " at block size " + std::to_string(block));
      const InputPlace place = PlaceAfter(dxf, block);
      EXPECT_EQ(place.Is, InputPlace::Kind::Offset);
      EXPECT_EQ(place.Number, c.offset);
    }
  }
}

TEST(Job, AFigureThatIsNoNumberIsPlacedAtItsFace) {
  // A figure that is no number (205) ends the run at the face that made it, while the input is
  // read: the place is that face's last line, at every block size.
  const std::string dxf = Dxf(Face("1") + Face("1E200"));
  const InputPlace first = PlaceAfter(dxf, ByteSource::DefaultBlockSize);
  EXPECT_EQ(first.Is, InputPlace::Kind::Line);
  for (std::size_t block : BlockSizes) {
    SCOPED_TRACE(block);
    const InputPlace place = PlaceAfter(dxf, block);
    EXPECT_EQ(place.Is, first.Is);
    EXPECT_EQ(place.Number, first.Number);
  }
}

TEST(Job, AFailureMetOutsideTheInputHasNoPlace) {
  // A file that is not there is never read.
  test::ScratchDir dir;
  RunState run(64);
  run.InputPath = "missing.dxf";
  auto tallies = test::FreshTallies();
  NullProgress progress;
  TakeProposal proposal;
  EXPECT_THROW(RunJob(run, *tallies, progress, proposal), RunError);
  EXPECT_EQ(PlaceOfFailure(run).Is, InputPlace::Kind::None);
}

}  // namespace
}  // namespace dunexa
