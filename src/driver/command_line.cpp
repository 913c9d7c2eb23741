// The command line: its options, and each file measured in turn with its report, its line of
// results on standard output and, when it fails, one line on standard error.
#include "driver/command_line.h"

#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <source_location>
#include <utility>

#include "driver/job.h"
#include "driver/progress_line.h"
#include "driver/run_state.h"
#include "platform/number_conversion.h"
#include "platform/program_end.h"
#include "platform/standard_streams.h"
#include "platform/stop_signals.h"
#include "tallies/level_sums.h"
#include "tallies/report_file.h"
#include "tallies/tallies.h"

#ifndef DUNEXA_VERSION
// Stands in when the build defines no version. A value from the build must be a string literal
// too, since RunCommandLine joins it to "dunexa " by placing the two literals side by side.
#define DUNEXA_VERSION "?"
#endif

namespace dunexa {

namespace {

constexpr std::string_view UsageLine = "usage: dunexa [OPTION]... FILE...";

// The values of the options that have no letter of their own.
enum LongOnly : int { VersionOption = 1000, StrictDatumOption, FormatOption, LevelOption };

// The option table: a new option is a line here and a case in ParseCommandLine.
constexpr char ShortOptions[] = ":d:o:qh";
// With a null flag, getopt_long returns the last field of the row, so a long option and its letter
// reach the same case in ParseCommandLine. The row of zeros ends the table and must stay last.
const struct option LongOptions[] = {
    {"datum", required_argument, nullptr, 'd'},
    {"strict-datum", no_argument, nullptr, StrictDatumOption},
    {"level", required_argument, nullptr, LevelOption},
    {"output", required_argument, nullptr, 'o'},
    {"format", required_argument, nullptr, FormatOption},
    {"quiet", no_argument, nullptr, 'q'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, VersionOption},
    {nullptr, 0, nullptr, 0},
};

// Names are compared exactly, capitals included. A name added here must also go into the refusal
// message in ParseCommandLine and into UsageText, which spell the list out for themselves.
const struct {
  std::string_view Name;
  ResultFormatKind Kind;
} Formats[] = {
    {"text", ResultFormatKind::Text},
    {"csv", ResultFormatKind::Csv},
    {"json", ResultFormatKind::Json},
};

// Starts from a fresh CommandLine, so nothing from the options read before the problem is carried
// along.
CommandLine Usage(std::string problem) {
  CommandLine line;
  line.What = CommandLine::Action::Usage;
  line.Problem = std::move(problem);
  return line;
}

// The word at fault in the last option read: a long option as it was written, a short one by
// its letter.
std::string OptionAtFault(char** argv, int optopt_seen) {
  const std::string_view word = optind > 0 ? argv[optind - 1] : "";
  // The value is cut off: --colour=red is named as --colour. Without an equals sign find gives
  // npos, and substr then keeps the whole word.
  if (word.starts_with("--")) return std::string(word.substr(0, word.find('=')));
  return std::string("-") + static_cast<char>(optopt_seen);
}

// --strict-datum: a corner below the datum fails the file.
struct DatumRefused {
  // Not a RunError but a type of its own, so that Measure can catch it apart and put both heights
  // into the failure line.
  double LowestCorner;
  double Datum;
};

// The command line's new datum: the proposal, said on standard error, or with --strict-datum
// the end of the file's job.
class ProposalOrFail final : public DatumPolicy {
 public:
  // The file name is held as a view, so the string behind it must outlive this object; Measure
  // passes an element of the command line's file list.
  ProposalOrFail(bool strict, std::string_view file) : strict_(strict), file_(file) {}
  double NewDatum(const RunState& run, double proposal) override {
    if (strict_) throw DatumRefused{run.LowestZ, run.Datum};
    std::string note = "dunexa: ";
    note += file_;
    note += ": lowest corner " + ShortestText(run.LowestZ) + " below the datum " +
            ShortestText(run.Datum) + ": measured at the datum " + ShortestText(proposal) + "\n";
    WriteMessage(note);
    return proposal;
  }

