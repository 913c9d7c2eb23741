// The terminal backend: raw mode through termios, the screen drawn with ANSI sequences on the
// terminal's normal screen (only the cells that changed since the last Present), keys read and
// decoded, the bell for tones, and the terminal put back as it was found on every way out,
// fatal signals included.
// Not doing: the alternate screen, mouse input, any terminal database beyond TERM=linux.
#include "platform/terminal.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <span>

#include "platform/key_decoder.h"
#include "platform/program_end.h"

namespace dunexa {

namespace {

// How long the rest of a key sequence may take after its ESC before the ESC counts as a key.
constexpr int EscapeWaitMilliseconds = 50;
constexpr int BellMilliseconds = 75;
constexpr unsigned char RuleChar = 0xC4;  // code page 437 horizontal line
constexpr const char* EnlargeRequest = "Please enlarge the terminal to 80 x 25";

// PC palette number to ANSI colour number: PC 1 is blue where ANSI 4 is, PC 4 red where ANSI 1
// is, PC 6 brown is ANSI 3, and 8 to 15 are the bright versions of 0 to 7.
constexpr int AnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int TextSgr(int pc) { return (pc < 8 ? 30 : 90) + AnsiColour[pc & 7]; }
int BackgroundSgr(int pc) { return (pc < 8 ? 40 : 100) + AnsiColour[pc & 7]; }

// State the signal handlers reach: the terminal settings to go back to and the bytes that
// undo the program's terminal modes, both prepared before any signal can need them.
struct termios saved_termios;
volatile std::sig_atomic_t termios_saved = 0;
volatile std::sig_atomic_t resize_pending = 0;
char restore_sequence[64];
volatile std::sig_atomic_t restore_length = 0;

constexpr int FatalSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE};
constexpr std::size_t FatalCount = sizeof FatalSignals / sizeof FatalSignals[0];
struct sigaction previous_fatal[FatalCount];
bool fatal_installed[FatalCount] = {};
struct sigaction previous_interrupt;
struct sigaction previous_resize;

extern "C" void OnInterrupt(int) { RequestBreak(); }
extern "C" void OnResize(int) { resize_pending = 1; }

// Async-signal-safe: write, tcsetattr, signal and raise only.
extern "C" void OnFatalSignal(int signal_number) {
  int saved_errno = errno;
  if (restore_length > 0) {
    ssize_t ignored =
        ::write(STDOUT_FILENO, restore_sequence, static_cast<std::size_t>(restore_length));
    (void)ignored;
  }
  if (termios_saved != 0) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_termios);
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
  errno = saved_errno;
}

void InstallHandlers() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a blocking wait must see EINTR to notice the break key or a resize.
  action.sa_flags = 0;
  action.sa_handler = OnInterrupt;
  sigaction(SIGINT, &action, &previous_interrupt);
  action.sa_handler = OnResize;
  sigaction(SIGWINCH, &action, &previous_resize);
  action.sa_handler = OnFatalSignal;
  action.sa_flags = SA_RESETHAND;
  for (std::size_t i = 0; i < FatalCount; ++i) {
    struct sigaction current {};
    sigaction(FatalSignals[i], nullptr, &current);
    // A hang-up or termination that the caller chose to ignore stays ignored.
    bool ignorable = FatalSignals[i] == SIGHUP || FatalSignals[i] == SIGTERM;
    if (ignorable && current.sa_handler == SIG_IGN) continue;
    sigaction(FatalSignals[i], &action, &previous_fatal[i]);
    fatal_installed[i] = true;
  }
}

void RemoveHandlers() {
  for (std::size_t i = 0; i < FatalCount; ++i) {
    if (fatal_installed[i]) sigaction(FatalSignals[i], &previous_fatal[i], nullptr);
    fatal_installed[i] = false;
  }
  sigaction(SIGWINCH, &previous_resize, nullptr);
  sigaction(SIGINT, &previous_interrupt, nullptr);
}

// Puts the restore bytes in place for the fatal-signal handler: colours reset, ASCII set,
// autowrap on, cursor shown and standing on `row`, column 1.
void PrepareRestoreSequence(int row) {
  restore_length = 0;
  int n = std::snprintf(restore_sequence, sizeof restore_sequence,
                        "\x1b[0m\x1b(B\x1b[?7h\x1b[?25h\x1b[%d;1H", row);
  if (n > 0 && static_cast<std::size_t>(n) < sizeof restore_sequence) restore_length = n;
}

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

bool StandardStreamsAreTerminals() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

