// The 80x25 text screen held in memory: cells, cursor and current colours. Every console
// operation is defined on it; a terminal backend only copies it to a real terminal.
// Not doing: any output of its own, windows other than the full screen, attributes beyond colour.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace dunexa {

struct Cell {
  std::uint8_t Char = ' ';
  std::uint8_t TextColour = 7;
  std::uint8_t Background = 0;
  bool operator==(const Cell&) const = default;
};

// Colours of the 16-colour PC text palette.
enum PcColour : int {
  Black = 0,
  Blue = 1,
  Green = 2,
  Cyan = 3,
  Red = 4,
  Magenta = 5,
  Brown = 6,
  LightGrey = 7,
  DarkGrey = 8,
  LightBlue = 9,
  LightGreen = 10,
  LightCyan = 11,
  LightRed = 12,
  LightMagenta = 13,
  Yellow = 14,
  White = 15
};

class Screen {
 public:
  static constexpr int Columns = 80;
  static constexpr int Rows = 25;
  // A cell holds a code page 437 byte; 0xC4 is its horizontal line, the banner's rule.
  static constexpr std::uint8_t RuleChar = 0xC4;

  // Column and row are 1-based everywhere.
  const Cell& At(int column, int row) const { return cells_[Index(column, row)]; }
  int Column() const { return column_; }
  int Row() const { return row_; }
  int TextColour() const { return text_; }
  int Background() const { return background_; }

  void SetTextColour(int colour) { text_ = static_cast<std::uint8_t>(colour & 15); }
  void SetBackground(int colour) { background_ = static_cast<std::uint8_t>(colour & 15); }

  // A position outside the screen is ignored.
  void MoveTo(int column, int row);
  // Writes one byte at the cursor in the current colours; the cursor moves right, to the next
  // row after column 80, and the screen scrolls up after row 25. Backspace (8) moves one column
  // left but not beyond column 1; CR (13) goes to column 1; LF (10) to the next row.
  void Put(std::uint8_t ch);
  void Write(std::string_view text);
  // Blanks from the cursor to column 80 in the current background; the cursor stays.
  void ClearToLineEnd();
  // Blanks the whole screen in the current colours; the cursor goes to column 1, row 1.
  void Clear();

  // The text of one row (characters only), for tests and diagnostics.
  std::string RowText(int row) const;

 private:
  static int Index(int column, int row) { return (row - 1) * Columns + (column - 1); }
  void NextRow();

  std::array<Cell, Columns * Rows> cells_{};
  int column_ = 1;
  int row_ = 1;
  std::uint8_t text_ = 7;
  std::uint8_t background_ = 0;
};

}  // namespace dunexa
