// The keyboard filter, the two editors, the numeric prompt and the alert tone, driven by
// scripted keys on the in-memory screen.
#include "console/prompts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace dunexa {
namespace {

constexpr int CursorUp = 72;

TEST(KeyboardFilter, FoldsCapitalsAndTurnsKeysWithoutCharacterIntoOneBlank) {
  test::MemoryConsole c;
  c.keys.Type("Az{");
  c.keys.PressSpecial(CursorUp);
  c.keys.Press(0);  // a zero with nothing waiting stays 0
  EXPECT_EQ(ReadFilteredKey(c.console), 'a');
  EXPECT_EQ(ReadFilteredKey(c.console), 'z');
  EXPECT_EQ(ReadFilteredKey(c.console), '{');
  EXPECT_EQ(ReadFilteredKey(c.console), ' ');
  EXPECT_EQ(ReadFilteredKey(c.console), 0);
  EXPECT_EQ(c.keys.Left(), 0u);
}

struct NameCase {
  std::string keys;
  std::string typed;  // the name before its blanks, and the field on the screen
};

TEST(EditName, AcceptsOnlyNameCharactersUpToFiftyAndNeverReturnsEmpty) {
  const std::string fifty = "abcdefghijklmnopqrstuvwxyz0123456789!#$%&'()*+-/:;";
  const std::vector<NameCase> cases = {
      {"ABC\r", "abc"},
      {"\r\rx\r", "x"},                              // Enter on empty keeps waiting
      {"ab\b\b\rq\r", "q"},                          // erased to empty, then again
      {"abcdefghijk\r", "abcdefghijk"},              // an eleventh character is taken
      {fifty + "XYZ\r", fifty},                      // the 51st and after are ignored
      {fifty + "\bz\r", fifty.substr(0, 49) + "z"},  // a full field still erases
      {"a {|}~\x7f\x01z\r", "az"},                   // blank and others ignored
      {"\b\bok\r", "ok"},                            // backspace on empty field
      {"Site.DXF\r", "site.dxf"},
  };
  for (const auto& k : cases) {
    test::MemoryConsole c;
    // The field, columns 30 to 79, between marks that must stay.
    GotoColumnRow(c.console, 1, 5);
    WriteText(c.console, std::string(29, '#') + std::string(50, ' ') + "#");
    GotoColumnRow(c.console, 30, 5);
    c.keys.Type(k.keys);
    const std::string field = k.typed + std::string(50 - k.typed.size(), ' ');
    EXPECT_EQ(EditName(c.console), field) << k.keys;
    EXPECT_EQ(c.screen.RowText(5), std::string(29, '#') + field + "#") << k.keys;
    EXPECT_EQ(CurrentColumn(c.console), 30 + static_cast<int>(k.typed.size())) << k.keys;
    EXPECT_EQ(CurrentRow(c.console), 5) << k.keys;
    EXPECT_EQ(c.keys.Left(), 0u) << k.keys;
    EXPECT_TRUE(c.speaker.Tones.empty());
  }
}

TEST(EditName, KeysWithoutCharacterAreIgnored) {
  test::MemoryConsole c;
  c.keys.PressSpecial(CursorUp);
  c.keys.Type("a");
  c.keys.PressSpecial(83);
  c.keys.Type("\r");
  EXPECT_EQ(EditName(c.console), "a" + std::string(49, ' '));
  EXPECT_EQ(c.screen.RowText(1).substr(0, 3), "a  ");
}

TEST(EditNumberText, EchoesAsTypedAndStoresCommasAsPoints) {
  struct Case {
    const char* keys;
    std::string text;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"1,5\r", "1.5", "1,5"},
      {"1x2y\r", "12", "12"},
      {"\r", "", ""},
      {"-7\b8\r", "-8", "-8"},
      {"123456789012345678901234\r", "12345678901234567890", "12345678901234567890"},
  };
  for (const auto& k : cases) {
    test::MemoryConsole c;
    c.keys.Type(k.keys);
    EXPECT_EQ(EditNumberText(c.console), k.text) << k.keys;
    EXPECT_EQ(test::Trimmed(c.screen.RowText(1)), k.shown) << k.keys;
  }
}

TEST(NumberConversion, TheNumberTextGrammarOfThePrompt) {
  struct Case {
    const char* text;
    bool converts;
    double value;
  };
  const std::vector<Case> cases = {
      {"12.5", true, 12.5}, {"-7", true, -7},    {".", true, 0},    {"-.", true, 0},
      {"+3.", true, 3},     {".25", true, 0.25}, {"", false, 0},    {"-", false, 0},
      {"+-1", false, 0},    {"1.2.3", false, 0}, {"1e5", false, 0}, {"1-", false, 0},
  };
  for (const auto& k : cases) {
    double value = 99;
    EXPECT_EQ(TextToNumber(k.text, value), k.converts) << k.text;
    if (k.converts) {
      EXPECT_EQ(value, k.value) << k.text;
    }
  }
}

