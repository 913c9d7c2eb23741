// The real terminal: puts the in-memory screen on a tty (raw mode, ANSI sequences, only the
// changed cells), reads and decodes keys, rings the bell for tones, and leaves the terminal as
// it found it on every way out.
// Not doing: the alternate screen, mouse input, any terminal database; one Terminal at a time.
//
// One class in three files: terminal.cpp takes the terminal over and gives it back (raw mode,
// size, signals, the restore on every way out), terminal_output.cpp draws the screen and rings
// the bell, terminal_input.cpp reads keys and waits.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/devices.h"
#include "platform/fatal_signals.h"
#include "platform/screen.h"
#include "platform/terminal_kind.h"

namespace dunexa {

class Terminal final : public Display, public Keyboard, public Speaker {
 public:
  // Takes over standard input and output, which must be a terminal: raw mode, autowrap off,
  // the terminal cleared. A failure is a RunError.
  Terminal();
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  void Present(const Screen& screen) override;
  int ReadKey() override;
  bool KeyWaiting() override;
  void StartTone(int hertz) override;
  void StopTone() override;
  void Wait(int milliseconds) override;

  // Shows the screen a last time (ignoring a failure to do so), puts the shell's cursor at the
  // start of a blank line in the terminal's default colours below what the program showed, and
  // restores the terminal. A terminal too small for the screen at that moment is cleared and
  // shows the screen's last line of text instead (the closing message naming the report), the
  // prompt below it. Safe to call more than once; never throws.
  void Restore(const Screen& screen);

 private:
  static constexpr std::size_t OutputCapacity = 8192;
  static constexpr std::size_t InputCapacity = 64;

  // Taking over and giving back (terminal.cpp).
  static bool ResizeSignalled();
  void TakeResize();
  void QuerySize();
  bool TooSmall() const;
  // Records whether the terminal's row 25 may hold program text, which moves the shell's
  // prompt to a fresh line, and brings the prepared restore bytes up to date.
  void NoteBottomRowText(bool has_text);
  void PrepareRestore();
  // Keys typed while the terminal is too small were typed blind: they are dropped, read or not.
  void DropInput();
  // Writes the restore bytes, or with `last_line` the modes undone and that line alone on a
  // cleared terminal, then puts the settings back.
  void LeaveTerminal(std::optional<std::string> last_line = std::nullopt);

  // Output (terminal_output.cpp).
  void Draw(const Screen& screen);
  void ShowEnlargeRequest();
  void Emit(std::string_view bytes);
  void EmitNumber(int value);
  void MoveCursor(int column, int row);
  void SetColours(int text, int background);
  void PutCell(unsigned char ch);
  void UseLineDrawing(bool on);
  void Flush();

  // Input (terminal_input.cpp).
  void WaitForInput();
  bool WaitForMoreInput(int milliseconds);
  void ReadAvailable();
  void Consume(std::size_t count);

  // The way out on a fatal signal, in place while the terminal is taken over and after.
  FatalSignalHandlers fatal_signals_;

  std::array<Cell, Screen::Columns * Screen::Rows> shown_{};
  bool shown_valid_ = false;   // false: the next Present draws every cell
  bool clear_needed_ = false;  // the terminal may hold something outside the 80 by 25 area
  int shown_column_ = 0;       // the console cursor as last presented
  int shown_row_ = 0;
  const Screen* last_screen_ = nullptr;

  // What the terminal is known to be in now; 0 or -1 when unknown.
  int cursor_column_ = 0;
  int cursor_row_ = 0;
  int text_ = -1;
  int background_ = -1;
  bool line_drawing_ = false;

  int rows_ = Screen::Rows;
  int columns_ = Screen::Columns;
  bool request_shown_ = false;
  bool bottom_row_text_ = false;
  TerminalKind kind_;
  bool active_ = false;
  bool restoring_ = false;  // writes no longer throw

  std::array<char, OutputCapacity> output_{};
  std::size_t output_length_ = 0;
  std::array<unsigned char, InputCapacity> input_{};
  std::size_t input_length_ = 0;
  int pending_second_ = -1;
};

// True when standard input and standard output are both terminals.
bool StandardStreamsAreTerminals();

// Where the shell's prompt goes when the program ends on a terminal of the given size: the row
// the cursor is put on, and whether the prompt needs a fresh line below it because that row
// holds program text (the terminal scrolls up one row).
struct ShellPromptPlace {
  int Row = 1;
  bool NewLine = false;
  bool operator==(const ShellPromptPlace&) const = default;
};
ShellPromptPlace PlaceShellPrompt(int rows, int columns, bool bottom_row_has_text);

}  // namespace dunexa
