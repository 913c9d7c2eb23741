// The command line: `dunexa [OPTION]... FILE...` measures each file in turn with the program's
// job, without a terminal, writes its report beside it and tells on standard output what it
// found, in the format asked for. The options, their grammar and the usage text live here.
// Not doing: the dialogue (no arguments), any terminal mode, reading standard input.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "driver/result_formats.h"

namespace dunexa {

struct RunState;
struct Tallies;

// The status of a command line that cannot be run (the usage status of sysexits).
inline constexpr int UsageExitCode = 64;

struct CommandLine {
  enum class Action { Measure, Help, Version, Usage };
  Action What = Action::Measure;
  std::string Problem;  // for Usage: what is wrong, naming the word at fault
  double Datum = 0.0;
  bool DatumGiven = false;  // -d or --datum was given
  bool StrictDatum = false;
  // --level, in the order given: the cut and fill against each, from the same pass or passes.
  // Without --datum such a run measures no datum: one pass, no correction, no report.
  std::vector<double> Levels;
  bool Quiet = false;
  std::optional<std::string> Output;  // -o: the report's path; "-" for standard output
  ResultFormatKind Format = ResultFormatKind::Text;
  std::vector<std::string> Files;
};

// Reads the options and the files as GNU tools do (getopt_long: options and files in any order,
// "--" ends the options, a long option may be shortened while it stays unambiguous).
CommandLine ParseCommandLine(int argc, char** argv);
// The datum in the grammar of the datum question: a sign, digits, a point or a comma, digits;
// within plus and minus 1e30. A level is read the same way.
bool ParseDatum(std::string_view text, double& datum);
// The report's path for FILE: its extension (after the last point of its own name, unless that
// starts the name) replaced by ".rep", or ".rep" added.
std::string ReportPathFor(std::string_view file);
// What --help prints.
std::string UsageText();

// The whole run of a command line with arguments; gives the exit status: 0 when every file was
// measured, 64 for a command line that cannot be run, otherwise the error number of the first
// file that failed. A stop signal ends it as that signal does.
int RunCommandLine(int argc, char** argv, RunState& run, Tallies& tallies);

}  // namespace dunexa