struct PromptCase {
  const char* keys;
  double default_value;
  double low;
  double high;
  bool offer;
  double value;
  int tones;        // alert tones (of three beeps each)
  std::string row;  // the prompt row afterwards, trailing blanks cut
};

TEST(PromptReal, InsistsWithTheToneUntilTheEntryIsANumberInRange) {
  const std::string p = "Input minimum Z to compute volume";
  const std::vector<PromptCase> cases = {
      {"\r", 0, -1e30, 1e30, true, 0, 0, p + " <      0.0000>"},
      {"12.5\r", 0, -1e30, 1e30, true, 12.5, 0, p + " <      0.0000> 12.5"},
      {"-7\r", 0, -1e30, 1e30, true, -7, 0, p + " <      0.0000> -7"},
      {".\r", 5, -1e30, 1e30, true, 0, 0, p + " <      5.0000> ."},
      {"1.2.3\r4\r", 0, -1e30, 1e30, true, 4, 1, p + " <      0.0000> 4"},
      {"-\r\r", 0, -1e30, 1e30, true, 0, 1, p + " <      0.0000>"},
      {"-3.5\r-4.5\r", -4, -1e30, -4, true, -4.5, 1, p + " <     -4.0000> -4.5"},
      // the range ends belong to it; just outside is refused
      {"10\r", 0, 0, 10, true, 10, 0, p + " <      0.0000> 10"},
      {"10.001\r0\r", 0, 0, 10, true, 0, 1, p + " <      0.0000> 0"},
      // a default outside the range, or not offered, is no default: Enter alone is refused
      {"\r\r3\r", 50, 0, 10, true, 3, 2, p + " > 3"},
      {"\r3\r", 0, 0, 10, false, 3, 1, p + " > 3"},
      {"1234567.5\r", 1234567.5, -1e30, 1e30, true, 1234567.5, 0, p + " <1234567.5000> 1234567.5"},
  };
  for (const auto& k : cases) {
    test::MemoryConsole c;
    c.keys.Type(k.keys);
    GotoColumnRow(c.console, 1, 6);
    double value = PromptReal(c.console, p, k.default_value, k.low, k.high, k.offer);
    EXPECT_EQ(value, k.value) << k.keys;
    EXPECT_EQ(c.speaker.Tones.size(), 3u * static_cast<unsigned>(k.tones)) << k.keys;
    EXPECT_EQ(test::Trimmed(c.screen.RowText(6)), k.row) << k.keys;
    EXPECT_EQ(c.keys.Left(), 0u) << k.keys;
  }
}

TEST(PromptReal, ARefusedEntryIsClearedAndTheCursorGoesBackAfterTheMarker) {
  test::MemoryConsole c;
  c.keys.Type("99999\r");
  GotoColumnRow(c.console, 1, 21);
  const std::string prompt = "Input the NEW minimum Z to compute volume";
  c.keys.Type("\r");
  double value = PromptReal(c.console, prompt, -4, -1e30, -4, true);
  EXPECT_EQ(value, -4);
  EXPECT_EQ(test::Trimmed(c.screen.RowText(21)), prompt + " <     -4.0000>");
  EXPECT_EQ(CurrentColumn(c.console), static_cast<int>(prompt.size()) + 17);
}

TEST(AlertTone, ThreeTonesOf390HzFor75msWithNoGap) {
  test::MemoryConsole c;
  AlertTone(c.console);
  const std::vector<RecordingSpeaker::Tone> expected(3, {390, 75});
  EXPECT_EQ(c.speaker.Tones, expected);
  EXPECT_EQ(c.speaker.Elapsed, 225);
  EXPECT_EQ(c.speaker.Silence, 0);
  EXPECT_GE(c.display.Presents, 1);  // the screen is shown before the tone
}

TEST(ConsolePrimitives, EraseCharBeforeInColumn1BlanksUnderTheCursor) {
  test::MemoryConsole c;
  WriteText(c.console, "x");
  GotoColumnRow(c.console, 1, 1);
  EraseCharBefore(c.console);
  EXPECT_EQ(c.screen.At(1, 1).Char, ' ');
  EXPECT_EQ(CurrentColumn(c.console), 1);
}

}  // namespace
}  // namespace dunexa