 private:
  bool strict_;
  std::string_view file_;
};

// The file a path names, as the file system tells files apart.
struct FileIdentity {
  // Device and inode together tell one file from another, so two spellings of a path, a symbolic
  // link or a hard link to the same file compare equal.
  dev_t Device = 0;
  ino_t Inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// Gives nothing when stat fails, as it does for a file that does not exist yet and for an empty
// path. Callers rely on both: such a path clashes with nothing and is not recorded.
std::optional<FileIdentity> IdentityOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileIdentity{info.st_dev, info.st_ino};
}

// The steady clock does not jump when the system time is set. Its zero point is arbitrary, so only
// the difference between two readings means anything.
double SecondsNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// One run of the command line over its files.
class CommandLineRun {
 public:
  // Keeps references to all three arguments, which must outlive the run. Progress is shown only
  // without --quiet and with a terminal on standard error, so a redirected error stream gets none.
  CommandLineRun(const CommandLine& line, RunState& run, Tallies& tallies)
      : line_(line),
        run_(run),
        tallies_(tallies),
        format_(MakeResultFormat(line.Format, !line.Levels.empty())),
        progress_line_(SecondsNow, WriteMessage, [] { return TerminalColumns(STDERR_FILENO); }),
        shows_progress_(!line.Quiet && IsTerminal(STDERR_FILENO)) {}

  // Gives the status of the first failure, and a failed file does not stop the ones after it:
  // files ending with 0, 20 and 0 give 20.
  int Run() {
    // Must come before the first Output, which looks at this flag to decide whether standard
    // output can be written at all.
    output_closed_ = TakeClosedStandardStreams();
    // The place for the run's signals: what stops it, and what a fatal one must clean up.
    InstallStopSignals();
    SetLevels(tallies_.Levels, line_.Levels);
    int status = 0;
    // The format's opening text is left out when the report itself goes to standard output. If
    // writing it fails, the loop below ends before the first file is measured.
    if (!ReportsToOutput() && !Output(format_->Start())) status = output_error_;
    for (const std::string& file : line_.Files) {
      // A broken standard output or a pending break leaves the remaining files unmeasured.
      if (output_error_ != 0 || BreakPending()) break;
      const int error = Measure(file);
      if (status == 0) status = error;
    }
    // Measure gives 0 even when its line of results could not be written, so that failure is
    // picked up here. An earlier file's error keeps precedence.
    if (status == 0) status = output_error_;
    EndByStopSignal();
    return status;
  }

 private:
  // ParseCommandLine refuses "-o -" together with levels, so whenever this holds the datum is
  // measured as well.
  bool ReportsToOutput() const { return line_.Output && *line_.Output == "-"; }
  // A run against levels alone measures no datum; every other run does, with its report.
  bool MeasuresDatum() const { return line_.Levels.empty() || line_.DatumGiven; }

