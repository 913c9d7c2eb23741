// The plain reals that fill a value line, read in place where the byte source hands them out:
// short ones of at most fifteen bytes, and long ones of up to nineteen significant digits as
// current writers put full-precision doubles. Each wide reader has its plain reference beside
// it, and both give exactly what ParseReal gives for the same text.
// Not doing: exponents, blanks, or any other form (the general grammar takes those), and never a
// value of its own rounding: every path ends in an exact or correctly rounded conversion.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/number_conversion.h"
#include "platform/wide_paths.h"

namespace dunexa {

// The bytes before a real's end that a wide reader loads: they must be readable, whatever they
// hold before the number itself, as they are for every run a ByteSource hands out.
inline constexpr std::ptrdiff_t ShortRealWindow = 16;
inline constexpr std::ptrdiff_t LongRealWindow = 32;

// A real read but not yet divided: its mantissa, signed, and the power of ten it is divided by,
// both exact doubles, so that their quotient is the correctly rounded value. A reader that takes
// many reals in a row divides them after the last one, so that no read waits for a division; a
// real already whole has the divisor 1 and is not divided at all. Left unset until read: the
// readers' rows of them are not cleared at every face.
struct PendingReal {
  double Mantissa;
  double Divisor;
  double Value() const { return Divisor == 1.0 ? Mantissa : Mantissa / Divisor; }
};

namespace in_place_real {
// An optional sign passed over: true for a minus.
inline bool TakeSign(const char*& begin, const char* end) {
  const bool negative = begin < end && *begin == '-';
  begin += begin < end && (*begin == '-' || *begin == '+');
  return negative;
}

// The digits of [begin, end), with optionally one point among or around them, as one integer:
// false at any other byte. Past nineteen significant digits the mantissa wraps; the caller
// then never uses it.
struct PlainDigits {
  std::uint64_t Mantissa = 0;
  int Digits = 0;
  int Significant = 0;  // the digits from the first that is not 0
  int Decimals = 0;
};
inline bool TakePlainDigits(const char* begin, const char* end, PlainDigits& taken) {
  bool point = false;
  for (const char* q = begin; q < end; ++q) {
    const unsigned digit = static_cast<unsigned char>(*q) - unsigned{'0'};
    if (digit < 10) {
      taken.Mantissa = taken.Mantissa * 10 + digit;
      taken.Significant += taken.Significant != 0 || digit != 0;
      ++taken.Digits;
      taken.Decimals += point;
    } else if (*q == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return true;
}
}  // namespace in_place_real

// The short form of a real that fills a line, read in place: [begin, end) is an optional sign,
// then at most fifteen bytes of digits with optionally one point among or around them, at least
// one digit in all. Gives false for any other text (an exponent, more digits, a blank, a stray
// byte): the caller then takes a longer way. On success `value` holds exactly what ParseReal
// gives for the same text.
inline bool ParseShortRealPlain(const char* begin, const char* end, PendingReal& real) {
  const bool negative = in_place_real::TakeSign(begin, end);
  if (end - begin <= 0 || end - begin > 15) return false;
  in_place_real::PlainDigits taken;
  if (!in_place_real::TakePlainDigits(begin, end, taken) || taken.Digits == 0) return false;
  // At most fifteen digits make a mantissa below 2^53: both parts are exact, and a sign taken
  // before the division gives the same bits as after it.
  const double mantissa = static_cast<double>(taken.Mantissa);
  real = PendingReal{negative ? -mantissa : mantissa, ExactPowersOfTen[taken.Decimals]};
  return true;
}
inline bool ParseShortRealPlain(const char* begin, const char* end, double& value) {
  PendingReal real;
  if (!ParseShortRealPlain(begin, end, real)) return false;
  value = real.Value();
  return true;
}

// The long form: an optional sign, then at most LongRealWindow bytes of digits with optionally
// one point, at least one digit, at most nineteen digits after the leading zeros and at most
// MaxRoundedDecimals after the point. `%.17g` writes every coordinate of a terrain so
// (512345.12340000001, 0.00012345678901234567), and so do the fixed forms of sixteen digits.
// Gives false for any other text; on success `value` holds exactly what ParseReal gives.
inline bool ParseLongRealPlain(const char* begin, const char* end, double& value) {
  const bool negative = in_place_real::TakeSign(begin, end);
  if (end - begin <= 0 || end - begin > LongRealWindow) return false;
  in_place_real::PlainDigits taken;
  if (!in_place_real::TakePlainDigits(begin, end, taken) || taken.Digits == 0 ||
      taken.Significant > 19 || taken.Decimals > MaxRoundedDecimals) {
    return false;
  }
  const double magnitude = LongDecimal(taken.Mantissa, taken.Decimals);
  value = negative ? -magnitude : magnitude;
  return true;
}

#if DUNEXA_WIDE
namespace in_place_real {
// Byte masks by sliding window: the 16 bytes loaded at ByteMasks + 16 + n, for n from -16 to 32,
// have their last n bytes set (all of them from 16 on, none below 1).
alignas(16) inline constexpr unsigned char ByteMasks[64] = {
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

inline __m128i LastBytes(std::ptrdiff_t n) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(ByteMasks + 16 + n));
}

// The digits (byte values 0 to 9) of two registers as four numbers of eight digits, in the 32-bit
// lanes of the result: the first and the second eight lanes of `first` in lanes 0 and 1, those of
// `second` in lanes 2 and 3. Pairs, groups of four, then groups of eight, all exact.
inline __m128i DigitsToEights(__m128i first, __m128i second) {
  const auto quads = [](__m128i digits) {
    const __m128i pairs = _mm_add_epi16(
        _mm_mullo_epi16(_mm_and_si128(digits, _mm_set1_epi16(0x00FF)), _mm_set1_epi16(10)),
        _mm_srli_epi16(digits, 8));
    return _mm_madd_epi16(pairs, _mm_set1_epi32(0x00010064));
  };
  return _mm_madd_epi16(_mm_packs_epi32(quads(first), quads(second)), _mm_set1_epi32(0x00012710));
}

// The sixteen bytes that end at `end`: each less '0', and the masks of those that are digits and
// of those that are points.
struct SixteenBytes {
  __m128i Offset;
  unsigned Digits;
  unsigned Points;
};
inline SixteenBytes LoadSixteen(const char* end) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16));
  const __m128i offset = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
  return SixteenBytes{
      offset,
      static_cast<unsigned>(
          _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(9)), offset))),
      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('.'))))};
}

