// Taking the terminal over and giving it back: raw mode through termios, the terminal's size,
// the break and resize signals, the keys typed while the terminal is too small dropped, and the
// terminal put back as it was found on every way out, fatal signals included (the terminal's
// step of platform/fatal_signals), from bytes prepared before any signal can need them; the
// shell's prompt then starts a blank line of its own in the terminal's default colours.
// Not doing: drawing or reading (terminal_output.cpp, terminal_input.cpp).
#include "platform/terminal.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <optional>
#include <source_location>
#include <string>

#include "platform/fatal_signals.h"
#include "platform/program_end.h"

namespace dunexa {

namespace {

// State the signal handlers reach: the terminal settings to go back to and the bytes that
// undo the program's terminal modes, both prepared before any signal can need them. The fatal
// signals themselves are caught by platform/fatal_signals, which runs the terminal's step.
struct termios saved_termios;
volatile std::sig_atomic_t termios_saved = 0;
volatile std::sig_atomic_t resize_pending = 0;
// The restore bytes change while the program runs; they are kept in two slots, the one not in
// use written and then made current, so that a signal always finds a whole sequence.
struct RestoreBytes {
  char Bytes[96];
  std::size_t Length;
};
RestoreBytes restore_slots[2];
volatile std::sig_atomic_t restore_slot = 0;  // 1 or 2; 0 when there is nothing to write

struct sigaction previous_interrupt;
struct sigaction previous_resize;
// Set by the resize signal when the terminal it reports is too small to show the screen: keys
// typed since then were typed blind, even when the terminal has grown again before the program
// looks at its size.
volatile std::sig_atomic_t small_seen = 0;

bool SizeTooSmall(int rows, int columns) {
  return rows < Screen::Rows || columns < Screen::Columns;
}

extern "C" void OnInterrupt(int) { RequestBreak(); }
extern "C" void OnResize(int) {
  const int saved_errno = errno;
  struct winsize size {};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && SizeTooSmall(size.ws_row, size.ws_col)) {
    small_seen = 1;
  }
  resize_pending = 1;
  errno = saved_errno;
}

// The terminal's step of the way out on a fatal signal (platform/fatal_signals.h):
// async-signal-safe, write and tcsetattr only.
void RestoreOnFatalSignal() noexcept {
  int slot = restore_slot;
  std::atomic_signal_fence(std::memory_order_acquire);
  if (slot != 0) {
    const RestoreBytes& restore = restore_slots[slot - 1];
    ssize_t ignored = ::write(STDOUT_FILENO, restore.Bytes, restore.Length);
    (void)ignored;
  }
  if (termios_saved != 0) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_termios);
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
  SetTerminalRestoreStep(RestoreOnFatalSignal);
}

void RemoveHandlers() {
  SetTerminalRestoreStep(nullptr);
  sigaction(SIGWINCH, &previous_resize, nullptr);
  sigaction(SIGINT, &previous_interrupt, nullptr);
}

// The program's terminal modes undone: colours reset, ASCII set, autowrap on, cursor shown, and
// on the Linux console the bell's pitch and length back to their defaults.
const char* RestoreModes(bool linux_console) {
  return linux_console ? "\x1b[0m\x1b(B\x1b[?7h\x1b[?25h\x1b[10]\x1b[11]"
                       : "\x1b[0m\x1b(B\x1b[?7h\x1b[?25h";
}

// The text of a row, in the characters the terminal shows for it.
std::string RowText(const Screen& screen, int row) {
  std::string text;
  for (int column = 1; column <= Screen::Columns; ++column) {
    const unsigned char ch = screen.At(column, row).Char;
    text += (ch >= 32 && ch < 127) ? static_cast<char>(ch) : '?';
  }
  return text;
}

// The screen's last line of text without the blanks around it: its last row that shows a
// character, joined to the rows before it that it runs on from (text up to column 80 above,
// text from column 1 on this row). Empty for a blank screen.
std::string LastLineOf(const Screen& screen) {
  int last = Screen::Rows;
  while (last >= 1 && RowText(screen, last).find_first_not_of(' ') == std::string::npos) --last;
  if (last < 1) return std::string();
  int first = last;
  while (first > 1 && screen.At(1, first).Char != ' ' &&
         screen.At(Screen::Columns, first - 1).Char != ' ') {
    --first;
  }
  std::string line;
  for (int row = first; row <= last; ++row) line += RowText(screen, row);
  const std::size_t start = line.find_first_not_of(' ');
  return line.substr(start, line.find_last_not_of(' ') - start + 1);
}

