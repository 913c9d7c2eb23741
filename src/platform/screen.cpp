// The in-memory text screen: the console's rules for writing, wrapping and scrolling.
#include "platform/screen.h"

#include <algorithm>

namespace dunexa {

// Text flows from Write through Put into the cell array, each cell keeping the colours current
// when it was written. Cursor moves hold column and row inside the grid, so Put can index the
// cells without a check of its own. Reaching the end of a row and a line feed share the one
// scrolling step.
void Screen::MoveTo(int column, int row) {
  if (column < 1 || column > Columns || row < 1 || row > Rows) return;
  column_ = column;
  row_ = row;
}

void Screen::NextRow() {
  column_ = 1;
  if (row_ < Rows) {
    ++row_;
    return;
  }
  // Scrolling brings in a blank bottom row in the current colours.
  std::copy(cells_.begin() + Columns, cells_.end(), cells_.begin());
  std::fill(cells_.end() - Columns, cells_.end(), Cell{' ', text_, background_});
}

void Screen::Put(std::uint8_t ch) {
  switch (ch) {
    case 8:
      if (column_ > 1) --column_;
      return;
    case 13:
      column_ = 1;
      return;
    case 10:
      NextRow();
      column_ = 1;
      return;
    default:
      break;
  }
  cells_[Index(column_, row_)] = Cell{ch, text_, background_};
  if (column_ < Columns) {
    ++column_;
  } else {
    // Filling column 80 moves on at once: a byte put at column 80 of row 25 scrolls, and ends up
    // on row 24.
    NextRow();
  }
}

void Screen::Write(std::string_view text) {
  for (char c : text) Put(static_cast<std::uint8_t>(c));
}

void Screen::ClearToLineEnd() {
  for (int c = column_; c <= Columns; ++c) cells_[Index(c, row_)] = Cell{' ', text_, background_};
}

void Screen::Clear() {
  cells_.fill(Cell{' ', text_, background_});
  column_ = 1;
  row_ = 1;
}

std::string Screen::RowText(int row) const {
  std::string text(Columns, ' ');
  for (int c = 1; c <= Columns; ++c) text[c - 1] = static_cast<char>(At(c, row).Char);
  return text;
}

}  // namespace dunexa