// The gap of a point in lane `point` closed: the digits before it move one lane on, into its
// place, and the first lane is left zero. Without a point (-1) nothing moves.
inline __m128i ClosePointGap(__m128i digits, int point) {
  const __m128i stay = LastBytes(15 - point);
  return _mm_or_si128(_mm_andnot_si128(stay, _mm_slli_si128(digits, 1)),
                      _mm_and_si128(stay, digits));
}
}  // namespace in_place_real

// ParseShortRealPlain on the sixteen bytes that end with the number, in SSE2 registers. Made in
// line wherever it is called: nearly every coordinate of a file is read here.
[[gnu::always_inline]] inline bool ParseShortRealWide(const char* begin, const char* end,
                                                      PendingReal& real) {
  using in_place_real::LastBytes;
  const bool negative = in_place_real::TakeSign(begin, end);
  const std::ptrdiff_t length = end - begin;
  if (length <= 0 || length > 15) return false;
  const in_place_real::SixteenBytes sixteen = in_place_real::LoadSixteen(end);
  const unsigned ours = (0xFFFF0000u >> length) & 0xFFFFu;
  const unsigned points = sixteen.Points & ours;
  // Only digits and points, at most one point, at least one digit.
  if ((ours & ~(sixteen.Digits | sixteen.Points)) != 0 || (points & (points - 1)) != 0 ||
      (sixteen.Digits & ours) == 0) {
    return false;
  }
  // The digits before the point move one place on to close its gap; the bytes before the number
  // are cleared.
  const int point = points != 0 ? __builtin_ctz(points) : -1;
  const int decimals = points != 0 ? 15 - point : 0;
  const __m128i packed =
      in_place_real::ClosePointGap(_mm_and_si128(sixteen.Offset, LastBytes(length)), point);
  // The halves as doubles: with at most fifteen digits the high half is below 10^7, so the
  // product and the sum are exact and give the mantissa itself.
  const __m128d halves = _mm_cvtepi32_pd(in_place_real::DigitsToEights(packed, packed));
  const double mantissa =
      _mm_cvtsd_f64(halves) * 1e8 + _mm_cvtsd_f64(_mm_unpackhi_pd(halves, halves));
  real = PendingReal{negative ? -mantissa : mantissa, ExactPowersOfTen[decimals]};
  return true;
}
[[gnu::always_inline]] inline bool ParseShortRealWide(const char* begin, const char* end,
                                                      double& value) {
  PendingReal real;
  if (!ParseShortRealWide(begin, end, real)) return false;
  value = real.Value();
  return true;
}

