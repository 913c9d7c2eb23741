// Where the shell's prompt goes at the end: on the row the program leaves blank, on a fresh line
// below program text, below the screen in a taller terminal, below the enlarge request in a
// small one.
#include "platform/terminal.h"

#include <gtest/gtest.h>

namespace dunexa {
namespace {

TEST(ShellPrompt, GoesToARowWithoutProgramText) {
  struct Case {
    int rows;
    int columns;
    bool bottom_row_has_text;
    ShellPromptPlace want;
  };
  const Case cases[] = {
      {25, 80, false, {25, false}},
      {25, 80, true, {25, true}},   // COMPUTING on row 25: the terminal scrolls one row
      {25, 132, true, {25, true}},  // wider only: still the screen's last row
      {30, 80, true, {26, false}},  // room below the screen
      {24, 80, true, {2, false}},   // the enlarge request on row 1 is all that is shown
      {25, 79, false, {2, false}},
      {1, 40, false, {1, true}},  // one row: the request itself is on it
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlaceShellPrompt(c.rows, c.columns, c.bottom_row_has_text), c.want)
        << c.rows << " x " << c.columns << (c.bottom_row_has_text ? ", text on row 25" : "");
  }
}

}  // namespace
}  // namespace dunexa