Terminal::Terminal() {
  if (::tcgetattr(STDIN_FILENO, &saved_termios) != 0) {
    throw RunError(ErrorCodeForErrno(errno, FileOperation::Open), std::source_location::current());
  }
  termios_saved = 1;
  std::setlocale(LC_CTYPE, "");
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  const char* term = std::getenv("TERM");
  linux_console_ = term != nullptr && std::strcmp(term, "linux") == 0;

  struct termios raw = saved_termios;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF);
  // ISIG stays on for the break key; NOFLSH keeps a half-sent screen update from being cut.
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  raw.c_lflag |= NOFLSH;
  raw.c_cflag = (raw.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  raw.c_cc[VINTR] = 3;  // Ctrl+C
  raw.c_cc[VQUIT] = _POSIX_VDISABLE;
  raw.c_cc[VSUSP] = _POSIX_VDISABLE;

  QuerySize();
  InstallHandlers();
  if (::tcsetattr(STDIN_FILENO, TCSADRAIN, &raw) != 0) {
    int error = errno;
    RemoveHandlers();
    termios_saved = 0;
    restore_length = 0;
    throw RunError(ErrorCodeForErrno(error, FileOperation::Write), std::source_location::current());
  }
  active_ = true;
  try {
    Emit("\x1b[0m\x1b(B\x1b[?7l\x1b[2J\x1b[H");
    Flush();
  } catch (...) {
    LeaveTerminal();
    throw;
  }
}

Terminal::~Terminal() {
  if (!active_) return;
  if (last_screen_ != nullptr) {
    Restore(*last_screen_);
  } else {
    LeaveTerminal();
  }
}

void Terminal::QuerySize() {
  struct winsize size {};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows_ = size.ws_row;
    columns_ = size.ws_col;
  }
  // The shell's prompt goes below the screen, or on row 25, which the program leaves blank at
  // its ends; below the enlarge request when that is what is shown.
  int row =
      TooSmall() ? std::min(2, rows_) : (rows_ > Screen::Rows ? Screen::Rows + 1 : Screen::Rows);
  PrepareRestoreSequence(row);
}

bool Terminal::TooSmall() const { return rows_ < Screen::Rows || columns_ < Screen::Columns; }

void Terminal::TakeResize() {
  if (resize_pending == 0) return;
  resize_pending = 0;
  QuerySize();
  // After a resize the terminal may have moved or dropped anything: draw everything anew.
  shown_valid_ = false;
  clear_needed_ = true;
  request_shown_ = false;
}

void Terminal::Present(const Screen& screen) {
  if (!active_) return;
  last_screen_ = &screen;
  TakeResize();
  if (TooSmall()) {
    if (!request_shown_) ShowEnlargeRequest();
  } else {
    request_shown_ = false;
    Draw(screen);
  }
  Flush();
}

void Terminal::ShowEnlargeRequest() {
  UseLineDrawing(false);
  Emit("\x1b[0m\x1b[2J\x1b[H");
  std::string_view request = EnlargeRequest;
  Emit(request.substr(0, static_cast<std::size_t>(std::max(columns_ - 1, 0))));
  Emit("\x1b[?25h");
  text_ = background_ = -1;
  cursor_column_ = cursor_row_ = 0;
  shown_valid_ = false;
  clear_needed_ = true;
  request_shown_ = true;
}

void Terminal::Draw(const Screen& screen) {
  const bool full = !shown_valid_;
  bool drawing = false;
  if (full) {
    Emit("\x1b[?25l");
    if (clear_needed_) {
      // Blanks are drawn as cells with their own colours below; this clear only wipes what
      // a resize or the enlarge request left, outside the 80 by 25 area included.
      UseLineDrawing(false);
      Emit("\x1b[0m\x1b[2J");
      clear_needed_ = false;
    }
    text_ = background_ = -1;
    cursor_column_ = cursor_row_ = 0;
    drawing = true;
  }
  for (int row = 1; row <= Screen::Rows; ++row) {
    for (int column = 1; column <= Screen::Columns; ++column) {
      const Cell& cell = screen.At(column, row);
      Cell& shown = shown_[static_cast<std::size_t>((row - 1) * Screen::Columns + (column - 1))];
      if (!full && cell == shown) continue;
      if (!drawing) {
        Emit("\x1b[?25l");
        drawing = true;
      }
      MoveCursor(column, row);
      SetColours(cell.TextColour, cell.Background);
      PutCell(cell.Char);
      shown = cell;
    }
  }
  shown_valid_ = true;
  if (drawing || screen.Column() != shown_column_ || screen.Row() != shown_row_) {
    UseLineDrawing(false);
    MoveCursor(screen.Column(), screen.Row());
    Emit("\x1b[?25h");
    shown_column_ = screen.Column();
    shown_row_ = screen.Row();
  }
}

void Terminal::MoveCursor(int column, int row) {
  if (column == cursor_column_ && row == cursor_row_) return;
  Emit("\x1b[");
  EmitNumber(row);
  Emit(";");
  EmitNumber(column);
  Emit("H");
  cursor_column_ = column;
  cursor_row_ = row;
}

