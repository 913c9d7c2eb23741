// The standard streams of a run without a terminal.
#include "platform/standard_streams.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/program_end.h"

namespace dunexa {

// These calls work straight on descriptors and keep no state between them. Closed standard
// descriptors have to be filled before the run opens its own files, since an open takes the lowest
// free number. Both write loops drop the bytes each write accepted and retry on EINTR; one throws
// on failure, the other returns.
bool TakeClosedStandardStreams() {
  bool output_closed = false;
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is the one that is closed: the open takes it.
    const int taken = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    // If the open for 0 failed, the one for 1 gets 0, a write-only standard input, so it is given
    // up.
    if (taken >= 0 && taken != fd) ::close(taken);
    output_closed = output_closed || fd == STDOUT_FILENO;
  }
  return output_closed;
}

bool IsTerminal(int fd) { return ::isatty(fd) == 1; }

int TerminalColumns(int fd) {
  struct winsize size {};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 80;
  return size.ws_col;
}

void WriteAll(int fd, std::string_view bytes, std::source_location where) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw RunError(ErrorCodeForErrno(errno, FileOperation::Write), where);
    }
    // Zero sets no errno to map, and going round again might never end.
    if (n == 0) throw RunError(ErrorCode::DiskWriteError, where);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void WriteMessage(std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const ssize_t n = ::write(STDERR_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace dunexa
