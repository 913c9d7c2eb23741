// Long runs of random keys at both questions: nothing crashes, nothing lands outside the fields.
#include <gtest/gtest.h>

#include <random>

#include "console/prompts.h"
#include "support/test_support.h"

namespace dunexa {
namespace {

// Random bytes, keys without character and backspaces, ending in a usable entry.
void TypeNoise(ScriptedKeyboard& keys, std::mt19937& random, int count) {
  for (int i = 0; i < count; ++i) {
    int kind = static_cast<int>(random() % 10);
    if (kind == 0) {
      keys.PressSpecial(1 + static_cast<int>(random() % 255));
    } else if (kind == 1) {
      keys.Press(8);
    } else {
      int code = static_cast<int>(random() % 256);
      // An Enter inside the noise would end the entry early, and a 0 would pair with the key after
      // it and could swallow the closing Enter.
      if (code == 13 || code == 0) code = 'x';
      keys.Press(code);
    }
  }
}

// The fixed seed gives the same 200 rounds of keys on each run, so a failure can be repeated.
TEST(RandomKeys, TheNameFieldKeepsToItsFiftyColumns) {
  std::mt19937 random(2026);
  for (int round = 0; round < 200; ++round) {
    test::MemoryConsole c;
    // 1,999 marks fill every cell but column 80 of row 25, which the check below leaves out.
    c.screen.Write(std::string(80 * 25 - 1, '#'));
    GotoColumnRow(c.console, 30, 5);
    TypeNoise(c.keys, random, 400);
    // If the noise leaves the field empty, Enter alone would keep waiting; the a makes a name, and
    // a full field ignores it.
    c.keys.Type("a\r");
    std::string name = EditName(c.console);
    ASSERT_EQ(name.size(), 50u);
    EXPECT_NE(name, std::string(50, ' '));
    for (char ch : name) EXPECT_TRUE(ch == ' ' || (ch >= 33 && ch <= 122)) << int(ch);
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        // Columns 30 to 79 are the 50 of the field.
        bool in_field = row == 5 && column >= 30 && column < 80;
        if (!in_field && !(row == 25 && column == 80)) {
          ASSERT_EQ(c.screen.At(column, row).Char, '#') << column << "," << row;
        }
      }
    }
  }
}

TEST(RandomKeys, TheNumberPromptKeepsToItsLineAndGivesANumberInRange) {
  std::mt19937 random(1930);
  for (int round = 0; round < 200; ++round) {
    test::MemoryConsole c;
    c.screen.Write(std::string(80 * 25 - 1, '#'));
    GotoColumnRow(c.console, 1, 6);
    for (int entry = 0; entry < 5; ++entry) {
      TypeNoise(c.keys, random, 60);
      // The noise may happen to be a number in range; the prompt then returns here and the later
      // keys stay unread.
      c.keys.Press(13);
    }
    // Whatever happened before, an entry of 20 backspaces and 1 ends it.
    for (int i = 0; i < 20; ++i) c.keys.Press(8);
    // An entry holds at most 20 characters, so the backspaces empty it and 1 is accepted.
    c.keys.Type("1\r");
    double value = PromptReal(c.console, "Input minimum Z to compute volume", 0, -1e30, 1e30, true);
    EXPECT_TRUE(InRange(value, -1e30, 1e30));
    for (int row = 1; row <= 25; ++row) {
      if (row == 6) continue;
      for (int column = 1; column <= 80; ++column) {
        if (row == 25 && column == 80) continue;
        ASSERT_EQ(c.screen.At(column, row).Char, '#') << column << "," << row;
      }
    }
  }
}

}  // namespace
}  // namespace dunexa
