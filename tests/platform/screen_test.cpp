// The in-memory screen: writing, wrapping, scrolling, clearing and positioning.
#include "platform/screen.h"

#include <gtest/gtest.h>

namespace dunexa {
namespace {

TEST(Screen, WritingWrapsAfterColumn80AndScrollsAfterRow25) {
  Screen screen;
  screen.SetTextColour(LightCyan);
  screen.SetBackground(Blue);
  // From column 79, "a" and "b" fill the row and "c" goes to column 1 of row 2, leaving the cursor
  // at column 2.
  screen.MoveTo(79, 1);
  screen.Write("abc");
  EXPECT_EQ(screen.At(79, 1).Char, 'a');
  EXPECT_EQ(screen.At(80, 1).Char, 'b');
  EXPECT_EQ(screen.At(1, 2).Char, 'c');
  EXPECT_EQ(screen.Column(), 2);
  EXPECT_EQ(screen.Row(), 2);

  screen.MoveTo(1, 25);
  screen.Write("bottom");
  screen.MoveTo(80, 25);
  screen.Write("X");  // the last cell: the screen scrolls up one row
  EXPECT_EQ(screen.Row(), 25);
  EXPECT_EQ(screen.Column(), 1);
  EXPECT_EQ(screen.RowText(24).substr(0, 6), "bottom");
  EXPECT_EQ(screen.At(80, 24).Char, 'X');
  EXPECT_EQ(screen.At(1, 1).Char, 'c');  // row 2 moved up to row 1
  // The row that scrolls in is blank but takes the current text colour and background.
  EXPECT_EQ(screen.At(1, 25), (Cell{' ', LightCyan, Blue}));
}

TEST(Screen, BackspaceStopsAtColumn1AndPositionsOutsideAreIgnored) {
  Screen screen;
  screen.MoveTo(2, 3);
  // Character 8 is the backspace: the first moves from column 2 to 1, the second neither moves
  // further nor climbs to row 2.
  screen.Put(8);
  screen.Put(8);
  EXPECT_EQ(screen.Column(), 1);
  EXPECT_EQ(screen.Row(), 3);
  // Each pair has one coordinate outside 1 to 80 or 1 to 25, and the valid one is not taken over
  // either.
  for (auto [column, row] : {std::pair{81, 1}, {1, 26}, {0, 5}, {5, 0}}) {
    screen.MoveTo(column, row);
    EXPECT_EQ(screen.Column(), 1);
    EXPECT_EQ(screen.Row(), 3);
  }
}

TEST(Screen, ClearingUsesTheCurrentBackground) {
  Screen screen;
  screen.Write("keep this");
  screen.SetBackground(LightGrey);
  // Column 5 is the space after "keep"; clearing includes the cursor's own cell, so columns 1 to 4
  // keep their text and background.
  screen.MoveTo(5, 1);
  screen.ClearToLineEnd();
  EXPECT_EQ(screen.RowText(1).substr(0, 9), "keep     ");
  EXPECT_EQ(screen.At(4, 1).Background, 0);
  EXPECT_EQ(screen.At(5, 1).Background, LightGrey);
  EXPECT_EQ(screen.At(80, 1).Background, LightGrey);
  EXPECT_EQ(screen.Column(), 5);

  screen.SetBackground(Blue);
  // Unlike ClearToLineEnd, which left the cursor at column 5, Clear also sends it to the top left.
  screen.Clear();
  EXPECT_EQ(screen.At(40, 20).Background, Blue);
  EXPECT_EQ(screen.Column(), 1);
  EXPECT_EQ(screen.Row(), 1);
}

}  // namespace
}  // namespace dunexa
