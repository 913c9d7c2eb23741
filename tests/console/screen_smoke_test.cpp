/*
 * Checks that text written on a fresh console starts at column 1 of row 1.
 */
#include <gtest/gtest.h>

#include "support/test_support.h"

namespace dunexa {
TEST(ScreenSmoke, WritesAtCursor) {
  test::MemoryConsole c;
  WriteText(c.console, "AB");
  EXPECT_EQ(c.screen.RowText(1).substr(0, 2), "AB");
}
}  // namespace dunexa
