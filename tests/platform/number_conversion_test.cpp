// The number grammar and the number fields.
#include "platform/number_conversion.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>

namespace dunexa {
namespace {

TEST(ParseInteger, DecimalAndHexadecimalWithSign) {
  struct Case {
    const char* text;
    bool converts;
    std::int32_t value;
  };
  const Case cases[] = {
      {"62", true, 62},
      {"+8", true, 8},
      {"-1", true, -1},
      {"$1F", true, 31},
      {"-$10", true, -16},
      {"$FFFFFFFF", true, -1},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},
      {"2147483648", false, 0},
      {"$100000000", false, 0},
      {"", false, 0},
      {"+", false, 0},
      {"$", false, 0},
      {"1 ", false, 0},
      {"7.5", false, 0},
      {"0x10", false, 0},
      {"--1", false, 0},
  };
  for (const auto& k : cases) {
    std::int32_t value = 12345;
    EXPECT_EQ(ParseInteger(k.text, value), k.converts) << k.text;
    if (k.converts) {
      EXPECT_EQ(value, k.value) << k.text;
    }
  }
}

TEST(ParseReal, TheSystemsGrammarNotTheCLibrarys) {
  struct Case {
    const char* text;
    bool converts;
    double value;
  };
  const Case cases[] = {
      {"512345.1234", true, 512345.1234},
      {"-3.2", true, -3.2},
      {"+.5", true, 0.5},
      {"5.", true, 5},
      {".", true, 0},
      {"1E3", true, 1000},
      {"1e-2", true, 0.01},
      {"2.5E+2", true, 250},
      {"1E$10", true, 1e16},
      {"1e4998", false, 0},
      {"1e400", false, 0},
      {"1e-400", true, 0},
      {"1e5000", false, 0},
      {"1,5", false, 0},
      {"abc", false, 0},
      {"", false, 0},
      {"-", false, 0},
      {"E5", false, 0},
      {"1E", false, 0},
      {"1.2.3", false, 0},
      {"inf", false, 0},
      {"nan", false, 0},
      {"0x1p3", false, 0},
      {" 1", false, 0},
      {"12345678901234567890123", true, 12345678901234567890123.0},
      {"0.1000000000000000055511151231257827", true, 0.1},
  };
  for (const auto& k : cases) {
    double value = 99;
    EXPECT_EQ(ParseReal(k.text, true, value), k.converts) << k.text;
    if (k.converts) {
      EXPECT_EQ(value, k.value) << k.text;
    }
  }
  double value = 0;
  EXPECT_FALSE(ParseReal("1E3", false, value));
}

TEST(ParseReal, TheShortPathRoundsExactlyLikeTheStandardConversion) {
  std::mt19937_64 random(7);
  char text[40];
  for (int i = 0; i < 200000; ++i) {
    std::uint64_t digits = random() % 100000000000000ull;
    int decimals = static_cast<int>(random() % 12);
    int len = std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(digits));
    std::string s(text, static_cast<std::size_t>(len));
    if (decimals > 0) {
      while (static_cast<int>(s.size()) <= decimals) s.insert(0, "0");
      s.insert(s.size() - static_cast<std::size_t>(decimals), ".");
    }
    double fast = 0, reference = 0;
    ASSERT_TRUE(ParseReal(s, true, fast)) << s;
    std::from_chars(s.data(), s.data() + s.size(), reference);
    ASSERT_EQ(std::memcmp(&fast, &reference, sizeof fast), 0) << s;
  }
}

// The in-place reader sees a line inside a larger buffer, with other bytes before and after
// it; it must agree with the general grammar bit for bit, or decline. Every line is tried at each
// offset within a 16-byte stretch after a stretch of digits, so that the 16 bytes it reads before
// the line's end hold text that is not the number's.
struct ShortRealOutcome {
  bool taken = false;
  double value = 0.0;
};

ShortRealOutcome ReadShortAt(const std::string& token, std::size_t offset) {
  char buffer[96];
  std::memset(buffer, '7', sizeof buffer);
  char* begin = buffer + 32 + offset;
  std::memcpy(begin, token.data(), token.size());
  begin[token.size()] = '\r';
  ShortRealOutcome outcome;
  outcome.taken = ParseShortRealLine(begin, begin + token.size(), outcome.value);
  return outcome;
}