namespace in_place_real {
// The digits of a long real that fills [end - length, end), its sign taken, as one integer and
// its decimals. Both forms are wide and give false for any text the plain reader refuses; the
// first also for many it takes, which the second then reads.

// The form that %.17g and the fixed forms of sixteen digits write nearly every coordinate in:
// one to three digits, then sixteen bytes of digits with at most one point among them. The
// sixteen are one register, read as the short form reads its own; the digits before them one
// word of four bytes, read as an integer beside it.
[[gnu::always_inline]] inline bool TakeSplitLongDigits(const char* end, std::ptrdiff_t length,
                                                       std::uint64_t& mantissa, int& decimals) {
  const std::ptrdiff_t lead = length - 16;
  if (lead < 1 || lead > 3) return false;
  // The lead: the last `lead` bytes of the word before the register, its highest bytes, each of
  // them a digit.
  std::uint32_t word;
  __builtin_memcpy(&word, end - 20, sizeof word);
  const std::uint32_t lead_bytes = ~std::uint32_t{0} << (8 * (4 - lead));
  const std::uint32_t lead_digits = (word ^ 0x30303030u) & lead_bytes;
  if (((lead_digits | (lead_digits + (0x76767676u & lead_bytes))) & 0x80808080u) != 0) {
    return false;
  }
  const std::uint32_t lead_value = ((lead_digits >> 8) & 0xFF) * 100 +
                                   ((lead_digits >> 16) & 0xFF) * 10 + (lead_digits >> 24);
  const SixteenBytes sixteen = LoadSixteen(end);
  const unsigned points = sixteen.Points;
  if ((sixteen.Digits | points) != 0xFFFF || (points & (points - 1)) != 0) return false;
  // As in the short form, the digits before a point move one lane on to close its gap: the
  // first lane, a digit, moves into the second, and the lanes hold fifteen digits; without a
  // point they hold sixteen.
  const int point = points != 0 ? __builtin_ctz(points) : -1;
  decimals = points != 0 ? 15 - point : 0;
  const __m128i packed = ClosePointGap(sixteen.Offset, point);
  // Both eights in one move out of the register: the first eight lanes in the low half.
  const auto eights =
      static_cast<std::uint64_t>(_mm_cvtsi128_si64(DigitsToEights(packed, packed)));
  const std::uint64_t last = (eights & 0xFFFFFFFFu) * 100000000u + (eights >> 32);
  mantissa = lead_value * (points != 0 ? 1000000000000000u : 10000000000000000u) + last;
  return true;
}

// Any other long form, in the 32 bytes that end with the number, in two registers: the first
// sixteen lanes of the window in `high`, the last sixteen in `low`.
[[gnu::always_inline]] inline bool TakeWindowLongDigits(const char* end, std::ptrdiff_t length,
                                                        std::uint64_t& mantissa, int& decimals) {
  const __m128i high_bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 32));
  const __m128i low_bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16));
  const __m128i zero = _mm_set1_epi8('0');
  const __m128i nine = _mm_set1_epi8(9);
  const __m128i dot = _mm_set1_epi8('.');
  const __m128i high_offset = _mm_sub_epi8(high_bytes, zero);
  const __m128i low_offset = _mm_sub_epi8(low_bytes, zero);
  const auto mask = [](__m128i lanes) {
    return static_cast<std::uint32_t>(_mm_movemask_epi8(lanes));
  };
  const std::uint32_t digit_mask =
      mask(_mm_cmpeq_epi8(_mm_min_epu8(high_offset, nine), high_offset)) |
      mask(_mm_cmpeq_epi8(_mm_min_epu8(low_offset, nine), low_offset)) << 16;
  const std::uint32_t point_mask =
      mask(_mm_cmpeq_epi8(high_bytes, dot)) | mask(_mm_cmpeq_epi8(low_bytes, dot)) << 16;
  const std::uint32_t ours = ~std::uint32_t{0} << (LongRealWindow - length);
  const std::uint32_t points = point_mask & ours;
  if ((ours & ~(digit_mask | point_mask)) != 0 || (points & (points - 1)) != 0 ||
      (digit_mask & ours) == 0) {
    return false;
  }
  // The lanes after the point are the decimals.
  decimals = points != 0 ? 31 - __builtin_ctz(points) : 0;
  if (decimals > MaxRoundedDecimals) return false;
  // As in the short form: the bytes before the number cleared, the digits before the point moved
  // one lane on, here across the two registers.
  const __m128i high_digits = _mm_and_si128(high_offset, LastBytes(length - 16));
  const __m128i low_digits = _mm_and_si128(low_offset, LastBytes(length));
  const std::ptrdiff_t after_point = points != 0 ? decimals : LongRealWindow;
  const __m128i high_stay = LastBytes(after_point - 16);
  const __m128i low_stay = LastBytes(after_point);
  const __m128i high_moved = _mm_slli_si128(high_digits, 1);
  const __m128i low_moved =
      _mm_or_si128(_mm_slli_si128(low_digits, 1), _mm_srli_si128(high_digits, 15));
  const __m128i high_packed = _mm_or_si128(_mm_andnot_si128(high_stay, high_moved),
                                           _mm_and_si128(high_stay, high_digits));
  const __m128i low_packed =
      _mm_or_si128(_mm_andnot_si128(low_stay, low_moved), _mm_and_si128(low_stay, low_digits));
  // Eights 0 and 1 are the last sixteen digits, 2 and 3 the sixteen before them, of which more
  // than three make more than nineteen significant digits.
  // The lanes are taken out of the register, not stored: a store of a whole register may alias
  // anything, and would make the reader's position be read again from memory.
  const __m128i eights = DigitsToEights(low_packed, high_packed);
  const auto lane = [](__m128i lanes) {
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(lanes));
  };
  const std::uint32_t eight0 = lane(eights);
  const std::uint32_t eight1 = lane(_mm_srli_si128(eights, 4));
  const std::uint32_t eight2 = lane(_mm_srli_si128(eights, 8));
  const std::uint32_t eight3 = lane(_mm_srli_si128(eights, 12));
  if ((eight2 | (eight3 >= 1000)) != 0) return false;
  mantissa = eight3 * 10000000000000000ull + eight0 * 100000000ull + eight1;
  return true;
}
}  // namespace in_place_real

