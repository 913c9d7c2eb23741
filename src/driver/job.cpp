// The main job: the pass's end of every face, the passes with their corrections, the report.
#include "driver/job.h"

#include <cmath>
#include <source_location>

#include "driver/run_state.h"
#include "dxf/face_scanner.h"
#include "geometry/face_measures.h"
#include "platform/program_end.h"
#include "platform/text_file.h"
#include "tallies/level_sums.h"
#include "tallies/report_file.h"
#include "tallies/tallies.h"
#include "tallies/tally_ordering.h"

namespace dunexa {

namespace {

// The pass's end of every face: the face is counted, takes its slots, is measured against the
// datum and added to the tallies, and, `WithLevels`, measured against every level of the run on
// the plan its datum measures took and added to the level sums. The slots live for one face. A
// sum the face makes no number ends the run at that face, before anything later in the file is
// read. A pass without levels runs the plain sink: it pays nothing for them.
template <bool WithLevels>
class PassSink final : public FaceSink {
 public:
  PassSink(RunState& run, Tallies& tallies) : run_(run), tallies_(tallies) {}
  void Face(const FaceRecord& face) override {
    ++tallies_.FaceCount;
    const std::int32_t layer_slot = face.HasLayer ? FindOrAddLayer(tallies_, face.LayerName) : 0;
    const std::int32_t colour_slot = face.HasColour ? FindOrAddColour(tallies_, face.Colour) : 0;
    const MeasuredFace measured = MeasureFace(face, run_.Datum);
    if (measured.Lowest.Found) {
      run_.BelowDatum = true;
      if (measured.Lowest.Z < run_.LowestZ) run_.LowestZ = measured.Lowest.Z;
    }
    // Sums of a moderate size are all numbers; a larger one is looked at closely.
    if (!AddFaceToTallies(tallies_, measured.Measures, layer_slot, colour_slot) &&
        !FaceFiguresAreFinite(tallies_, layer_slot, colour_slot)) {
      throw RunError(ErrorCode::FloatingPointOverflow, std::source_location::current());
    }
    if constexpr (WithLevels) {
      AddFaceToLevelSums(tallies_.Levels, face, measured.Plan, layer_slot, colour_slot);
      if (!FaceLevelSumsAreFinite(tallies_.Levels, layer_slot, colour_slot)) {
        throw RunError(ErrorCode::FloatingPointOverflow, std::source_location::current());
      }
    }
  }

 private:
  RunState& run_;
  Tallies& tallies_;
};

}  // namespace

void RunPass(RunState& run, Tallies& tallies, JobProgress& progress) {
  run.BelowDatum = false;
  run.DataFile.OpenRead(run.InputPath);
  run.DataBytes.Start(run.DataFile);
  run.DataBytes.Watch(&progress);
  // Set until the scan is over: a failure met while it is set stopped the reader somewhere in
  // the input, and the byte source still knows where.
  run.ReadingInput = true;
  if (tallies.Levels.Levels.empty()) {
    PassSink<false> sink(run, tallies);
    ScanFaces(run.DataBytes, sink);
  } else {
    PassSink<true> sink(run, tallies);
    ScanFaces(run.DataBytes, sink);
  }
  run.ReadingInput = false;
  run.DataBytes.Stop();
  run.DataFile.Close();
  // A figure that does not fit a real is no figure: the run ends rather than report it. Every
  // face's figures were checked as it was added; this is a second guard over the whole report.
  if (!ReportFiguresAreFinite(tallies)) {
    throw RunError(ErrorCode::FloatingPointOverflow, std::source_location::current());
  }
}

double ProposedDatum(double lowest_z) {
  // The integer part, one lower for a negative corner. The step down is judged on the corner
  // itself, so that a corner at -0.4 gives -1, a datum really below it.
  double proposal = std::trunc(lowest_z);
  if (lowest_z < 0) proposal -= 1.0;
  return proposal == 0.0 ? 0.0 : proposal;  // never a zero with a sign
}

JobResult RunJob(RunState& run, Tallies& tallies, JobProgress& progress, DatumPolicy& policy) {
  JobResult result;
  result.DatumAsked = run.Datum;
  run.LowestZ = run.Datum;
  ResetTallies(tallies);
  for (;;) {
    progress.PassBegins(run, ++result.Passes);
    RunPass(run, tallies, progress);
    progress.PassEnds(run);
    if (!run.BelowDatum) break;
    if (result.Passes == 1) {
      result.CornerBelowAsked = true;
      result.LowestCorner = run.LowestZ;
    }
    if (!policy.Corrects()) break;
    run.Datum = policy.NewDatum(run, ProposedDatum(run.LowestZ));
    run.LowestZ = run.Datum;
    ResetTallies(tallies);
  }
  SortTallies(tallies);
  if (!run.ReportPath.empty()) {
    WriteReport(run.DataFile, run.ReportPath, ReportHeader{run.InputName, run.Datum}, tallies);
  }
  return result;
}

void CloseInput(RunState& run) {
  run.ReadingInput = false;
  run.DataBytes.Stop();
  if (run.DataFile.IsOpen()) {
    try {
      run.DataFile.Close();
    } catch (const RunError&) {
      // The input was only read: nothing of it is lost when its close fails.
    }
  }
}

InputPlace PlaceOfFailure(RunState& run) {
  InputPlace place;
  if (run.ReadingInput) {
    const std::uint64_t stop = run.DataBytes.Position();
    try {
      place = FindInputPlace(run.DataFile, run.DataBytes, run.InputPath, stop);
    } catch (const RunError&) {
      place = InputPlace{};
    } catch (const BreakRequested&) {
      // The break is still pending: the caller meets it at its next read.
      place = InputPlace{};
    }
  }
  CloseInput(run);
  return place;
}

}  // namespace dunexa
