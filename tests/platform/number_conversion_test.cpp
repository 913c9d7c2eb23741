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

TEST(FormatFixed, RightAlignedWideningAndNeverMinusZero) {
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
