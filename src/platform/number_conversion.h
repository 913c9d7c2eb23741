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

// Powers of ten that a double holds exactly.
inline constexpr double Powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// Byte masks by sliding window: the 16 bytes loaded at MaskWindow + n have their last n bytes
// set, those at MaskWindow + 16 - n all but their first n.
alignas(16) inline constexpr unsigned char MaskWindow[32] = {
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

}  // namespace short_real

// The short form of a real that fills a line, read in place: [begin, end) is an optional sign,
// then at most fifteen bytes of digits with optionally one point among or around them, at least
// one digit in all. Gives false for any other text (an exponent, more digits, a blank, a stray
// byte): the caller then takes the general way. On success `value` holds exactly what ParseReal
// gives for the same text. The 16 bytes before `end` must be readable; what they hold before
// `begin` does not matter.
inline bool ParseShortRealLine(const char* begin, const char* end, double& value) {
  const bool negative = begin < end && *begin == '-';
  begin += begin < end && (*begin == '-' || *begin == '+');
  const std::ptrdiff_t length = end - begin;
  if (length <= 0 || length > 15) return false;
#ifdef __SSE2__
  // The sixteen bytes that end with the number's last byte: its bytes are the last `length`.
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16));
  const __m128i offset = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
  const unsigned digit_mask = static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(9)), offset)));
  const unsigned point_mask =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('.'))));
  const unsigned ours = (0xFFFF0000u >> length) & 0xFFFFu;
  const unsigned points = point_mask & ours;
  // Only digits and points, at most one point, at least one digit.
  if ((ours & ~(digit_mask | point_mask)) != 0 || (points & (points - 1)) != 0 ||
      (digit_mask & ours) == 0) {
    return false;
  }
  // The digits before the point move one place on to close its gap; the bytes before the number
  // are cleared.
  const int point = points != 0 ? __builtin_ctz(points) : -1;
  const int decimals = points != 0 ? 15 - point : 0;
  const __m128i digits = _mm_and_si128(
      offset, _mm_loadu_si128(reinterpret_cast<const __m128i*>(short_real::MaskWindow + length)));
  const __m128i stay =
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(short_real::MaskWindow + 15 - point));
  const __m128i packed =
      _mm_or_si128(_mm_andnot_si128(stay, _mm_slli_si128(digits, 1)), _mm_and_si128(stay, digits));
  // Sixteen digits to one integer: pairs, groups of four, groups of eight, then the two halves.
  const __m128i pairs = _mm_add_epi16(
      _mm_mullo_epi16(_mm_and_si128(packed, _mm_set1_epi16(0x00FF)), _mm_set1_epi16(10)),
      _mm_srli_epi16(packed, 8));
  const __m128i quads = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00010064));
  const __m128i eights = _mm_madd_epi16(_mm_packs_epi32(quads, quads), _mm_set1_epi32(0x00012710));
  const std::uint64_t halves = static_cast<std::uint64_t>(_mm_cvtsi128_si64(eights));
  const std::uint64_t mantissa = (halves & 0xFFFFFFFFu) * 100000000u + (halves >> 32);
#else
  std::uint64_t mantissa = 0;
  int decimals = 0;
  int digits = 0;
  bool point = false;
  for (const char* q = begin; q < end; ++q) {
    const unsigned digit = static_cast<unsigned char>(*q) - unsigned{'0'};
    if (digit < 10) {
      mantissa = mantissa * 10 + digit;
      ++digits;
      decimals += point;
    } else if (*q == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (digits == 0) return false;
#endif
  // At most fifteen digits make a mantissa below 2^53; it and a power of ten up to 10^15 are
  // both exact, so their quotient is the correctly rounded value.
  const double magnitude = static_cast<double>(mantissa) / short_real::Powers[decimals];
  value = negative ? -magnitude : magnitude;
  return true;
}

// A real W:D field: fixed-point with `decimals` decimals, right-aligned in `width` characters
// and wider when the value needs more room. A negative value keeps its minus sign even when it
// rounds to zero ("-0.0000"); only a zero, 0.0 or -0.0, prints without one.
std::string FormatFixed(double value, int width, int decimals);
// An integer W field: decimal, right-aligned in `width` characters, widening likewise.
std::string FormatInteger(long long value, int width);

}  // namespace dunexa