  // Gives 0 or the error number of the file's failure.
  int Measure(const std::string& file) {
    // The run state is shared by all files, so every field that depends on the file or the command
    // line is set anew here before the job starts.
    run_.InputPath = file;
    run_.InputName = FileNameField(file);
    // The path is empty in two cases: no datum is measured, or the report goes to standard output.
    // Otherwise it is the -o path or the one derived from the file's name.
    run_.ReportPath = !MeasuresDatum() ? std::string()
                      : line_.Output   ? (ReportsToOutput() ? std::string() : *line_.Output)
                                       : ReportPathFor(file);
    // The job may leave another datum in the run state. Without this reset, a file after one
    // measured at a lowered datum would start from that lowered value instead of the one asked
    // for.
    run_.Datum = line_.Datum;
    // Checked before the job runs, because afterwards the input or the earlier report would
    // already have been replaced.
    if (const char* clash = ReportClash(file)) {
      return Fail(FailedFile{file, ErrorCode::FileAccessDenied, {}}, clash);
    }
    progress_line_.ForFile(file);
    NullProgress no_progress;
    // The casts give both branches the common base type, which the conditional needs in order to
    // bind a reference to either object.
    JobProgress& progress = shows_progress_ ? static_cast<JobProgress&>(progress_line_)
                                            : static_cast<JobProgress&>(no_progress);
    ProposalOrFail proposal(line_.StrictDatum, file);
    NoCorrection no_correction;
    DatumPolicy& policy = MeasuresDatum() ? static_cast<DatumPolicy&>(proposal)
                                          : static_cast<DatumPolicy&>(no_correction);
    MeasuredFile measured{file, run_.ReportPath, {}, 0.0};
    measured.DatumMeasured = MeasuresDatum();
    try {
      measured.Job = RunJob(run_, tallies_, progress, policy);
    } catch (const RunError& error) {
      // The progress line is taken away before the message is written, so the two do not share a
      // row on the terminal; the other handlers do the same.
      progress_line_.Erase();
      const InputPlace place = PlaceOfFailure(run_);
      return Fail(FailedFile{file, error.Code(), place}, nullptr);
    } catch (const DatumRefused& below) {
      progress_line_.Erase();
      CloseInput(run_);
      const std::string detail = "lowest corner " + ShortestText(below.LowestCorner) +
                                 " below the datum " + ShortestText(below.Datum);
      return Fail(FailedFile{file, ErrorCode::CornerBelowDatum, {}}, detail.c_str());
    } catch (const BreakRequested&) {
      progress_line_.Erase();
      CloseInput(run_);
      WriteMessage("dunexa: " + file + ": stopped, no report written\n");
      // A stopped file gets its line on standard error only; the result format is not told of it
      // as it is of a failed one.
      return BreakExitCode;
    }
    // Taken after the job, when the report exists and has its final identity. With an empty report
    // path there is no identity and nothing is recorded.
    if (const auto written = IdentityOf(run_.ReportPath)) reports_.push_back(*written);
    // Read after the job, since the datum may have moved from the one requested.
    measured.DatumUsed = run_.Datum;
    if (ReportsToOutput()) {
      if (!Output(ReportText(ReportHeader{run_.InputName, run_.Datum}, tallies_))) {
        return output_error_;
      }
      return 0;
    }
    // The result is not tested here: a failure stays in output_error_, which ends the loop in Run
    // and becomes the status if no file failed before.
    Output(format_->Measured(measured, tallies_));
    return 0;
  }

  // Why the file's report may not be written where it would go, or null: it would take the
  // place of the input itself, or of the report of a file measured before in this run.
  const char* ReportClash(const std::string& file) const {
    if (run_.ReportPath.empty()) return nullptr;
    const auto report = IdentityOf(run_.ReportPath);
    // A report that does not exist yet can replace nothing.
    if (!report) return nullptr;
    // An input that cannot be found has no identity and so never equals the report; its failure is
    // left to the job.
    if (report == IdentityOf(file)) return "the report would replace the input";
    for (const FileIdentity& earlier : reports_) {
      // For example, a.dxf and a.DXF both lead to a.rep, so the second is refused once the first
      // has its report. Naming the same file twice ends the same way.
      if (*report == earlier) return "the report would replace the report of an earlier file";
    }
    return nullptr;
  }

  // One line on standard error, the failure in the format's own form on standard output.
  int Fail(const FailedFile& failed, const char* detail) {
    // Builds a line such as "dunexa: a.dxf: error 20 (meaning): detail". The place is added only
    // when it is a line or a byte offset, the detail only when it is not null.
    std::string message = "dunexa: ";
    message += failed.File;
    message += ": error " + std::to_string(failed.Error) + " (";
    message += ErrorMeaning(failed.Error);
    message += ")";
    if (failed.Place.Is == InputPlace::Kind::Line) {
      message += " on line " + std::to_string(failed.Place.Number);
    } else if (failed.Place.Is == InputPlace::Kind::Offset) {
      message += " at byte offset " + std::to_string(failed.Place.Number);
    }
    if (detail != nullptr) {
      message += ": ";
      message += detail;
    }
    WriteMessage(message + "\n");
    if (!ReportsToOutput()) Output(format_->Failed(failed));
    return failed.Error;
  }

