// The main routine and the order of a run: start-up, questions, passes, report, end.
#include "driver/program_driver.h"

#include <algorithm>
#include <optional>

#include "console/console.h"
#include "console/prompts.h"
#include "console/termination_handler.h"
#include "driver/job.h"
#include "driver/run_state.h"
#include "platform/file_lookup.h"
#include "platform/program_end.h"
#include "platform/text_file.h"
#include "tallies/tallies.h"

namespace dunexa {

namespace {

// The dialogue's pass: COMPUTING at column 36 of row 25 while it runs.
class ComputingNotice final : public JobProgress {
 public:
  explicit ComputingNotice(Console& console) : console_(console) {}
  void PassBegins(const RunState&, int) override {
    GotoColumnRow(console_, 36, 25);
    ClearToLineEnd(console_);
    WriteText(console_, "COMPUTING");
    PresentScreen(console_);
  }
  void PassEnds(const RunState&) override {
    GotoColumnRow(console_, 36, 25);
    ClearToLineEnd(console_);
  }

 private:
  Console& console_;
};

// The dialogue's new datum: the warning and the new-datum question.
class NewDatumQuestion final : public DatumPolicy {
 public:
  explicit NewDatumQuestion(Console& console) : console_(console) {}
  double NewDatum(const RunState& run, double) override { return AskNewDatum(console_, run); }

 private:
  Console& console_;
};

}  // namespace

void ShowBanner(Console& console) {
  SetBackground(console, Blue);
  ClearScreen(console);
  SetBackground(console, LightGrey);
  GotoColumnRow(console, 1, 1);
  ClearToLineEnd(console);
  GotoColumnRow(console, 10, 1);
  SetTextColour(console, Red);
  WriteText(console, "DUNEXA 1.0 - volume and area of a terrain model");
  GotoColumnRow(console, 1, 2);
  ClearToLineEnd(console);
  GotoColumnRow(console, 10, 2);
  WriteText(console, "Computing VOLUME and AREA of DTM from 3DFACEs in DXF files");
  GotoColumnRow(console, 1, 3);
  for (int i = 0; i < Screen::Columns; ++i) WriteChar(console, static_cast<char>(Screen::RuleChar));
  SetBackground(console, Blue);
  SetTextColour(console, LightCyan);
}

std::string BaseNameOf(std::string_view typed) {
  // A typed extension is dropped: the program always uses its own. The point that starts it is
  // looked for in the file's own name, after any folder part.
  const std::size_t blank = typed.find(' ');
  const std::string_view name = typed.substr(0, blank);
  const std::size_t folder_end = name.rfind('/');
  const std::size_t file_start = folder_end == std::string_view::npos ? 0 : folder_end + 1;
  const std::size_t point = name.find('.', file_start);
  return std::string(name.substr(0, point));
}

bool SetInputFile(RunState& run, std::string_view base) {
  const std::string input = std::string(base) + ".dxf";
  // Found under any case of its letters, the file must also open for reading, or the question
  // is asked again.
  const std::optional<std::string> found = FindFileIgnoringCase(input);
  if (!found || !TextFile::Exists(*found)) return false;
  const std::size_t folder_end = base.rfind('/');
  const std::string_view file_base =
      folder_end == std::string_view::npos ? base : base.substr(folder_end + 1);
  run.InputName = FileNameField(input);
  run.ReportName = FileNameField(std::string(base) + ".rep");
  run.InputPath = *found;
  run.ReportPath = SiblingPath(*found, std::string(file_base) + ".rep");
  return true;
}

void AskInputFile(Console& console, RunState& run) {
  for (;;) {
    GotoColumnRow(console, 1, 5);
    ClearToLineEnd(console);
    WriteText(console, "Input file name (.DXF type): ");
    if (SetInputFile(run, BaseNameOf(EditName(console)))) return;
  }
}

void AskDatum(Console& console, RunState& run) {
  GotoColumnRow(console, 1, 6);
  run.Datum =
      PromptReal(console, "Input minimum Z to compute volume", 0.0, -DatumLimit, DatumLimit, true);
  run.LowestZ = run.Datum;
}

double AskNewDatum(Console& console, const RunState& run) {
  AlertTone(console);
  GotoColumnRow(console, 1, 20);
  ClearToLineEnd(console);
  WriteText(console, "ATENTION! Minimum Z read from file is :");
  WriteText(console, NumberToText(run.LowestZ, 16, 4));
  const double proposal = ProposedDatum(run.LowestZ);
  GotoColumnRow(console, 1, 21);
  ClearToLineEnd(console);
  // A corner far below the usual range may propose a datum below it: the range then reaches
  // down to the proposal, so that there is always an answer to give.
  return PromptReal(console, "Input the NEW minimum Z to compute volume", proposal,
                    std::min(-DatumLimit, proposal), proposal, true);
}

void CorrectDatum(Console& console, RunState& run, Tallies& tallies) {
  run.Datum = AskNewDatum(console, run);
  run.LowestZ = run.Datum;
  ResetTallies(tallies);
}

JobResult RunDialogueJob(Console& console, RunState& run, Tallies& tallies) {
  ComputingNotice progress(console);
  NewDatumQuestion policy(console);
  return RunJob(run, tallies, progress, policy);
}

void ShowReportName(Console& console, const RunState& run) {
  GotoColumnRow(console, 1, 25);
  ClearToLineEnd(console);
  GotoColumnRow(console, 14, 24);
  WriteText(console, "Output file name with data report is: ");
  WriteText(console, run.ReportName);
}

int RunDunexa(Console& console, RunState& run, Tallies& tallies, ProgramEnd& end) {
  InitConsole(console);
  InstallTerminationHandler(end, console);
  try {
    ResetTallies(tallies);
    ShowBanner(console);
    AskInputFile(console, run);
    AskDatum(console, run);
    RunDialogueJob(console, run, tallies);
    ShowReportName(console, run);
    end.EndNormally();
  } catch (const RunError& error) {
    end.EndWithFailure(error);
  } catch (const BreakRequested&) {
    end.EndWithBreak();
  }
  return end.Finish();
}

}  // namespace dunexa
