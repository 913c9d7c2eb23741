// Number grammar and number fields.
#include "platform/number_conversion.h"

#include <charconv>
#include <cstdio>
#include <limits>
#include <system_error>

namespace dunexa {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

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

  const std::size_t int_begin = i;
  while (i < n && IsDigit(text[i])) ++i;
  const std::size_t int_end = i;
  bool point = false;
  std::size_t frac_begin = i, frac_end = i;
  if (i < n && text[i] == '.') {
    point = true;
    frac_begin = ++i;
    while (i < n && IsDigit(text[i])) ++i;
    frac_end = i;
  }
  const bool has_digits = int_end > int_begin || frac_end > frac_begin;
  if (!has_digits && !point) return false;

  std::int32_t exponent = 0;
  bool has_exponent = false;
  if (i < n && allow_exponent && (text[i] == 'E' || text[i] == 'e')) {
    if (!ParseInteger(text.substr(i + 1), exponent)) return false;
    if (exponent <= -4999 || exponent >= 4999) return false;
    has_exponent = true;
    i = n;
  }
  if (i != n) return false;

  if (!has_digits) {
    value = negative ? -0.0 : 0.0;
    return true;
  }

  // Fast and exact: a mantissa below 2^53 divided by an exact power of ten is the correctly
  // rounded value, the same one the general conversion below gives.
  const std::size_t int_digits = int_end - int_begin;
  const std::size_t frac_digits = frac_end - frac_begin;
  if (!has_exponent && int_digits + frac_digits <= 19 && frac_digits <= MaxExactDecimals) {
    std::uint64_t mantissa = 0;
    for (std::size_t k = int_begin; k < int_end; ++k) mantissa = mantissa * 10 + (text[k] - '0');
    for (std::size_t k = frac_begin; k < frac_end; ++k) mantissa = mantissa * 10 + (text[k] - '0');
    if (mantissa <= MaxExactMantissa) {
      const double magnitude = ExactDecimal(mantissa, static_cast<int>(frac_digits));
      value = negative ? -magnitude : magnitude;
      return true;
    }
  }

  // General case: rebuild the number in the form the standard conversion reads, with the
  // exponent in decimal.
  std::string long_buffer;
  char small_buffer[128];
  char* buffer = small_buffer;
  std::size_t capacity = sizeof small_buffer;
  if (n + 24 > capacity) {
    long_buffer.resize(n + 24);
    buffer = long_buffer.data();
    capacity = long_buffer.size();
  }
  std::size_t len = 0;
  if (negative) buffer[len++] = '-';
  if (int_digits == 0) buffer[len++] = '0';
  for (std::size_t k = int_begin; k < int_end; ++k) buffer[len++] = text[k];
  if (frac_digits > 0) {
    buffer[len++] = '.';
    for (std::size_t k = frac_begin; k < frac_end; ++k) buffer[len++] = text[k];
  }
  if (has_exponent) {
    buffer[len++] = 'e';
    auto [end, ec] = std::to_chars(buffer + len, buffer + capacity, exponent);
    if (ec != std::errc()) return false;
    len = static_cast<std::size_t>(end - buffer);
  }
  double result = 0.0;
  auto [ptr, ec] = std::from_chars(buffer, buffer + len, result);
  if (ec == std::errc::result_out_of_range) {
    // Overflow or underflow: the decimal magnitude of the leading digit tells which.
    long magnitude = exponent;
    std::size_t k = int_begin;
    while (k < int_end && text[k] == '0') ++k;
    if (k < int_end) {
      magnitude += static_cast<long>(int_end - k);
    } else {
      std::size_t z = frac_begin;
      while (z < frac_end && text[z] == '0') ++z;
      magnitude -= static_cast<long>(z - frac_begin);
    }
    if (magnitude > 0) return false;
    value = negative ? -0.0 : 0.0;
    return true;
  }
  if (ec != std::errc() || ptr != buffer + len) return false;
  value = result;
  return true;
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
