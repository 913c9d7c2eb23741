// The end of a run: error numbers, failure locations, the break flag and the end-of-program
// handler.
#include "platform/program_end.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <utility>

namespace dunexa {

namespace {

volatile std::sig_atomic_t break_pending = 0;

constexpr ErrorEntry Errors[] = {
    {ErrorCode::FileNotFound, "file not found"},
    {ErrorCode::PathNotFound, "path not found"},
    {ErrorCode::TooManyOpenFiles, "too many open files"},
    {ErrorCode::FileAccessDenied, "file access denied"},
    {ErrorCode::InvalidFileHandle, "invalid file handle"},
    {ErrorCode::CornerBelowDatum, "a corner below the datum"},
    {ErrorCode::DiskReadError, "disk read error"},
    {ErrorCode::DiskWriteError, "disk write error"},
    {ErrorCode::FileNotOpen, "file not open"},
    {ErrorCode::FileNotOpenForInput, "file not open for input"},
    {ErrorCode::FileNotOpenForOutput, "file not open for output"},
    {ErrorCode::InvalidNumericFormat, "invalid numeric format"},
    {ErrorCode::DiskWriteProtected, "disk is write-protected"},
    {ErrorCode::DriveNotReady, "drive not ready"},
    {ErrorCode::DeviceWriteFault, "device write fault"},
    {ErrorCode::DeviceReadFault, "device read fault"},
    {ErrorCode::HardwareFailure, "hardware failure"},
    {ErrorCode::StackOverflow, "stack overflow"},
    {ErrorCode::OutOfMemory, "out of memory"},
    {ErrorCode::FloatingPointOverflow, "floating-point overflow"},
    {ErrorCode::ArithmeticOverflow, "arithmetic overflow"},
};

// The source files that raise run-time failures, numbered for the failure notice. The number
// is the first figure of the location; keep the order (append only). The README's table of
// file numbers is checked against this one, and this one against the files of src/ that can
// raise a failure (a call of the byte source's reads raises it at the reader that calls).
constexpr std::string_view SourceFiles[] = {
    "src/driver/program_driver.cpp",        // 1
    "src/dxf/face_scanner.cpp",             // 2
    "src/tallies/report_file.cpp",          // 3
    "src/platform/text_file.cpp",           // 4
    "src/platform/terminal.cpp",            // 5
    "src/console/console.cpp",              // 6
    "src/console/prompts.cpp",              // 7
    "src/console/termination_handler.cpp",  // 8
    "src/main.cpp",                         // 9
    "src/dxf/byte_source.cpp",              // 10
    "src/platform/terminal_output.cpp",     // 11
    "src/platform/terminal_input.cpp",      // 12
    "src/dxf/text_pairs.cpp",               // 13
    "src/dxf/binary_pairs.cpp",             // 14
    "src/driver/job.cpp",                   // 15
    "src/dxf/input_place.cpp",              // 16
    "src/driver/command_line.cpp",          // 17
    "src/platform/standard_streams.cpp",    // 18
    "src/tallies/tallies.cpp",              // 19
    "src/dxf/binary_pairs.h",               // 20
};

// `path` is `name` or ends in "/" and `name`: folder names are matched whole, and the compiler's
// path of a source file, absolute or from the top folder, finds its entry.
bool NamesFile(std::string_view path, std::string_view name) {
  return path.ends_with(name) &&
         (path.size() == name.size() || path[path.size() - name.size() - 1] == '/');
}

void WriteStandardError(const char* text) {
  std::size_t left = std::strlen(text);
  while (left > 0) {
    ssize_t n = ::write(STDERR_FILENO, text, left);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return;
    }
    text += n;
    left -= static_cast<std::size_t>(n);
  }
}

}  // namespace

int ErrorCodeForErrno(int error, FileOperation operation) {
  switch (error) {
    case ENOENT:
      // Creating a file fails so only when a folder of its path is missing.
      return operation == FileOperation::Create ? ErrorCode::PathNotFound : ErrorCode::FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return ErrorCode::PathNotFound;
    case EMFILE:
    case ENFILE:
      return ErrorCode::TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
    case EEXIST:
      return ErrorCode::FileAccessDenied;
    case EBADF:
      return ErrorCode::InvalidFileHandle;
    case EROFS:
      return ErrorCode::DiskWriteProtected;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return ErrorCode::DiskWriteError;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return ErrorCode::DriveNotReady;
    case EIO:
      return operation == FileOperation::Read ? ErrorCode::DeviceReadFault
                                              : ErrorCode::DeviceWriteFault;
    default:
      break;
  }
  switch (operation) {
    case FileOperation::Read:
      return ErrorCode::DiskReadError;
    case FileOperation::Write:
    case FileOperation::Close:
      return ErrorCode::DiskWriteError;
    case FileOperation::Open:
    case FileOperation::Create:
      return ErrorCode::FileAccessDenied;
  }
  return ErrorCode::HardwareFailure;
}

std::span<const ErrorEntry> ErrorTable() { return Errors; }

std::string_view ErrorMeaning(int code) {
  for (const ErrorEntry& entry : Errors) {
    if (entry.Number == code) return entry.Meaning;
  }
  return {};
}

std::span<const std::string_view> SourceFileTable() { return SourceFiles; }

std::uint16_t SourceFileNumber(std::string_view path) {
  std::uint16_t number = 1;
  for (std::string_view name : SourceFiles) {
    if (NamesFile(path, name)) return number;
    ++number;
  }
  return 0;
}

FailureLocation LocationOf(const std::source_location& where) {
  return FailureLocation{SourceFileNumber(where.file_name()),
                         static_cast<std::uint16_t>(where.line() & 0xFFFFu)};
}

void RequestBreak() noexcept { break_pending = 1; }
bool BreakPending() noexcept { return break_pending != 0; }
void ClearBreak() noexcept { break_pending = 0; }
void CheckBreak() {
  if (break_pending != 0) throw BreakRequested();
}

ProgramEnd::Handler ProgramEnd::Install(Handler handler) {
  std::swap(handler, handler_);
  return handler;
}

int ProgramEnd::Finish() {
  // Taken out before it runs: the handler runs once, whatever happens in it.
  Handler handler = std::exchange(handler_, nullptr);
  if (handler) {
    try {
      handler(*this);
    } catch (const BreakRequested&) {
      // The break key at the notice ends the wait like any other key.
      Location.reset();
    } catch (const std::exception&) {
      // A failure inside the handler is not reported through it again: the platform's own
      // message below stands in for the notice.
      if (!Location) Location = FailureLocation{};
    }
  }
  if (Location) {
    char text[96];
    std::snprintf(text, sizeof text, "Runtime error %d at %u:%u.\n", ExitCode,
                  static_cast<unsigned>(Location->SourceFile),
                  static_cast<unsigned>(Location->Line));
    WriteStandardError(text);
    Location.reset();
  }
  return ExitCode & 0xFF;
}

}  // namespace dunexa
