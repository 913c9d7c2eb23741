// The test build's hold: the handshake through the fifo the environment names. In any other
// build this file compiles to nothing.
#include "platform/test_hold.h"

#ifdef DUNEXA_TEST_HOLDS

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace dunexa {

namespace {

// Opens the fifo, waiting for the other end; a signal that is handled and returns (a resize,
// the break key) does not end the wait.
int OpenFifo(const char* path, int flags) {
  for (;;) {
    int fd = ::open(path, flags | O_CLOEXEC);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

}  // namespace

void HoldForTest(const char* point) noexcept {
  static std::string held;  // the points held so far, each once
  const char* setting = std::getenv("DUNEXA_TEST_HOLD");
  if (setting == nullptr) return;
  const char* colon = std::strchr(setting, ':');
  if (colon == nullptr) return;
  const std::string wanted(setting, colon);
  if (wanted != point || held.find(wanted + "\n") != std::string::npos) return;
  held += wanted + "\n";
  const char* fifo = colon + 1;
  const std::string line = wanted + "\n";
  int fd = OpenFifo(fifo, O_WRONLY);
  if (fd < 0) return;
  ssize_t ignored = ::write(fd, line.data(), line.size());
  (void)ignored;
  ::close(fd);
  fd = OpenFifo(fifo, O_RDONLY);
  if (fd < 0) return;
  char bytes[64];
  for (;;) {
    const ssize_t n = ::read(fd, bytes, sizeof bytes);
    if (n > 0 || (n < 0 && errno == EINTR)) continue;
    break;
  }
  ::close(fd);
}

}  // namespace dunexa

#endif