void Terminal::SetColours(int text, int background) {
  if (text == text_ && background == background_) return;
  Emit("\x1b[");
  EmitNumber(TextSgr(text));
  Emit(";");
  EmitNumber(BackgroundSgr(background));
  Emit("m");
  text_ = text;
  background_ = background;
}

void Terminal::PutCell(unsigned char ch) {
  if (ch == RuleChar) {
    if (utf8_) {
      Emit("\xE2\x94\x80");  // U+2500
    } else {
      UseLineDrawing(true);
      Emit("q");
    }
  } else {
    UseLineDrawing(false);
    char shown = (ch >= 32 && ch < 127) ? static_cast<char>(ch) : '?';
    Emit(std::string_view(&shown, 1));
  }
  // Autowrap is off: after column 80 the cursor stays put, so it is left as unknown there.
  ++cursor_column_;
}

void Terminal::UseLineDrawing(bool on) {
  if (on == line_drawing_) return;
  Emit(on ? "\x1b(0" : "\x1b(B");
  line_drawing_ = on;
}

void Terminal::Emit(std::string_view bytes) {
  if (output_length_ + bytes.size() > output_.size()) Flush();
  std::memcpy(output_.data() + output_length_, bytes.data(), bytes.size());
  output_length_ += bytes.size();
}

void Terminal::EmitNumber(int value) {
  char digits[12];
  int n = std::snprintf(digits, sizeof digits, "%d", value);
  Emit(std::string_view(digits, static_cast<std::size_t>(std::max(n, 0))));
}

void Terminal::Flush() {
  std::size_t done = 0;
  while (done < output_length_) {
    ssize_t n = ::write(STDOUT_FILENO, output_.data() + done, output_length_ - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    int error = n < 0 ? errno : EIO;
    if (error == EINTR) continue;
    if (error == EAGAIN || error == EWOULDBLOCK) {
      struct pollfd out {
        STDOUT_FILENO, POLLOUT, 0
      };
      if (::poll(&out, 1, -1) >= 0 || errno == EINTR) continue;
      error = errno;
    }
    output_length_ = 0;
    if (restoring_) return;
    throw RunError(ErrorCodeForErrno(error, FileOperation::Write), std::source_location::current());
  }
  output_length_ = 0;
}

int Terminal::ReadKey() {
  if (pending_second_ >= 0) {
    int second = pending_second_;
    pending_second_ = -1;
    return second;
  }
  CheckBreak();
  for (;;) {
    if (input_length_ == 0 || TooSmall() || resize_pending != 0) {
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
    if (resize_pending != 0) {
      if (last_screen_ != nullptr) {
        Present(*last_screen_);
      } else {
        TakeResize();
      }
      continue;
    }
    // Too small: nothing is read until a resize makes room for the screen.
    const bool too_small = TooSmall();
    if (!too_small && input_length_ > 0) return;
    int result;
    int error;
    {
      SignalGate gate;
      if (BreakPending() || resize_pending != 0) continue;
      struct pollfd in {
        STDIN_FILENO, POLLIN, 0
      };
      result = too_small ? ::ppoll(nullptr, 0, nullptr, gate.Open())
                         : ::ppoll(&in, 1, nullptr, gate.Open());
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
  if (pending_second_ >= 0 || input_length_ > 0) return true;
  struct pollfd in {
    STDIN_FILENO, POLLIN, 0
  };
  return ::poll(&in, 1, 0) > 0 && (in.revents & POLLIN) != 0;
}

void Terminal::StartTone(int hertz) {
  if (!active_) return;
  if (linux_console_) {
    // The Linux console sets the bell's pitch and length by these private sequences.
    Emit("\x1b[10;");
    EmitNumber(hertz);
    Emit("]\x1b[11;");
    EmitNumber(BellMilliseconds);
    Emit("]");
  }
  Emit("\a");
  Flush();
}

void Terminal::StopTone() {}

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

void Terminal::Restore(const Screen& screen) {
  if (!active_) return;
  restoring_ = true;
  try {
    Present(screen);
  } catch (...) {
    // The terminal may be gone; what can be restored still is.
  }
  LeaveTerminal();
}

void Terminal::LeaveTerminal() {
  if (!active_) return;
  restoring_ = true;
  try {
    output_length_ = 0;
    if (restore_length > 0) {
      Emit(std::string_view(restore_sequence, static_cast<std::size_t>(restore_length)));
    }
    Flush();
  } catch (...) {
  }
  line_drawing_ = false;
  ::tcsetattr(STDIN_FILENO, TCSADRAIN, &saved_termios);
  termios_saved = 0;
  restore_length = 0;
  RemoveHandlers();
  active_ = false;
}

}  // namespace dunexa
