// The number grammar and the number fields.
#include "platform/number_conversion.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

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
  // An exponent in hexadecimal, after a mantissa of any length.
  EXPECT_TRUE(ParseReal("-2.5E-$A", true, value));
  EXPECT_EQ(value, -2.5e-10);
  EXPECT_TRUE(ParseReal("1" + std::string(150, '0') + "E-$96", true, value));
  EXPECT_EQ(value, 1.0);
}

// Hard cases of decimal to double, each with the double it must give written out in hexadecimal:
// halfway cases (to even), just beside them, more digits than any fast way holds, the ends of the
// range and the subnormals, long runs of zeros and leading zeros, and rounding up across a power
// of two. glibc's strtod, a conversion of its own, must agree as well.
TEST(ParseReal, HardCasesAreCorrectlyRounded) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      // 2^53 + 1 lies halfway between 2^53 and 2^53 + 2, 2^53 + 3 between 2^53 + 2 and 2^53 + 4.
      {"9007199254740993", 0x1p53},
      {"9007199254740995", 0x1.0000000000002p53},
      {"9007199254740993.00000000000000000000000000001", 0x1.0000000000001p53},
      {"9007199254740992.99999999999999999999999999999", 0x1p53},
      // 1 + 2^-53 exactly, and the nearest decimals beside it.
      {"1.00000000000000011102230246251565404236316680908203125", 1.0},
      {"1.00000000000000011102230246251565404236316680908203126", 0x1.0000000000001p0},
      {"1.00000000000000011102230246251565404236316680908203124", 1.0},
      // Up across a power of two: halfway below 2 and below 1, both to the even power.
      {"1.99999999999999988897769753748434595763683319091796875", 2.0},
      {"0.999999999999999944488848768742172978818416595458984375", 1.0},
      {"0.99999999999999994448884876874217297881841659545898437", 0x1.fffffffffffffp-1},
      {"9007199254740991.5", 0x1p53},
      // Nineteen and more digits.
      {"1234567890123456789", 0x1.12210f47de981p60},
      {"12345678901234567890123", 0x1.4ea15b273b38ap73},
      {"0.1000000000000000055511151231257827", 0.1},
      {"3.141592653589793238462643383279502884197", 0x1.921fb54442d18p1},
      // The largest double, the halfway point above it and beyond.
      {"1.7976931348623157e308", 0x1.fffffffffffffp1023},
      {"1.7976931348623158e308", 0x1.fffffffffffffp1023},
      {"179769313486231580793728971405301e276", 0x1.fffffffffffffp1023},
      // The smallest normal double, the largest and the smallest subnormal, half of the smallest.
      {"2.2250738585072014e-308", 0x1p-1022},
      {"2.2250738585072012e-308", 0x1p-1022},
      {"2.2250738585072011e-308", 0x0.fffffffffffffp-1022},
      {"4.9406564584124654e-324", 0x0.0000000000001p-1022},
      {"1e-323", 0x0.0000000000002p-1022},
      {"2.4703282292062328e-324", 0x0.0000000000001p-1022},
      {"2.4703282292062327e-324", 0.0},
      {"-1e-400", -0.0},
      {"1e-4998", 0.0},
      // Long runs of zeros and many leading zeros.
      {"1000000000000000000000000000000000000000e-39", 1.0},
      {"0.0000000000000000000000000000000000000000001e43", 1.0},
      {"00000000000000000000000000000000000000000001.5", 1.5},
      {"100000000000000000000000000000000000000000000000000000000000001", 0x1.f1d75a5709c1bp205},
      {"0.00001e313", 1e308},
      {"123456789012345678901234567890e-330", 0x1.52a64e34ba0d3p-1000},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text);
    double value = 99;
    ASSERT_TRUE(ParseReal(k.text, true, value));
    EXPECT_EQ(std::memcmp(&value, &k.value, sizeof value), 0) << value << " wanted " << k.value;
    const double glibc = std::strtod(k.text, nullptr);
    EXPECT_EQ(std::memcmp(&glibc, &k.value, sizeof value), 0) << "strtod gives " << glibc;
  }
  const char* const too_large[] = {"1.7976931348623159e308", "179769313486231580793728971405304e276",
                                   "1e309", "0.0001e313", "1e4998"};
  for (const char* text : too_large) {
    double value = 99;
    EXPECT_FALSE(ParseReal(text, true, value)) << text;
  }
}

