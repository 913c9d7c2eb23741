// The main routine and the order of a run: start-up, questions, passes, report, end.
#include "driver/program_driver.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <source_location>

#include "console/console.h"
#include "console/prompts.h"
#include "console/termination_handler.h"
#include "driver/run_state.h"
#include "dxf/face_scanner.h"
#include "geometry/face_measures.h"
#include "platform/file_lookup.h"
#include "platform/program_end.h"
#include "platform/text_file.h"
#include "tallies/report_file.h"
#include "tallies/tallies.h"
#include "tallies/tally_ordering.h"

namespace dunexa {

namespace {

inline constexpr double DatumLimit = 1e30;

// The pass's end of every face: the face is counted, takes its slots, is measured against the
// datum and added to the tallies. The slots live for one face. A sum the face makes no number
// ends the run at that face, before anything later in the file is read.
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
  }

 private:
  RunState& run_;
  Tallies& tallies_;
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

void RunPass(Console& console, RunState& run, Tallies& tallies) {
  GotoColumnRow(console, 36, 25);
  ClearToLineEnd(console);
  WriteText(console, "COMPUTING");
  PresentScreen(console);
  run.BelowDatum = false;
  run.DataFile.OpenRead(run.InputPath);
  run.DataBytes.Start(run.DataFile);
  PassSink sink(run, tallies);
  ScanFaces(run.DataBytes, sink);
  run.DataBytes.Stop();
  run.DataFile.Close();
  // A figure that does not fit a real is no figure: the run ends rather than report it. Every
  // face's figures were checked as it was added; this is a second guard over the whole report.
  if (!ReportFiguresAreFinite(tallies)) {
    throw RunError(ErrorCode::FloatingPointOverflow, std::source_location::current());
  }
  GotoColumnRow(console, 36, 25);
  ClearToLineEnd(console);
}

double ProposedDatum(double lowest_z) {
  // The integer part, one lower for a negative corner. The step down is judged on the corner
  // itself, so that a corner at -0.4 gives -1, a datum really below it.
  double proposal = std::trunc(lowest_z);
  if (lowest_z < 0) proposal -= 1.0;
  return proposal == 0.0 ? 0.0 : proposal;  // never a zero with a sign
}

void CorrectDatum(Console& console, RunState& run, Tallies& tallies) {
  AlertTone(console);
  GotoColumnRow(console, 1, 20);
  ClearToLineEnd(console);
  WriteText(console, "ATENTION! Minimum Z read from file is :");
  WriteText(console, NumberToText(run.LowestZ, 16, 4));
  run.LowestZ = ProposedDatum(run.LowestZ);
  GotoColumnRow(console, 1, 21);
  ClearToLineEnd(console);
  // A corner far below the usual range may propose a datum below it: the range then reaches
  // down to the proposal, so that there is always an answer to give.
  run.Datum = PromptReal(console, "Input the NEW minimum Z to compute volume", run.LowestZ,
                         std::min(-DatumLimit, run.LowestZ), run.LowestZ, true);
  run.LowestZ = run.Datum;
  ResetTallies(tallies);
}

void WriteRunReport(RunState& run, Tallies& tallies) {
  SortTallies(tallies);
  WriteReport(run.DataFile, run.ReportPath, ReportHeader{run.InputName, run.Datum}, tallies);
}

void FinishRun(Console& console, RunState& run, Tallies& tallies) {
  WriteRunReport(run, tallies);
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
    for (;;) {
      RunPass(console, run, tallies);
      if (!run.BelowDatum) break;
      CorrectDatum(console, run, tallies);
    }
    FinishRun(console, run, tallies);
    end.EndNormally();
  } catch (const RunError& error) {
    end.EndWithFailure(error);
  } catch (const BreakRequested&) {
    end.EndWithBreak();
  }
  return end.Finish();
}

}  // namespace dunexa