  // Writes to standard output; a failure there ends the run, told once on standard error.
  bool Output(const std::string& text) {
    // Nothing to write counts as success, even when standard output is closed.
    if (text.empty()) return true;
    try {
      if (output_closed_) {
        // Thrown to the handler just below, so a closed output is reported and remembered exactly
        // like a failed write.
        throw RunError(ErrorCode::InvalidFileHandle, std::source_location::current());
      }
      WriteAll(STDOUT_FILENO, text);
      return true;
    } catch (const RunError& error) {
      output_error_ = error.Code();
      std::string message = "dunexa: standard output: error " + std::to_string(error.Code()) +
                            " (" + std::string(ErrorMeaning(error.Code())) + ")\n";
      WriteMessage(message);
      return false;
    }
  }

  const CommandLine& line_;
  RunState& run_;
  Tallies& tallies_;
  std::unique_ptr<ResultFormat> format_;
  ProgressLine progress_line_;
  bool shows_progress_;
  bool output_closed_ = false;
  // 0 while standard output works. Once set it is not cleared, and Run measures no further file.
  int output_error_ = 0;
  std::vector<FileIdentity> reports_;  // the reports written in this run
};

}  // namespace

// A comma is read as a point, so "2,5" gives 2.5, while "1e5" is refused because no exponent is
// allowed. On refusal datum keeps its old value. Levels are read by the same rules.
bool ParseDatum(std::string_view text, double& datum) {
  std::string number(text);
  for (char& c : number) {
    if (c == ',') c = '.';
  }
  double value = 0.0;
  if (!ParseReal(number, /*allow_exponent=*/false, value)) return false;
  // Written as a negated range test so that a value that is not a number, for which every
  // comparison is false, would be refused too.
  if (!(-DatumLimit <= value && value <= DatumLimit)) return false;
  datum = value;
  return true;
}

std::string ReportPathFor(std::string_view file) {
  const std::size_t folder_end = file.rfind('/');
  const std::size_t name_start = folder_end == std::string_view::npos ? 0 : folder_end + 1;
  const std::size_t point = file.rfind('.');
  std::string report(file);
  // Only a point inside the name, after its first character, starts an extension: a/site.old.dxf
  // gives a/site.old.rep, v.2/site gives v.2/site.rep and a/.dxf gives a/.dxf.rep. The npos test
  // must stay, because npos is greater than any name_start and resize would throw.
  if (point != std::string_view::npos && point > name_start) report.resize(point);
  return report + ".rep";
}

CommandLine ParseCommandLine(int argc, char** argv) {
  CommandLine line;
  // Keeps getopt_long from printing messages of its own; the problem is worded here and written by
  // RunCommandLine.
  opterr = 0;
  optind = 0;  // a fresh scan, whatever was parsed before
  for (;;) {
    const int option = getopt_long(argc, argv, ShortOptions, LongOptions, nullptr);
    if (option == -1) break;
    switch (option) {
      case 'd':
        // When the option is repeated, the last datum counts.
        if (!ParseDatum(optarg, line.Datum)) {
          return Usage("the datum '" + std::string(optarg) + "' is not a number from -1e30 to 1e30");
        }
        line.DatumGiven = true;
        break;
      case LevelOption: {
        double level = 0.0;
        if (!ParseDatum(optarg, level)) {
          return Usage("the level '" + std::string(optarg) +
                       "' is not a number from -1e30 to 1e30");
        }
        // Levels pile up in the order given, and repeated values are kept.
        line.Levels.push_back(level);
        break;
      }
      case StrictDatumOption:
        line.StrictDatum = true;
        break;
      case 'o':
        // Catches -o "" and --output= here, since an empty report path means further on that no
        // report file is written.
        if (*optarg == '\0') return Usage("an empty name for the report");
        line.Output = optarg;
        break;
      case FormatOption: {
        bool known = false;
        for (const auto& format : Formats) {
          if (format.Name == optarg) {
            line.Format = format.Kind;
            known = true;
          }
        }
        if (!known) return Usage("no format '" + std::string(optarg) + "' (text, csv or json)");
        break;
      }
      case 'q':
        line.Quiet = true;
        break;
      case 'h':
        // Returns at once, so help needs no FILE and later words are not looked at; a problem in
        // an earlier word still wins. The version option works the same way.
        line.What = CommandLine::Action::Help;
        return line;
      case VersionOption:
        line.What = CommandLine::Action::Version;
        return line;
      // The colon that opens ShortOptions makes getopt_long return this for a missing value, apart
      // from the question mark it gives for an unknown option.
      case ':':
        return Usage("the option '" + OptionAtFault(argv, optopt) + "' needs a value");
      default:
        return Usage("unknown option '" + OptionAtFault(argv, optopt) + "'");
    }
  }
  // What getopt_long leaves from optind on is not an option, and each such word is taken as a
  // file.
  for (int i = optind; i < argc; ++i) line.Files.emplace_back(argv[i]);
  if (line.Files.empty()) return Usage("no FILE named");
  if (line.Output && line.Files.size() > 1) return Usage("-o names the report of one FILE only");
  // These combinations are tested only after every option has been read, so the order of the
  // options on the command line makes no difference.
  if (!line.Levels.empty()) {
    // Against levels alone there is no datum: no report to place, no corner to refuse.
    if (!line.DatumGiven && line.Output) {
      return Usage("-o with --level needs --datum: no report is written without it");
    }
    if (!line.DatumGiven && line.StrictDatum) {
      return Usage("--strict-datum with --level needs --datum");
    }
    if (line.Output && *line.Output == "-") {
      return Usage("-o - leaves no room on standard output for the levels");
    }
  }
  return line;
}

std::string UsageText() {
  std::string text(UsageLine);
  // The raw string begins with a line break, which ends the usage line. Defaults, limits and exit
  // statuses are written out here by hand and must be changed together with the code.
  text += R"(
Measures the terrain model in each DXF FILE, without the dialogue, and writes its
report beside it: FILE with its extension replaced by .rep. Standard output tells
what each file holds; a file that fails is named on standard error, and the next
one is measured. Without arguments the program asks for the file in its dialogue.

  -d, --datum=Z        the datum (minimum Z to compute volume), default 0;
                       a comma counts as a decimal point
      --strict-datum   a corner below the datum fails the file, with exit
                       status 20, instead of a new pass at the proposed datum
      --level=H        the cut and fill against the level H (as the datum is
                       written); may be given again for more levels, all
                       measured in one pass. Without -d no datum is measured
                       and no report is written
  -o, --output=PATH    the report of the one FILE written to PATH instead;
                       - writes it to standard output, and nothing else there
      --format=FORMAT  what standard output gets for each file: text (a summary,
                       the default), csv (rows of figures) or json (one object
                       a line)
  -q, --quiet          no progress line on standard error
  -h, --help           this text
      --version        the name and version

Exit status: 0 when every file was measured, 64 for a command line that cannot
be run, otherwise the error number of the first file that failed (man dunexa).
)";
  return text;
}

int RunCommandLine(int argc, char** argv, RunState& run, Tallies& tallies) {
  const CommandLine line = ParseCommandLine(argc, argv);
  switch (line.What) {
    case CommandLine::Action::Help:
    case CommandLine::Action::Version:
      try {
        WriteAll(STDOUT_FILENO, line.What == CommandLine::Action::Help
                                    ? UsageText()
                                    : std::string("dunexa " DUNEXA_VERSION "\n"));
      } catch (const RunError& error) {
        // Only the status tells of this failure; no message is written.
        return error.Code();
      }
      return 0;
    case CommandLine::Action::Usage:
      WriteMessage("dunexa: " + line.Problem + "\n" + std::string(UsageLine) +
                   "   (dunexa --help tells more)\n");
      return UsageExitCode;
    case CommandLine::Action::Measure:
      break;
  }
  // The command line is a local that the run refers to, and it lives until Run has returned.
  return CommandLineRun(line, run, tallies).Run();
}

}  // namespace dunexa
