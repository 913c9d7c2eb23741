// The job as every caller runs it: the passes with their corrections, what the progress is told
// and when, the datum policy, the report only where one is named, and the place in the input of
// a failure met while it was read, the same at every block size.
#include "driver/job.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/run_state.h"
#include "dxf/byte_source.h"
#include "platform/number_conversion.h"
#include "platform/program_end.h"
#include "support/test_support.h"
#include "tallies/level_sums.h"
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

// A square face of side 2 from (x, 0) on `layer` in `colour`, its corners at the heights given:
// 30 lines.
std::string SquareFace(const char* layer, int colour, int x, const std::array<const char*, 4>& z) {
  const int corners[4][2] = {{x, 0}, {x + 2, 0}, {x + 2, 2}, {x, 2}};
  std::string face = "  0\r\n3DFACE\r\n  8\r\n" + std::string(layer) + "\r\n 62\r\n" +
                     std::to_string(colour) + "\r\n";
  for (int k = 0; k < 4; ++k) {
    face += " 1" + std::to_string(k) + "\r\n" + std::to_string(corners[k][0]) + "\r\n";
    face += " 2" + std::to_string(k) + "\r\n" + std::to_string(corners[k][1]) + "\r\n";
    face += " 3" + std::to_string(k) + "\r\n" + z[k] + "\r\n";
  }
  return face;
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
  explicit JobRun(std::size_t block = 64, std::vector<double> levels = {}) : run(block) {
    SetLevels(tallies->Levels, levels);
  }
  test::ScratchDir dir;
  RunState run;
  std::unique_ptr<Tallies> tallies = test::FreshTallies();
  RecordingProgress progress;
  RecordingPolicy policy;

  JobResult Run(const std::string& dxf, double datum, const char* report = "in.rep") {
    return Run(dxf, datum, report, policy);
  }
  JobResult Run(const std::string& dxf, double datum, const char* report, DatumPolicy& chosen) {
    test::WriteFile("in.dxf", dxf);
    run.InputPath = "in.dxf";
    run.InputName = FileNameField("in.dxf");
    run.ReportPath = report;
    run.Datum = datum;
    return RunJob(run, *tallies, progress, chosen);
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

// Four faces on three layers and three colours, met out of order, one corner below the datum 0,
// and the levels -4 (the datum the correction settles on), 0.5 and 2.
const std::string FourSquares = Dxf(SquareFace("ROCK", 5, 0, {"1", "1", "3", "3"}) +
                                    SquareFace("GROUND", 3, 2, {"0", "2", "1", "-3.2"}) +
                                    SquareFace("ground", 1, 4, {"2", "2", "2", "2"}) +
                                    SquareFace("FILL", 3, 6, {"0.5", "0.5", "0.5", "0.5"}));
const std::vector<double> FourLevels = {-4.0, 0.5, 2.0};

TEST(Job, LevelsAreMeasuredInTheLastPassAndFollowTheirSlots) {
  JobRun j(64, FourLevels);
  const JobResult result = j.Run(FourSquares, 0.0);
  ASSERT_EQ(result.Passes, 2);
  ASSERT_EQ(j.run.Datum, -4.0);
  const Tallies& t = *j.tallies;
  const LevelSums& s = t.Levels;
  // Every face once at every level: the first pass's sums are gone.
  for (std::size_t k = 0; k < FourLevels.size(); ++k) EXPECT_EQ(s.Totals[k].Faces, 4) << k;
  // At the datum of the last pass every corner lies on or above the level: its cut is the
  // volume, bit for bit, in total and in every row of both ordered tables.
  EXPECT_EQ(s.Totals[0].Cut, t.TotalVolume);
  EXPECT_EQ(s.Totals[0].Fill, 0.0);
  ASSERT_EQ(t.LayerCount, 3);
  for (std::int32_t slot = 1; slot <= t.LayerCount; ++slot) {
    SCOPED_TRACE(std::string(t.Layers.Keys[slot].View()));
    EXPECT_EQ(s.Layer(slot, 0).Cut, t.Layers.Volume[slot]);
    EXPECT_EQ(s.Layer(slot, 0).Faces, t.Layers.Faces[slot]);
  }
  for (std::int32_t slot = 1; slot <= t.ColourCount; ++slot) {
    SCOPED_TRACE(t.Colours.Keys[slot]);
    EXPECT_EQ(s.Colour(slot, 0).Cut, t.Colours.Volume[slot]);
    EXPECT_EQ(s.Colour(slot, 0).Faces, t.Colours.Faces[slot]);
  }
  // Against 2 the ground (slot 2 after ordering: FILL, GROUND, ROCK) rises from 0 to 2 and dips
  // to -3.2, and the flat square at 2 lies on the level: on neither side.
  ASSERT_EQ(t.Layers.Keys[2].View(), "GROUND");
  EXPECT_EQ(s.Layer(2, 2).Crossing, 0);
  EXPECT_EQ(s.Layer(2, 2).Cut, 0.0);
  EXPECT_NEAR(s.Layer(2, 2).PlanBelow, 4.0, 1e-12);
  // FILL's flat square at 0.5 against 0.5: on neither side, no volume either.
  EXPECT_EQ(s.Layer(1, 1).PlanAbove + s.Layer(1, 1).PlanBelow, 0.0);
  // ROCK rises from 1 to 3 across 2: half its plan on each side, a quarter of a unit each way.
  EXPECT_EQ(s.Layer(3, 2).Crossing, 1);
  EXPECT_NEAR(s.Layer(3, 2).PlanAbove, 2.0, 1e-12);
  EXPECT_NEAR(s.Layer(3, 2).Cut, 1.0, 1e-12);
  EXPECT_NEAR(s.Layer(3, 2).Fill, 1.0, 1e-12);

  // The report is the one the job writes without levels.
  const std::string with_levels = test::ReadFile("in.rep");
  JobRun plain;
  plain.Run(FourSquares, 0.0);
  EXPECT_EQ(test::ReadFile("in.rep"), with_levels);
}

TEST(Job, AJobThatCorrectsNothingTakesOnePassAtTheDatumAsked) {
  JobRun j(16, FourLevels);
  NoCorrection none;
  const JobResult result = j.Run(FourSquares, 0.0, "", none);
  EXPECT_EQ(result.Passes, 1);
  EXPECT_TRUE(result.CornerBelowAsked);
  EXPECT_EQ(result.LowestCorner, -3.2);
  EXPECT_EQ(j.run.Datum, 0.0);
  EXPECT_EQ(j.progress.Calls, (std::vector<std::string>{"begin 1", "end at 0"}));
  EXPECT_EQ(j.progress.LastRead, FourSquares.size());
  EXPECT_EQ(j.tallies->Levels.Totals[1].Faces, 4);
  EXPECT_FALSE(std::filesystem::exists("in.rep"));
}

// The failure's place in the input, or none for a failure met elsewhere: the job at `levels`
// with the proposal taken, or with no correction.
InputPlace PlaceAfter(const std::string& dxf, std::size_t block, std::vector<double> levels = {},
                      bool corrects = true) {
  test::ScratchDir dir;
  test::WriteFile("in.dxf", dxf);
  RunState run(block);
  run.InputPath = "in.dxf";
  auto tallies = test::FreshTallies();
  SetLevels(tallies->Levels, levels);
  NullProgress progress;
  TakeProposal proposal;
  NoCorrection none;
  try {
    RunJob(run, *tallies, progress, corrects ? static_cast<DatumPolicy&>(proposal) : none);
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

TEST(Job, ALevelSumThatIsNoNumberIsPlacedAtItsFace) {
  // Squares of plan 4 at 2e307 and -2e307 in turn, five of them: their volumes at 0, 8e307 each
  // way, cancel to numbers, but the cut against 0 of the three high ones does not fit a real.
  // The place is where the fifth face is known to be whole: the name of the entity after it
  // (ENDSEC), past the ENTITIES section's four lines and five faces of 30.
  const std::array<const char*, 4> high = {"2E307", "2E307", "2E307", "2E307"};
  const std::array<const char*, 4> low = {"-2E307", "-2E307", "-2E307", "-2E307"};
  const std::string h = SquareFace("L", 1, 0, high);
  const std::string l = SquareFace("L", 1, 0, low);
  const std::string dxf = Dxf(h + l + h + l + h);
  {
    JobRun plain;
    NoCorrection none;
    EXPECT_EQ(plain.Run(dxf, 0.0, "", none).Passes, 1);  // without levels, no failure
  }
  for (std::size_t block : BlockSizes) {
    SCOPED_TRACE(block);
    const InputPlace place = PlaceAfter(dxf, block, {0.0}, false);
    EXPECT_EQ(place.Is, InputPlace::Kind::Line);
    EXPECT_EQ(place.Number, 4u + 150u + 2u);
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
