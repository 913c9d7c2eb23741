// The main routine and the order of a run: start-up, questions, passes, report, end.
#include "driver/program_driver.h"

#include <cmath>

#include "console/console.h"
#include "console/prompts.h"
#include "console/termination_handler.h"
#include "driver/run_state.h"
#include "dxf/face_scanner.h"
#include "platform/program_end.h"
#include "platform/text_file.h"
#include "tallies/report_file.h"
#include "tallies/tallies.h"

namespace dunexa {

namespace {

inline constexpr int BaseNameLength = 8;
inline constexpr double DatumLimit = 1e30;
inline constexpr unsigned char RuleChar = 0xC4;  // code page 437 horizontal line

std::string Field(std::string text) {
  text.resize(FileNameFieldLength, ' ');
  return text;
}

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
  for (int i = 0; i < 80; ++i) WriteChar(console, static_cast<char>(RuleChar));
  SetBackground(console, Blue);
  SetTextColour(console, LightCyan);
}

std::string BaseNameOf(std::string_view typed) {
  std::string base;
  for (char c : typed) {
    if (c == '.' || c == ' ' || static_cast<int>(base.size()) == BaseNameLength) break;
    base.push_back(c);
  }
  return base;
}

bool FileExists(std::string_view field) {
  std::string name = FileNameOf(std::string(field));
  if (name.empty()) return false;
  return TextFile::Exists(name);
}

void AskInputFile(Console& console, RunState& run) {
  for (;;) {
    GotoColumnRow(console, 1, 5);
    ClearToLineEnd(console);
    WriteText(console, "Input file name (.DXF type): ");
    std::string base = BaseNameOf(EditName(console));
    run.InputName = Field(base + ".dxf");
    if (FileExists(run.InputName)) {
      run.ReportName = Field(base + ".rep");
      return;
    }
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
  run.DataFile.OpenRead(FileNameOf(run.InputName));
  ScanFaces(run, tallies);
  run.DataFile.Close();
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
  run.Datum = PromptReal(console, "Input the NEW minimum Z to compute volume", run.LowestZ,
                         -DatumLimit, run.LowestZ, true);
  run.LowestZ = run.Datum;
  ResetTallies(tallies);
}

void FinishRun(Console& console, RunState& run, Tallies& tallies) {
  WriteReport(run, tallies);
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
