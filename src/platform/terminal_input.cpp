// Reading from the terminal: raw bytes gathered and decoded into key codes, the short wait for
// the rest of an escape sequence, "is a key waiting", and the clock of the tones. Every wait
// wakes for the break key and a resize; what is typed while the terminal is too small to show
// the screen is dropped, never taken as an answer.
// Not doing: the decoding itself (key_decoder), any drawing beyond presenting the screen anew
// after a resize.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <source_location>
#include <span>

#include "platform/key_decoder.h"
#include "platform/program_end.h"
#include "platform/terminal.h"

namespace dunexa {

namespace {

// How long the rest of a key sequence may take after its ESC before the ESC counts as a key.
constexpr int EscapeWaitMilliseconds = 50;

// Blocks the break and resize signals for the time of a check-then-wait, so that one that
// arrives in between wakes the wait (ppoll with the old mask) rather than being missed.
class SignalGate {
 public:
  SignalGate() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGWINCH);
    sigprocmask(SIG_BLOCK, &set, &open_);
  }
  ~SignalGate() { sigprocmask(SIG_SETMASK, &open_, nullptr); }
  SignalGate(const SignalGate&) = delete;
  SignalGate& operator=(const SignalGate&) = delete;
  const sigset_t* Open() const { return &open_; }

 private:
  sigset_t open_;
};

[[noreturn]] void FailRead(int error, const std::source_location& where) {
  throw RunError(ErrorCodeForErrno(error, FileOperation::Read), where);
}

}  // namespace

int Terminal::ReadKey() {
  if (pending_second_ >= 0) {
    int second = pending_second_;
    pending_second_ = -1;
    return second;
  }
  CheckBreak();
  for (;;) {
    if (input_length_ == 0 || TooSmall() || ResizeSignalled()) {
      WaitForInput();
      continue;
    }
    std::span<const unsigned char> bytes(input_.data(), input_length_);
    DecodedKey key = DecodeKey(bytes, input_length_ < input_.size());
    if (!key.Complete) {
      if (WaitForMoreInput(EscapeWaitMilliseconds)) continue;
      key = DecodeKey(std::span<const unsigned char>(input_.data(), input_length_), false);
    }
    Consume(key.Length);
    pending_second_ = key.Second;
    return key.Code;
  }
}

void Terminal::WaitForInput() {
  for (;;) {
    CheckBreak();
    if (ResizeSignalled()) {
      if (last_screen_ != nullptr) {
        Present(*last_screen_);
      } else {
        TakeResize();
      }
      continue;
    }
    // Too small: what is typed is read and dropped until a resize makes room for the screen.
    const bool too_small = TooSmall();
    if (too_small) input_length_ = 0;
    if (!too_small && input_length_ > 0) return;
    int result;
    int error;
    {
      SignalGate gate;
      if (BreakPending() || ResizeSignalled()) continue;
      struct pollfd in {
        STDIN_FILENO, POLLIN, 0
      };
      result = ::ppoll(&in, 1, nullptr, gate.Open());
      error = errno;
    }
    if (result < 0) {
      if (error == EINTR) continue;
      FailRead(error, std::source_location::current());
    }
    if (result > 0) ReadAvailable();
  }
}

bool Terminal::WaitForMoreInput(int milliseconds) {
  if (input_length_ >= input_.size()) return false;
  struct pollfd in {
    STDIN_FILENO, POLLIN, 0
  };
  int result = ::poll(&in, 1, milliseconds);
  if (result < 0) {
    if (errno != EINTR) FailRead(errno, std::source_location::current());
    CheckBreak();
    return false;
  }
  if (result == 0) return false;
  std::size_t before = input_length_;
  ReadAvailable();
  return input_length_ > before;
}

void Terminal::ReadAvailable() {
  if (input_length_ >= input_.size()) return;
  ssize_t n = ::read(STDIN_FILENO, input_.data() + input_length_, input_.size() - input_length_);
  if (n > 0) {
    input_length_ += static_cast<std::size_t>(n);
    return;
  }
  // The end of the input on a terminal means the terminal is gone.
  if (n == 0) FailRead(EIO, std::source_location::current());
  if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) return;
  FailRead(errno, std::source_location::current());
}

void Terminal::Consume(std::size_t count) {
  count = std::min(count, input_length_);
  std::memmove(input_.data(), input_.data() + count, input_length_ - count);
  input_length_ -= count;
}

bool Terminal::KeyWaiting() {
  if (pending_second_ >= 0) return true;
  // Nothing typed on too small a terminal counts.
  if (TooSmall()) return false;
  if (input_length_ > 0) return true;
  struct pollfd in {
    STDIN_FILENO, POLLIN, 0
  };
  return ::poll(&in, 1, 0) > 0 && (in.revents & POLLIN) != 0;
}

void Terminal::Wait(int milliseconds) {
  if (milliseconds <= 0) return;
  struct timespec left {
    milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L
  };
  while (::nanosleep(&left, &left) != 0) {
    if (errno != EINTR) return;
    CheckBreak();
  }
}

}  // namespace dunexa
