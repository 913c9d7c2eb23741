// The conversions between numbers and decimal text: the system's own grammar for integers and
// reals (checked on the bytes, never left to whatever a C library accepts), and fixed-width
// number fields.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace dunexa {

// An optional "+" or "-", then decimal digits, or "$" and hexadecimal digits. Decimal values
// outside the signed 32-bit range do not convert; hexadecimal ones of up to eight digits are
// taken as the 32 bits of the value.
bool ParseInteger(std::string_view text, std::int32_t& value);

// An optional "+" or "-"; decimal digits, optionally "." and more digits, where either group
// may be empty but not both without the point (a point alone is 0); with `allow_exponent`,
// then optionally "E" or "e" and an integer exponent below 4999 in magnitude. A comma is not a
// decimal separator. A value too large for a double does not convert; one too small is zero.
bool ParseReal(std::string_view text, bool allow_exponent, double& value);

namespace short_real {

// Powers of ten that a double holds exactly, and the same as integers.
inline constexpr double Powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                    1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};
inline constexpr std::uint64_t IntegerPowers[] = {1,         10,         100,        1000,
                                                  10000,     100000,     1000000,    10000000,
                                                  100000000, 1000000000, 10000000000};

// The value of the first n (0 to 8) decimal digits of the eight bytes at p, the first byte the
// most significant digit: the digits are shifted to the top and combined pairwise.
inline std::uint64_t EightDigits(const char* p, unsigned n) {
  if (n == 0) return 0;
  std::uint64_t chunk;
  std::memcpy(&chunk, p, sizeof chunk);
  chunk -= 0x3030303030303030ull;
  chunk <<= 8 * (8 - n);
  chunk = chunk * 10 + (chunk >> 8);
  return (((chunk & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
          (((chunk >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
         32;
}

}  // namespace short_real

// The short form of a real, read in place: an optional sign, then at most eight digits, with
// optionally a point and at most eight more, at least one digit in all, then a byte from 0 to 32.
// On success `p` stands on that byte and `value` holds exactly what ParseReal gives for the same
// text. Anything else (an exponent, more digits, a stray byte) gives false and leaves `p`: the
// caller then takes the general way. At least 17 bytes must be readable from p.
inline bool ParseShortReal(const char*& p, double& value) {
  const char* q = p;
  const bool negative = *q == '-';
  q += (*q == '-' || *q == '+');
#ifdef __SSE2__
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
  // Digits: a byte minus '0' that stays at most 9 unsigned.
  const __m128i offset = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
  const __m128i nine = _mm_set1_epi8(9);
  const unsigned digit_mask =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(offset, nine), offset)));
  const unsigned point_mask =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('.'))));
  const __m128i space = _mm_set1_epi8(32);
  const unsigned end_mask =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(bytes, space), bytes)));
  const unsigned length = static_cast<unsigned>(__builtin_ctz(end_mask | 0x10000u));
  const unsigned inside = (1u << length) - 1;
  const unsigned points = point_mask & inside;
  if (length == 16 || ((digit_mask | points) & inside) != inside || (points & (points - 1)) != 0) {
    return false;
  }
  const unsigned whole = points != 0 ? static_cast<unsigned>(__builtin_ctz(points)) : length;
  const unsigned decimals = points != 0 ? length - whole - 1 : 0;
  if (whole > 8 || decimals > 8 || whole + decimals == 0) return false;
  const std::uint64_t mantissa =
      short_real::EightDigits(q, whole) * short_real::IntegerPowers[decimals] +
      short_real::EightDigits(q + whole + 1, decimals);
  // A mantissa of at most sixteen digits below 2^53, divided by an exact power of ten, is the
  // correctly rounded value.
  if (mantissa > (std::uint64_t{1} << 53)) return false;
  const double magnitude = static_cast<double>(mantissa) / short_real::Powers[decimals];
  value = negative ? -magnitude : magnitude;
  p = q + length;
  return true;
#else
  std::uint64_t mantissa = 0;
  const char* first = q;
  unsigned digit;
  while ((digit = static_cast<unsigned char>(*q) - static_cast<unsigned>('0')) < 10) {
    mantissa = mantissa * 10 + digit;
    ++q;
  }
  std::size_t digits = static_cast<std::size_t>(q - first);
  std::size_t decimals = 0;
  if (*q == '.') {
    const char* fraction = ++q;
    while ((digit = static_cast<unsigned char>(*q) - static_cast<unsigned>('0')) < 10) {
      mantissa = mantissa * 10 + digit;
      ++q;
    }
    decimals = static_cast<std::size_t>(q - fraction);
    digits += decimals;
  }
  if (digits == 0 || digits > 19 || static_cast<unsigned char>(*q) > 32 ||
      mantissa > (std::uint64_t{1} << 53)) {
    return false;
  }
  const double magnitude = static_cast<double>(mantissa) / short_real::Powers[decimals];
  value = negative ? -magnitude : magnitude;
  p = q;
  return true;
#endif
}

// A real W:D field: fixed-point with `decimals` decimals, right-aligned in `width` characters
// and wider when the value needs more room. A value that prints as zero has no minus sign.
std::string FormatFixed(double value, int width, int decimals);
// An integer W field: decimal, right-aligned in `width` characters, widening likewise.
std::string FormatInteger(long long value, int width);

}  // namespace dunexa
