// The end of a run: error numbers, failure locations, the break flag and the handler chain.
#include "platform/program_end.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>

namespace dunexa {

namespace {

volatile std::sig_atomic_t break_pending = 0;

// The source files that raise run-time failures, numbered for the failure notice. The number
// is the first figure of the location; keep the order (append only), the README lists it.
constexpr const char* SourceFiles[] = {
    "driver/program_driver.cpp",        // 1
    "dxf/face_scanner.cpp",             // 2
    "tallies/report_file.cpp",          // 3
    "platform/text_file.cpp",           // 4
    "platform/terminal.cpp",            // 5
    "console/console.cpp",              // 6
    "console/prompts.cpp",              // 7
    "console/termination_handler.cpp",  // 8
    "main.cpp",                         // 9
    "platform/terminal_output.cpp",     // 10
    "platform/terminal_input.cpp",      // 11
};

bool EndsWith(const char* text, const char* suffix) {
  std::size_t n = std::strlen(text);
  std::size_t m = std::strlen(suffix);
  return n >= m && std::strcmp(text + (n - m), suffix) == 0 && (n == m || text[n - m - 1] == '/');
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

std::uint16_t SourceFileNumber(const char* path) {
  std::uint16_t number = 1;
  for (const char* file : SourceFiles) {
    if (EndsWith(path, file)) return number;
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
  Handler previous = Next;
  Next = handler;
  return previous;
}

void ProgramEnd::EndWithFailure(const RunError& error) {
  ExitCode = error.Code();
  HasLocation = true;
  Location = error.Where();
}

int ProgramEnd::Finish() {
  if (!finished_) {
    finished_ = true;
    try {
      while (Next) {
        Handler handler = Next;
        Next = Handler{};
        handler.Run(*this, handler.Context);
      }
    } catch (const BreakRequested&) {
      // The break key at the notice ends the wait like any other key.
      Next = Handler{};
      HasLocation = false;
    } catch (const std::exception&) {
      // A failure inside a handler is not reported through the chain again: the platform's
      // own message below stands in for the notice.
      Next = Handler{};
      HasLocation = true;
    }
    if (HasLocation) {
      char text[96];
      std::snprintf(text, sizeof text, "Runtime error %d at %u:%u.\n", ExitCode,
                    static_cast<unsigned>(Location.Segment),
                    static_cast<unsigned>(Location.Offset));
      WriteStandardError(text);
      HasLocation = false;
    }
  }
  return ExitCode & 0xFF;
}

}  // namespace dunexa
