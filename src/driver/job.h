// The main job over one input, the same for the dialogue, the command line, the benchmark, the
// fuzz target and the tests: passes until no corner lies below the datum, with a correction
// between them, then the report. What differs between callers comes in through two small
// interfaces: how a pass shows its progress, and how a new datum is chosen.
// Not doing: any question, screen or option; naming the files (the caller fills the run state).
#pragma once

#include <cstdint>

#include "dxf/byte_source.h"
#include "dxf/input_place.h"

namespace dunexa {

struct RunState;
struct Tallies;

// What a pass shows while it runs. Every call has a default that shows nothing.
class JobProgress : public BlockWatcher {
 public:
  // Pass `pass` (the first is 1) begins over the input.
  virtual void PassBegins(const RunState& /*run*/, int /*pass*/) {}
  // Told of every block the pass reads: `bytes_read` of the file's `size_at_open` bytes.
  void BlockRead(std::uint64_t /*bytes_read*/, std::uint64_t /*size_at_open*/) override {}
  // The pass has read the whole input and its figures are numbers. A pass that fails ends
  // without this call.
  virtual void PassEnds(const RunState& /*run*/) {}
};

// How the datum of the next pass is chosen after a pass that found a corner below the datum.
class DatumPolicy {
 public:
  virtual ~DatumPolicy() = default;
  // False when such a pass stands all the same: for a job whose figures no datum enters (the
  // cut and fill against levels alone), which then takes one pass.
  virtual bool Corrects() const { return true; }
  // The pass at run.Datum found corners below it, the lowest at run.LowestZ. Gives the datum of
  // the next pass: `proposal` or one below it. May end the job by throwing.
  virtual double NewDatum(const RunState& run, double proposal) = 0;
};

// Shows nothing.
class NullProgress final : public JobProgress {};

// Takes the proposal, as Enter does at the new-datum question.
class TakeProposal final : public DatumPolicy {
 public:
  double NewDatum(const RunState&, double proposal) override { return proposal; }
};

// Corrects nothing: the one pass stands, whatever lies below its datum.
class NoCorrection final : public DatumPolicy {
 public:
  bool Corrects() const override { return false; }
  double NewDatum(const RunState&, double proposal) override { return proposal; }
};

// What the job did besides the tallies and the report.
struct JobResult {
  int Passes = 0;
  double DatumAsked = 0.0;  // the datum of the first pass
  // The first pass found a corner below the datum asked; the lowest of them.
  bool CornerBelowAsked = false;
  double LowestCorner = 0.0;
};

// The job on the input named in `run`, at the datum in run.Datum: the tallies reset, passes until
// one finds no corner below its datum (run.Datum then holds that datum) or the policy corrects
// nothing, the tables ordered, and, when run.ReportPath is not empty, the report written there.
// When the tallies have levels (SetLevels), every pass measures the faces against them as well;
// the level sums, like every other sum, are those of the last pass. A failure is a RunError (the
// break key: BreakRequested); the run state then tells whether it was met while the input was read.
JobResult RunJob(RunState& run, Tallies& tallies, JobProgress& progress, DatumPolicy& policy);

// One pass over the input at run.Datum into the tallies, which the caller has reset: sets
// run.BelowDatum and lowers run.LowestZ, and adds every face to the level sums when the tallies
// have levels. A figure that is no finite number ends it with error 205, at the face that made
// it.
void RunPass(RunState& run, Tallies& tallies, JobProgress& progress);

// The proposal for a new datum after a pass that found `lowest_z` below the datum.
double ProposedDatum(double lowest_z);

// After a failed job: where in the input the reader stopped, when the failure was met while the
// input was read (nothing otherwise, or when the file cannot be read again). Leaves no file
// open.
InputPlace PlaceOfFailure(RunState& run);
// After a job that ended early: the input closed, its place forgotten.
void CloseInput(RunState& run);

}  // namespace dunexa
