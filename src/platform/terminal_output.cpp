// Drawing on the terminal: the screen's cells in ANSI colours on the terminal's normal screen
// (only the cells that changed since the last Present), the cursor, the rule character, the
// request to enlarge a small terminal, the output buffer, and the bell for tones.
// Not doing: any reading, the signals or the way out (terminal.cpp).
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <source_location>

#include "platform/program_end.h"
#include "platform/terminal.h"

namespace dunexa {

namespace {

constexpr int BellMilliseconds = 75;
constexpr const char* EnlargeRequest = "Please enlarge the terminal to 80 x 25";

// PC palette number to ANSI colour number: PC 1 is blue where ANSI 4 is, PC 4 red where ANSI 1
// is, PC 6 brown is ANSI 3, and 8 to 15 are the bright versions of 0 to 7.
constexpr int AnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int TextSgr(int pc) { return (pc < 8 ? 30 : 90) + AnsiColour[pc & 7]; }
int BackgroundSgr(int pc) { return (pc < 8 ? 40 : 100) + AnsiColour[pc & 7]; }

// Row 25 holds program text when any of its cells shows a character; blanks of any colour do not
// count.
bool BottomRowHasText(const Screen& screen) {
  for (int column = 1; column <= Screen::Columns; ++column) {
    if (screen.At(column, Screen::Rows).Char != ' ') return true;
  }
  return false;
}

}  // namespace

void Terminal::Present(const Screen& screen) {
  if (!active_) return;
  last_screen_ = &screen;
  TakeResize();
  if (TooSmall()) {
    if (!request_shown_) ShowEnlargeRequest();
  } else {
    request_shown_ = false;
    // Text coming to row 25 counts from before it is sent, text leaving it only once the row is
    // shown without it: a fatal signal in between finds the prompt placed for either.
    if (BottomRowHasText(screen)) NoteBottomRowText(true);
    Draw(screen);
  }
  Flush();
  NoteBottomRowText(!request_shown_ && BottomRowHasText(screen));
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
  if (ch == Screen::RuleChar) {
    if (kind_.Utf8) {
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

void Terminal::StartTone(int hertz) {
  if (!active_) return;
  if (kind_.LinuxConsole) {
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

}  // namespace dunexa