// Random numbers of every length, with and without point and exponent, held to std::from_chars:
// the same double bit for bit, or where it finds the value out of range, no value when it is too
// large and a zero of the sign when it is too small. DUNEXA_RANDOM_REALS sets the count.
TEST(ParseReal, RandomDigitStringsGiveWhatFromCharsGives) {
  long count = 300000;
  if (const char* wanted = std::getenv("DUNEXA_RANDOM_REALS")) count = std::atol(wanted);
  std::mt19937_64 random(17);
  std::string text;
  long converted = 0;
  for (long i = 0; i < count; ++i) {
    text.clear();
    const auto sign = random() % 4;
    if (sign == 1) text += '-';
    if (sign == 2) text += '+';
    const std::size_t first_digit = text.size();
    // Digits of every kind, and runs of zeros and nines that lie near halfway cases.
    const int digits = 1 + static_cast<int>(random() % 40);
    const char* const alphabet = random() % 4 == 0 ? "0009" : "0123456789";
    const std::size_t letters = std::strlen(alphabet);
    for (int d = 0; d < digits; ++d) text += alphabet[random() % letters];
    if (random() % 4 != 0) {
      text.insert(first_digit + random() % (text.size() - first_digit + 1), 1, '.');
    }
    if (random() % 2 == 0) {
      text += "eE"[random() % 2];
      const auto exponent_sign = random() % 3;
      if (exponent_sign == 1) text += '-';
      if (exponent_sign == 2) text += '+';
      text += std::to_string(random() % 8 == 0 ? random() % 400 : random() % 40);
    }
    double value = 99;
    const bool parsed = ParseReal(text, true, value);
    double reference = 99;
    const char* const last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(text.data() + (sign == 2), last, reference);
    ASSERT_EQ(end, last) << text;
    if (ec == std::errc::result_out_of_range) {
      if (std::isinf(std::strtod(text.c_str(), nullptr))) {
        ASSERT_FALSE(parsed) << text;
      } else {
        ASSERT_TRUE(parsed) << text;
        ASSERT_EQ(value, 0.0) << text;
        ASSERT_EQ(std::signbit(value), sign == 1) << text;
      }
      continue;
    }
    ASSERT_EQ(ec, std::errc()) << text;
    ASSERT_TRUE(parsed) << text;
    ASSERT_EQ(std::memcmp(&value, &reference, sizeof value), 0) << text;
    ++converted;
  }
  EXPECT_GT(converted, count / 2);
}

// The rounding cut to few decimals against the general conversion's step, bit for bit: the edges
// of a 64-bit mantissa, the exact halfway cases that only a few decimals can make (an odd number
// of half units, with and without one more or less), and random mantissas of every length.
TEST(RoundedDecimal, TheCutStepGivesWhatTheGeneralStepGives) {
  const auto expect_same = [](std::uint64_t mantissa, int decimals) {
    const double cut = RoundedDecimal(mantissa, decimals);
    const double general = RoundedDecimalPlain(mantissa, decimals);
    ASSERT_EQ(std::memcmp(&cut, &general, sizeof cut), 0)
        << mantissa << " / 10^" << decimals << ": " << cut << " against " << general;
  };
  constexpr std::uint64_t edges[] = {0,
                                     1,
                                     9,
                                     10,
                                     (std::uint64_t{1} << 53) - 1,
                                     std::uint64_t{1} << 53,
                                     (std::uint64_t{1} << 53) + 1,
                                     (std::uint64_t{1} << 63) - 1,
                                     std::uint64_t{1} << 63,
                                     9999999999999999999u,
                                     ~std::uint64_t{0}};
  for (int decimals = 0; decimals <= MaxRoundedDecimals; ++decimals) {
    for (const std::uint64_t mantissa : edges) expect_same(mantissa, decimals);
  }
  // Halfway: 2^53 + an odd number, in units of 2^-k, times 10^decimals, is a whole mantissa
  // for k up to the decimals while it stays below 2^64.
  for (int decimals = 0; decimals <= 4; ++decimals) {
    for (int k = 0; k <= decimals; ++k) {
      std::uint64_t scale = 1;
      for (int d = 0; d < decimals; ++d) scale *= 10;
      scale >>= k;
      if (scale > 2047) continue;
      for (std::uint64_t odd = 1; odd < 200; odd += 2) {
        const std::uint64_t halfway = ((std::uint64_t{1} << 53) + odd) * scale;
        for (const std::uint64_t mantissa : {halfway - 1, halfway, halfway + 1}) {
          expect_same(mantissa, decimals);
        }
      }
    }
  }
  std::mt19937_64 random(27);
  for (int i = 0; i < 2000000; ++i) {
    const int length = 1 + static_cast<int>(random() % 64);
    const std::uint64_t mantissa = random() >> (64 - length);
    expect_same(mantissa, static_cast<int>(random() % (MaxRoundedDecimals + 1)));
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