// Puts the restore bytes in place for every way out: colours reset, ASCII set, autowrap on,
// cursor shown, on the Linux console the bell's pitch and length back to their defaults, then
// the cursor at the start of the prompt's row, a fresh line when that row holds program text,
// and the row erased. The colours are reset first, so that the new line and the erased row are
// in the terminal's default colours.
void PrepareRestoreSequence(ShellPromptPlace place, bool linux_console) {
  const int slot = restore_slot == 1 ? 2 : 1;
  RestoreBytes& restore = restore_slots[slot - 1];
  int n = std::snprintf(restore.Bytes, sizeof restore.Bytes, "%s\x1b[%d;1H%s\x1b[2K",
                        RestoreModes(linux_console), place.Row, place.NewLine ? "\r\n" : "");
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof restore.Bytes) return;
  restore.Length = static_cast<std::size_t>(n);
  std::atomic_signal_fence(std::memory_order_release);
  restore_slot = slot;
}

}  // namespace

bool StandardStreamsAreTerminals() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

ShellPromptPlace PlaceShellPrompt(int rows, int columns, bool bottom_row_has_text) {
  // Too small a terminal shows only the enlarge request, on row 1.
  if (rows < Screen::Rows || columns < Screen::Columns) {
    return rows >= 2 ? ShellPromptPlace{2, false} : ShellPromptPlace{1, true};
  }
  // Below the screen when there is room, else on row 25 itself.
  if (rows > Screen::Rows) return {Screen::Rows + 1, false};
  return {Screen::Rows, bottom_row_has_text};
}

Terminal::Terminal() {
  if (::tcgetattr(STDIN_FILENO, &saved_termios) != 0) {
    throw RunError(ErrorCodeForErrno(errno, FileOperation::Open), std::source_location::current());
  }
  termios_saved = 1;
  kind_ = ReadTerminalKind();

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
    restore_slot = 0;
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

bool Terminal::ResizeSignalled() { return resize_pending != 0; }

void Terminal::QuerySize() {
  struct winsize size {};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows_ = size.ws_row;
    columns_ = size.ws_col;
  }
  PrepareRestore();
}

bool Terminal::TooSmall() const { return rows_ < Screen::Rows || columns_ < Screen::Columns; }

void Terminal::NoteBottomRowText(bool has_text) {
  if (has_text == bottom_row_text_) return;
  bottom_row_text_ = has_text;
  PrepareRestore();
}

void Terminal::PrepareRestore() {
  PrepareRestoreSequence(PlaceShellPrompt(rows_, columns_, bottom_row_text_), kind_.LinuxConsole);
}

void Terminal::TakeResize() {
  if (resize_pending == 0) return;
  resize_pending = 0;
  const bool was_small = small_seen != 0 || TooSmall();
  small_seen = 0;
  QuerySize();
  // After a resize the terminal may have moved or dropped anything: draw everything anew.
  shown_valid_ = false;
  clear_needed_ = true;
  request_shown_ = false;
  if (was_small || TooSmall()) DropInput();
}

void Terminal::DropInput() {
  input_length_ = 0;
  pending_second_ = -1;
  ::tcflush(STDIN_FILENO, TCIFLUSH);
}

void Terminal::Restore(const Screen& screen) {
  if (!active_) return;
  restoring_ = true;
  // The size as it is now, whether or not its signal has come yet: the last screen is drawn
  // whole on a terminal that has room for it.
  const int rows = rows_;
  const int columns = columns_;
  QuerySize();
  if (rows != rows_ || columns != columns_) {
    shown_valid_ = false;
    clear_needed_ = true;
    request_shown_ = false;
  }
  if (TooSmall()) {
    // Too small a terminal keeps the screen's last line, where the run names its report, as
    // plain text above the shell's prompt.
    LeaveTerminal(LastLineOf(screen));
    return;
  }
  try {
    Present(screen);
  } catch (...) {
    // The terminal may be gone; what can be restored still is.
  }
  LeaveTerminal();
}

void Terminal::LeaveTerminal(std::optional<std::string> last_line) {
  if (!active_) return;
  restoring_ = true;
  try {
    output_length_ = 0;
    if (last_line) {
      // The modes undone as by the restore bytes, the terminal cleared, then the line with
      // autowrap on, so that a narrow terminal shows it whole, and the prompt on the row after.
      UseLineDrawing(false);
      Emit(RestoreModes(kind_.LinuxConsole));
      Emit("\x1b[H\x1b[2J");
      Emit(*last_line);
      Emit("\r\n");
    } else if (const int slot = restore_slot; slot != 0) {
      const RestoreBytes& restore = restore_slots[slot - 1];
      Emit(std::string_view(restore.Bytes, restore.Length));
    }
    Flush();
  } catch (...) {
  }
  line_drawing_ = false;
  ::tcsetattr(STDIN_FILENO, TCSADRAIN, &saved_termios);
  termios_saved = 0;
  restore_slot = 0;
  RemoveHandlers();
  active_ = false;
}

}  // namespace dunexa