// ParseLongRealPlain in SSE2 registers, in the common form's one register where it serves and in
// the window of 32 bytes otherwise. Made in line as well: every coordinate of a full-precision
// file is read here.
[[gnu::always_inline]] inline bool ParseLongRealWide(const char* begin, const char* end,
                                                     double& value) {
  const bool negative = in_place_real::TakeSign(begin, end);
  const std::ptrdiff_t length = end - begin;
  if (length <= 0 || length > LongRealWindow) return false;
  std::uint64_t mantissa;
  int decimals;
  if (!in_place_real::TakeSplitLongDigits(end, length, mantissa, decimals) &&
      !in_place_real::TakeWindowLongDigits(end, length, mantissa, decimals)) {
    return false;
  }
  const double magnitude = LongDecimal(mantissa, decimals);
  value = negative ? -magnitude : magnitude;
  return true;
}
#endif

[[gnu::always_inline]] inline bool ParseShortReal(const char* begin, const char* end,
                                                  double& value) {
#if DUNEXA_WIDE
  return ParseShortRealWide(begin, end, value);
#endif
  return ParseShortRealPlain(begin, end, value);
}
[[gnu::always_inline]] inline bool ParseShortReal(const char* begin, const char* end,
                                                  PendingReal& real) {
#if DUNEXA_WIDE
  return ParseShortRealWide(begin, end, real);
#endif
  return ParseShortRealPlain(begin, end, real);
}

[[gnu::always_inline]] inline bool ParseLongReal(const char* begin, const char* end,
                                                 double& value) {
#if DUNEXA_WIDE
  return ParseLongRealWide(begin, end, value);
#endif
  return ParseLongRealPlain(begin, end, value);
}

}  // namespace dunexa
