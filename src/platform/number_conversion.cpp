// Number grammar and number fields.
#include "platform/number_conversion.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <system_error>

namespace dunexa {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The correctly rounded double of a number whose form the grammar has passed and the
// conversion reads as it stands. False when it is too large for a double; a value too small for
// one is a zero of its sign.
bool ConvertChecked(std::string_view number, double& value) {
  double result = 0.0;
  const char* const last = number.data() + number.size();
  const auto [end, ec] = fast_float::from_chars(number.data(), last, result);
  if (ec != std::errc() || end != last || std::isinf(result)) return false;
  value = result;
  return true;
}

// The same for a mantissa whose exponent was written in hexadecimal: the number is written out
// again with the exponent in decimal, on the stack for any run the reader hands over.
[[gnu::noinline]] bool ConvertWithDecimalExponent(std::string_view mantissa, std::int32_t exponent,
                                                  double& value) {
  constexpr std::size_t ExponentRoom = 16;  // "e" and a 32-bit integer
  char small[128];
  std::string large;
  char* number = small;
  if (mantissa.size() + ExponentRoom > sizeof small) {
    large.resize(mantissa.size() + ExponentRoom);
    number = large.data();
  }
  std::memcpy(number, mantissa.data(), mantissa.size());
  char* const e = number + mantissa.size();
  *e = 'e';
  const char* const end = std::to_chars(e + 1, e + ExponentRoom, exponent).ptr;
  return ConvertChecked(std::string_view(number, static_cast<std::size_t>(end - number)), value);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

bool ParseInteger(std::string_view text, std::int32_t& value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return false;
  if (text[i] == '$') {
    ++i;
    if (i == text.size()) return false;
    std::uint64_t bits = 0;
    for (; i < text.size(); ++i) {
      int digit = HexValue(text[i]);
      if (digit < 0) return false;
      bits = bits * 16 + static_cast<std::uint64_t>(digit);
      if (bits > 0xFFFFFFFFull) return false;
    }
    std::uint32_t word = static_cast<std::uint32_t>(bits);
    if (negative) word = 0u - word;
    value = static_cast<std::int32_t>(word);
    return true;
  }
  std::int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    if (!IsDigit(text[i])) return false;
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > 2147483648LL) return false;
  }
  std::int64_t signed_value = negative ? -magnitude : magnitude;
  if (signed_value > std::numeric_limits<std::int32_t>::max()) return false;
  value = static_cast<std::int32_t>(signed_value);
  return true;
}

bool ParseReal(std::string_view text, bool allow_exponent, double& value) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::size_t mantissa_begin = i;

  const std::size_t int_begin = i;
  while (i < n && IsDigit(text[i])) ++i;
  const bool int_digits = i > int_begin;
  bool point = false;
  bool frac_digits = false;
  if (i < n && text[i] == '.') {
    point = true;
    const std::size_t frac_begin = ++i;
    while (i < n && IsDigit(text[i])) ++i;
    frac_digits = i > frac_begin;
  }
  const bool has_digits = int_digits || frac_digits;
  if (!has_digits && !point) return false;

  const std::size_t mantissa_end = i;
  std::int32_t exponent = 0;
  bool decimal_exponent = true;
  if (i < n && allow_exponent && (text[i] == 'E' || text[i] == 'e')) {
    const std::string_view digits = text.substr(i + 1);
    if (!ParseInteger(digits, exponent)) return false;
    if (exponent <= -4999 || exponent >= 4999) return false;
    decimal_exponent = digits.find('$') == std::string_view::npos;
    i = n;
  }
  if (i != n) return false;

  if (!has_digits) {
    value = negative ? -0.0 : 0.0;
    return true;
  }

  // The text now holds a number of a form the conversion reads as it stands, but for a leading
  // "+", which it does not take, and an exponent in hexadecimal, which is written out in decimal.
  const std::string_view number = text.substr(mantissa_begin - negative);
  if (decimal_exponent) return ConvertChecked(number, value);
  return ConvertWithDecimalExponent(number.substr(0, mantissa_end - mantissa_begin + negative),
                                    exponent, value);
}

std::string FormatFixed(double value, int width, int decimals) {
  // -0.0 equals 0.0: a zero of either sign prints as a plain zero, while any other negative
  // value keeps its sign however it rounds.
  if (value == 0.0) value = 0.0;
  const int length = std::snprintf(nullptr, 0, "%*.*f", width, decimals, value);
  if (length < 0) return std::string();
  std::string text(static_cast<std::size_t>(length), ' ');
  std::snprintf(text.data(), text.size() + 1, "%*.*f", width, decimals, value);
  return text;
}

std::string FormatInteger(long long value, int width) {
  char buffer[32];
  int len = std::snprintf(buffer, sizeof buffer, "%*lld", width, value);
  return std::string(buffer, static_cast<std::size_t>(len));
}

}  // namespace dunexa