void ExpectShortAgreesWithGeneral(const std::string& token) {
  double general = 0.0;
  const bool general_ok = ParseReal(token, true, general);
  for (std::size_t offset = 0; offset < 16; ++offset) {
    const ShortRealOutcome outcome = ReadShortAt(token, offset);
    if (!outcome.taken) continue;
    ASSERT_TRUE(general_ok) << "taken but not a number: \"" << token << '"';
    ASSERT_EQ(std::memcmp(&outcome.value, &general, sizeof general), 0)
        << token << ": " << outcome.value << " against " << general;
  }
}

TEST(ParseShortRealLine, AgreesWithTheGeneralGrammarOrDeclines) {
  const struct {
    const char* token;
    bool taken;  // whether the short form must take it at all
  } cases[] = {
      {"512345.1234", true},
      {"4123456.5678", true},
      {"-250.0000", true},
      {"+7.5", true},
      {"0", true},
      {"-0", true},
      {"-0.000", true},
      {".5", true},
      {"5.", true},
      {"123456789012345", true},
      {"1234567.12345678", false},
      {"9007199254740993", false},  // sixteen digits: more than the field holds
      {"900719925474099.3", false},
      {".", false},
      {"-", false},
      {"+", false},
      {"", false},
      {"1.2.3", false},
      {"1e5", false},
      {"1E-3", false},
      {"512345,25", false},
      {"1O.0", false},
      {"--1", false},
      {"+-1", false},
      {"$10", false},
      {"1.5 ", false},  // a blank after the number: the line holds more than the number
      {" 1.5", false},
      {"1\t5", false},
      {"-.5", true},
      {"1234567890123.5", true},
      {"12345678901234.5", false},
      {"12a", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.token);
    ExpectShortAgreesWithGeneral(c.token);
    EXPECT_EQ(ReadShortAt(c.token, 5).taken, c.taken);
  }

  // Random plain numbers of every shape the short form takes, and a little beyond.
  std::mt19937_64 random(11);
  for (int i = 0; i < 100000; ++i) {
    const int whole = static_cast<int>(random() % 10);
    const int decimals = static_cast<int>(random() % 10);
    std::string token;
    const int sign = static_cast<int>(random() % 3);
    if (sign == 1) token += '-';
    if (sign == 2) token += '+';
    for (int d = 0; d < whole; ++d) token += static_cast<char>('0' + random() % 10);
    if (decimals > 0 || random() % 4 == 0) token += '.';
    for (int d = 0; d < decimals; ++d) token += static_cast<char>('0' + random() % 10);
    ExpectShortAgreesWithGeneral(token);
  }
}

TEST(FormatFixed, RightAlignedWideningAndSignedUnlessZero) {
  struct Case {
    double value;
    int width;
    int decimals;
    const char* text;
  };
  const Case cases[] = {
      {100, 15, 4, "       100.0000"},
      {-12.5, 15, 4, "       -12.5000"},
      {0, 12, 4, "      0.0000"},
      {-0.0, 12, 4, "      0.0000"},
      {-0.00001, 15, 4, "        -0.0000"},
      {12345678901.5, 15, 4, "12345678901.5000"},
      {1.0154545, 10, 5, "   1.01545"},
      {-3.2, 16, 4, "         -3.2000"},
      {0.00005, 10, 4, "    0.0001"},
      {-0.00006, 10, 4, "   -0.0001"},
      {-1e-300, 7, 4, "-0.0000"},
      {-0.0, 3, 4, "0.0000"},
      {-0x1p100, 4, 2, "-1267650600228229401496703205376.00"},
  };
  for (const auto& k : cases)
    EXPECT_EQ(FormatFixed(k.value, k.width, k.decimals), k.text) << k.value;
  EXPECT_EQ(FormatInteger(5, 7), "      5");
  EXPECT_EQ(FormatInteger(123456789, 5), "123456789");
  EXPECT_EQ(FormatInteger(-1, 3), " -1");
}

}  // namespace
}  // namespace dunexa
