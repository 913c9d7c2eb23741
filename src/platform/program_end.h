// How a run ends: the run-time failure that ends it (an error number and the place of the
// failing call), the break key, the end-of-program handler that runs once at every end, and the
// exit code.
// Not doing: any output on the console; the handler does that.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <source_location>
#include <span>
#include <string_view>

namespace dunexa {

// Error numbers of run-time failures, in the classic numbering the system's users know.
// They are the exit codes of a failed run. Each has its meaning in ErrorTable.
namespace ErrorCode {
inline constexpr int FileNotFound = 2;
inline constexpr int PathNotFound = 3;
inline constexpr int TooManyOpenFiles = 4;
inline constexpr int FileAccessDenied = 5;
inline constexpr int InvalidFileHandle = 6;
// The command line's --strict-datum: a corner lies below the datum. No run-time failure has it.
inline constexpr int CornerBelowDatum = 20;
inline constexpr int DiskReadError = 100;
inline constexpr int DiskWriteError = 101;
inline constexpr int FileNotOpen = 103;
inline constexpr int FileNotOpenForInput = 104;
inline constexpr int FileNotOpenForOutput = 105;
inline constexpr int InvalidNumericFormat = 106;
inline constexpr int DiskWriteProtected = 150;
inline constexpr int DriveNotReady = 152;
inline constexpr int DeviceWriteFault = 160;
inline constexpr int DeviceReadFault = 161;
inline constexpr int HardwareFailure = 162;
// A block placed inside itself, or placements nested deeper than the reader follows.
inline constexpr int StackOverflow = 202;
// More distinct layers or colours than a table holds.
inline constexpr int OutOfMemory = 203;
// A side, area, volume or sum that is not finite.
inline constexpr int FloatingPointOverflow = 205;
// A drawing that would place more faces than a run counts.
inline constexpr int ArithmeticOverflow = 215;
}  // namespace ErrorCode

// An error number and its meaning, as the README's table of errors gives them.
struct ErrorEntry {
  int Number;
  std::string_view Meaning;
};
// Every error number, in increasing order. This is the one list: the README's table is checked
// against it.
std::span<const ErrorEntry> ErrorTable();
// The meaning of an error number; empty for a number not in the table.
std::string_view ErrorMeaning(int code);

// What a file operation was doing when errno came back, for the mapping below.
enum class FileOperation { Open, Create, Read, Write, Close };
// Maps an errno value to the error number of the table above.
int ErrorCodeForErrno(int error, FileOperation operation);

// The place of a failure: the number of the source file and the line of the failing call.
struct FailureLocation {
  std::uint16_t SourceFile = 0;
  std::uint16_t Line = 0;
};
FailureLocation LocationOf(const std::source_location& where);
// The source files a failure location can name, as paths from the project's top folder, file
// number 1 first. Numbers are never reused: a new file goes at the end.
std::span<const std::string_view> SourceFileTable();
// The number of a source file of the program (0 for a file not in the table).
std::uint16_t SourceFileNumber(std::string_view path);

// A run-time failure: ends the run at once and reaches the end-of-program handler.
class RunError : public std::exception {
 public:
  RunError(int code, FailureLocation where) : code_(code), where_(where) {}
  RunError(int code, const std::source_location& where) : code_(code), where_(LocationOf(where)) {}
  int Code() const { return code_; }
  FailureLocation Where() const { return where_; }
  const char* what() const noexcept override { return "run-time failure"; }

 private:
  int code_;
  FailureLocation where_;
};

// The break key (Ctrl+C): ends the run with exit code 255 and no notice.
struct BreakRequested : std::exception {
  const char* what() const noexcept override { return "break"; }
};
inline constexpr int BreakExitCode = 255;

// Set from a signal handler when the break key is pressed; blocking waits and the file reader
// look at it and raise BreakRequested.
void RequestBreak() noexcept;
bool BreakPending() noexcept;
// Forgets a break that was asked for (a new run in the same process).
void ClearBreak() noexcept;
// Throws BreakRequested when the break key has been pressed.
void CheckBreak();

// How the run ended and the one end-of-program handler, run once at every end. A handler that
// takes the place of another keeps the one Install gives back and calls it to hand on.
class ProgramEnd {
 public:
  using Handler = std::function<void(ProgramEnd&)>;

  // Makes `handler` the one that runs at the end and gives back the one it replaces.
  Handler Install(Handler handler);

  int ExitCode = 0;
  // Where the run-time failure that ended the run happened; a handler that has reported it
  // resets it.
  std::optional<FailureLocation> Location;

  // Records how the run ended.
  void EndNormally() {
    ExitCode = 0;
    Location.reset();
  }
  void EndWithFailure(const RunError& error) {
    ExitCode = error.Code();
    Location = error.Where();
  }
  void EndWithBreak() {
    ExitCode = BreakExitCode;
    Location.reset();
  }

  // Runs the handler once, then, when a failure location is still set, prints the platform's
  // own failure message on standard error. A handler that fails leaves that message in place of
  // whatever it was showing. Gives back the exit code (0 to 255); a second call runs nothing.
  int Finish();

 private:
  Handler handler_;
};

}  // namespace dunexa
