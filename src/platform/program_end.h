// How a run ends: the run-time failure that ends it (an error number and the place of the
// failing call), the break key, the chain of end-of-program handlers that runs once at every
// end, and the exit code.
// Not doing: any output on the console; the handlers do that.
#pragma once

#include <cstdint>
#include <exception>
#include <source_location>

namespace dunexa {

// Error numbers of run-time failures, in the classic numbering the system's users know.
// They are the exit codes of a failed run.
namespace ErrorCode {
inline constexpr int FileNotFound = 2;
inline constexpr int PathNotFound = 3;
inline constexpr int TooManyOpenFiles = 4;
inline constexpr int FileAccessDenied = 5;
inline constexpr int InvalidFileHandle = 6;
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
inline constexpr int FloatingPointOverflow = 205;
}  // namespace ErrorCode

// What a file operation was doing when errno came back, for the mapping below.
enum class FileOperation { Open, Create, Read, Write, Close };
// Maps an errno value to the error number of the table above.
int ErrorCodeForErrno(int error, FileOperation operation);

// The place of a failure: a number for the source file and the line of the failing call.
struct FailureLocation {
  std::uint16_t Segment = 0;
  std::uint16_t Offset = 0;
};
FailureLocation LocationOf(const std::source_location& where);
// The number of a source file of the program (0 for a file not in the table).
std::uint16_t SourceFileNumber(const char* path);

// A run-time failure: ends the run at once and reaches the end-of-program handlers.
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

// The chain of end-of-program handlers. The platform takes the current handler off the chain
// before calling it; a handler that wants the previous one to run puts it back as the next.
class ProgramEnd {
 public:
  struct Handler {
    void (*Run)(ProgramEnd&, void* context) = nullptr;
    void* Context = nullptr;
    explicit operator bool() const { return Run != nullptr; }
  };

  // Registers a handler and gives back the one registered before it.
  Handler Install(Handler handler);
  // The handler that runs next; a running handler sets it to hand on.
  Handler Next;

  int ExitCode = 0;
  bool HasLocation = false;
  FailureLocation Location{};
  void ClearLocation() { HasLocation = false; }

  // Records how the run ended.
  void EndNormally() {
    ExitCode = 0;
    HasLocation = false;
  }
  void EndWithFailure(const RunError& error);
  void EndWithBreak() {
    ExitCode = BreakExitCode;
    HasLocation = false;
  }

  // Runs the chain once, then, when a failure location is still set, prints the platform's own
  // failure message on standard error. A handler that fails ends the chain with a plain message
  // on standard error instead of running again. Gives back the exit code (0 to 255).
  int Finish();

 private:
  bool finished_ = false;
};

}  // namespace dunexa
