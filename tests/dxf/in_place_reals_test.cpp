// The reals read in place: the short and the long form, each wide reader held to its plain
// reference, and every value they take held to the general grammar and to std::from_chars, bit
// for bit, with the bytes before the number holding text that is not the number's.
#include "dxf/in_place_reals.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "platform/number_conversion.h"

namespace dunexa {
namespace {

struct Parse {
  bool taken = false;
  double value = 0.0;
  bool operator==(const Parse& other) const {
    return taken == other.taken && std::memcmp(&value, &other.value, sizeof value) == 0;
  }
};

std::ostream& operator<<(std::ostream& out, const Parse& parse) {
  if (!parse.taken) return out << "not taken";
  char text[48];
  std::snprintf(text, sizeof text, "%.17g (%a)", parse.value, parse.value);
  return out << text;
}

using Parser = bool (*)(const char*, const char*, double&);

// A parse of the token placed at `offset` after bytes of digits, points and signs, so that the
// bytes a wide reader loads before the token's end hold text that is not the number's; a CR
// follows it, as a line end does.
Parse ParseAt(Parser parse, const std::string& token, std::size_t offset) {
  char buffer[128];
  for (std::size_t i = 0; i < sizeof buffer; ++i) buffer[i] = "71.-"[i % 4];
  char* const begin = buffer + LongRealWindow + offset;
  std::memcpy(begin, token.data(), token.size());
  begin[token.size()] = '\r';
  Parse parsed;
  parsed.taken = parse(begin, begin + token.size(), parsed.value);
  return parsed;
}

// What std::from_chars makes of a number of the plain form, which it takes without a "+".
Parse FromChars(const std::string& token) {
  const std::size_t skip = !token.empty() && token[0] == '+';
  Parse parsed;
  if (skip == 1 && token.size() > 1 && token[1] == '-') return parsed;
  const char* const last = token.data() + token.size();
  const auto [end, ec] = std::from_chars(token.data() + skip, last, parsed.value);
  parsed.taken = ec == std::errc() && end == last;
  return parsed;
}

struct Readers {
  const char* name;
  Parser plain;
  Parser wide;  // the plain one again where there is no wide one
  Parser chosen;
};

#if DUNEXA_WIDE
constexpr Readers Short{"short", ParseShortRealPlain, ParseShortRealWide, ParseShortReal};
constexpr Readers Long{"long", ParseLongRealPlain, ParseLongRealWide, ParseLongReal};
#else
constexpr Readers Short{"short", ParseShortRealPlain, ParseShortRealPlain, ParseShortReal};
constexpr Readers Long{"long", ParseLongRealPlain, ParseLongRealPlain, ParseLongReal};
#endif

// The wide and the plain reader give the same outcome, and what they take is what the general
// grammar and std::from_chars give, bit for bit.
void ExpectReadersAgree(const Readers& readers, const std::string& token, std::size_t offset) {
  const Parse plain = ParseAt(readers.plain, token, offset);
  ASSERT_EQ(ParseAt(readers.wide, token, offset), plain)
      << readers.name << " \"" << token << "\" at offset " << offset;
  ASSERT_EQ(ParseAt(readers.chosen, token, offset), plain) << '"' << token << '"';
  if (!plain.taken) return;
  Parse general;
  general.taken = ParseReal(token, true, general.value);
  ASSERT_EQ(plain, general) << readers.name << " \"" << token << "\": the general grammar differs";
  ASSERT_EQ(plain, FromChars(token)) << readers.name << " \"" << token << "\": from_chars differs";
}

// A random number of the plain form with up to `most_digits` digits: a sign or none, leading
// zeros at times, digits of every value or runs of zeros and nines (near halfway cases), a point
// anywhere or none; and at times a near miss, one byte replaced by a byte next to a digit or
// one of the number's own.
std::string RandomNumber(std::mt19937_64& random, int most_digits) {
  static constexpr char strays[] = "eE,+-. \t/:$x\xb0\xb9";
  std::string token;
  const auto sign = random() % 4;
  if (sign == 1) token += '-';
  if (sign == 2) token += '+';
  const std::size_t first_digit = token.size();
  if (random() % 4 == 0) token.append(random() % 16, '0');
  const char* const alphabet = random() % 8 == 0 ? "09" : "0123456789";
  const std::size_t letters = std::strlen(alphabet);
  const auto digits = random() % static_cast<unsigned>(most_digits + 1);
  for (unsigned d = 0; d < digits; ++d) token += alphabet[random() % letters];
  if (random() % 8 != 0) {
    token.insert(first_digit + random() % (token.size() - first_digit + 1), 1, '.');
  }
  if (token.size() > first_digit && random() % 6 == 0) {
    token[first_digit + random() % (token.size() - first_digit)] =
        strays[random() % (sizeof strays - 1)];
  }
  return token;
}

TEST(ShortReal, TakesOnlyShortPlainNumbersAndAgreesWithTheGeneralGrammar) {
  const struct {
    const char* token;
    bool taken;
  } cases[] = {
      {"512345.1234", true},
      {"4123456.5678", true},
      {"-250.0000", true},
      {"+7.5", true},
      {"0", true},
      {"-0", true},
      {"-0.000", true},
      {".5", true},
      {"-.5", true},
      {"5.", true},
      {"123456789012345", true},
      {"1234567890123.5", true},
      {"-123456789012345", true},
      {"12345678901234.5", false},
      {"1234567890123456", false},
      {"1234567.12345678", false},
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
      {"1.5 ", false},
      {" 1.5", false},
      {"1\t5", false},
      {"12a", false},
      {"1/2", false},
      {"1:2", false},
      {"1\xb0", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseAt(ParseShortRealPlain, c.token, 5).taken, c.taken) << '"' << c.token << '"';
    for (std::size_t offset = 0; offset < 16; ++offset) ExpectReadersAgree(Short, c.token, offset);
  }

  // Random plain numbers of every shape the short readers take and a little beyond, and near
  // misses.
  std::mt19937_64 random(11);
  for (int i = 0; i < 100000; ++i) ExpectReadersAgree(Short, RandomNumber(random, 18), random() % 16);
}

TEST(LongReal, TakesPlainNumbersOfUpToNineteenSignificantDigitsCorrectlyRounded) {
  const struct {
    const char* token;
    bool taken;
  } cases[] = {
      // As %.17g writes the coordinates of a terrain, and a fixed form of sixteen digits.
      {"512345.12340000001", true},
      {"4123458.0678000001", true},
      {"-251.12345678901234", true},
      {"250.1234567890123", true},
      {"512345.1234000000", true},
      {"0.00012345678901234567", true},
      {"-0.0000000000000000", true},
      // Nineteen significant digits, after any number of leading zeros, fill the window.
      {"1234567890123456789", true},
      {"9999999999999999999", true},
      {"00000000000001234567890123456789", true},
      {"0.000000001234567890123456789", true},
      {"10000000000000000000", false},
      {"12345678901234567890", false},
      {"000000000000001234567890123456789", false},
      {"10000000000000000000000000000000", false},
      {"10000000000000001000000000000000", false},
      {"0.0000000000000000000000000001", false},
      // Halfway between two doubles: to the even one. 2^53 + 1, 2^53 + 3, and 2^53 - 0.5 (up
      // across the power of two).
      {"9007199254740993", true},
      {"9007199254740995", true},
      {"9007199254740993.0", true},
      {"9007199254740991.5", true},
      {"4503599627370496.5", true},
      {"4503599627370497.5", true},
      {"18014398509481985", true},
      {"18014398509481986.00", true},
      // Just above and below a halfway case, and the largest and smallest it may meet.
      {"9007199254740993.0000001", false},
      {"9007199254740992.9999999", false},
      {"9223372036854775807", true},
      {"18446744073709551615", false},
      {"0.1", true},
      {"0.30000000000000004", true},
      {"1.0000000000000002", true},
      {"0.99999999999999989", true},
      {".9999999999999999999", true},
      {"-1.7976931348623157", true},
      {"+.5000000000000001", true},
      // Not of the plain form: the general way takes or refuses these.
      {"1.7976931348623157e308", false},
      {"512345.1234000000E0", false},
      {"512345,12340000001", false},
      {"512345.12340000001 ", false},
      {" 512345.12340000001", false},
      {"512345.1234.0000001", false},
      {"--512345.12340000001", false},
      {"+-512345.12340000001", false},
      {"-", false},
      {".", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseAt(ParseLongRealPlain, c.token, 5).taken, c.taken) << '"' << c.token << '"';
    for (std::size_t offset = 0; offset < 16; ++offset) ExpectReadersAgree(Long, c.token, offset);
    // Whatever the long form refuses, the general way still gives the correctly rounded value
    // or nothing, as std::from_chars does.
    Parse general;
    general.taken = ParseReal(c.token, true, general.value);
    if (FromChars(c.token).taken) {
      EXPECT_EQ(general, FromChars(c.token)) << '"' << c.token << '"';
    }
  }
}

// Random numbers around the long form: every length up to the window and past it.
// DUNEXA_RANDOM_REALS sets the count, as for the general grammar.
TEST(LongReal, TheWideAndThePlainReaderAgreeOnRandomNumbersAndWithFromChars) {
  long count = 100000;
  if (const char* wanted = std::getenv("DUNEXA_RANDOM_REALS")) count = std::atol(wanted);
  std::mt19937_64 random(16);
  for (long i = 0; i < count; ++i) ExpectReadersAgree(Long, RandomNumber(random, 34), random() % 16);
}

}  // namespace
}  // namespace dunexa
