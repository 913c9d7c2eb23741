// The conversions between numbers and decimal text: the system's own grammar for integers and
// reals (checked on the bytes, never left to whatever a C library accepts), the correctly rounded
// double of any decimal that grammar passes, and fixed-width number fields.
#pragma once

#include <fast_float/fast_float.h>

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

namespace dunexa {

// An optional "+" or "-", then decimal digits, or "$" and hexadecimal digits. Decimal values
// outside the signed 32-bit range do not convert; hexadecimal ones of up to eight digits are
// taken as the 32 bits of the value.
bool ParseInteger(std::string_view text, std::int32_t& value);

// An optional "+" or "-"; decimal digits, optionally "." and more digits, where either group
// may be empty but not both without the point (a point alone is 0); with `allow_exponent`,
// then optionally "E" or "e" and an integer exponent below 4999 in magnitude. A comma is not a
// decimal separator. A value too large for a double does not convert; one too small is zero.
// Any other value is the correctly rounded double of all its digits, however many there are:
// the one std::from_chars gives.
bool ParseReal(std::string_view text, bool allow_exponent, double& value);

// Powers of ten that a double holds exactly.
inline constexpr double ExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The value of `mantissa` / 10^`decimals` for a mantissa of at most 2^53 and at most 22
// decimals: both are exact doubles, so their quotient is the correctly rounded value, the one
// the general conversion gives for the same digits.
inline double ExactDecimal(std::uint64_t mantissa, int decimals) {
  return static_cast<double>(mantissa) / ExactPowersOfTen[decimals];
}

inline constexpr int MaxRoundedDecimals = 27;

// The correctly rounded value of `mantissa` / 10^`decimals` for any 64-bit mantissa and at most
// MaxRoundedDecimals decimals, the same the general conversion gives for the same digits: the
// mantissa times a 128-bit power of five, which for so few decimals always decides the rounding
// (halfway cases to even), so no slower way is ever needed. The plain form is the general
// conversion's own step for any power of ten.
inline double RoundedDecimalPlain(std::uint64_t mantissa, int decimals) {
  const fast_float::adjusted_mantissa rounded =
      fast_float::compute_float<fast_float::binary_format<double>>(-decimals, mantissa);
  double value;
  fast_float::to_float(false, rounded, value);
  return value;
}
// The same step cut to these few powers, where every value lies far inside the range of a
// double: no zero, infinity or subnormal can come of it, so only the product and its rounding are
// left. A full-precision file reads every coordinate here.
inline double RoundedDecimal(std::uint64_t mantissa, int decimals) {
  if (mantissa == 0) return 0.0;
  using fast_float::powers;
  const int q = -decimals;
  const int shift = std::countl_zero(mantissa);
  const std::uint64_t normalised = mantissa << shift;
  const std::uint64_t* const power =
      powers::power_of_five_128 + 2 * (q - powers::smallest_power_of_five);
  fast_float::value128 product = fast_float::full_multiplication(normalised, power[0]);
  // The first 55 bits of the product decide, unless the nine after them are all ones: then the
  // power's second word may carry into them.
  if ((product.high & 0x1FF) == 0x1FF) [[unlikely]] {
    const std::uint64_t carry = fast_float::full_multiplication(normalised, power[1]).high;
    product.low += carry;
    product.high += carry > product.low;
  }
  const int upper = static_cast<int>(product.high >> 63);
  std::uint64_t bits = product.high >> (upper + 9);
  const int exponent = fast_float::detail::power(q) + upper - shift + 1023;
  // Exactly halfway between two doubles, which only the smallest powers of five can give (at
  // most four decimals), and only when the bits cut off are all zeros: to even.
  constexpr int fewest_to_even = fast_float::binary_format<double>::min_exponent_round_to_even();
  const bool halfway = product.low <= 1 && q >= fewest_to_even && (bits & 3) == 1 &&
                       (bits << (upper + 9)) == product.high;
  if (halfway) [[unlikely]] bits &= ~std::uint64_t{1};
  // Rounded, the bits hold the leading one at bit 52, or at bit 53 when the rounding carried
  // all the way up: added to the exponent less one, that bit makes it the exponent itself, or
  // the next one with a fraction of zeros.
  bits = (bits + (bits & 1)) >> 1;
  return std::bit_cast<double>(bits + (static_cast<std::uint64_t>(exponent - 1) << 52));
}

// A mantissa up to 2^53 and a power of ten in the table are exact doubles.
inline constexpr std::uint64_t ExactMantissaLimit = std::uint64_t{1} << 53;
inline constexpr int ExactPowerCount =
    static_cast<int>(sizeof ExactPowersOfTen / sizeof ExactPowersOfTen[0]);

// The correctly rounded value of `mantissa` / 10^`decimals` for any 64-bit mantissa and at most
// MaxRoundedDecimals decimals. Up to sixteen digits, as a fixed form writes them, the mantissa and
// the power of ten are both exact and their quotient is already correctly rounded; longer ones
// take the 128-bit product.
inline double LongDecimal(std::uint64_t mantissa, int decimals) {
  return mantissa <= ExactMantissaLimit && decimals < ExactPowerCount
             ? ExactDecimal(mantissa, decimals)
             : RoundedDecimal(mantissa, decimals);
}

// A real W:D field: fixed-point with `decimals` decimals, right-aligned in `width` characters
// and wider when the value needs more room. A negative value keeps its minus sign even when it
// rounds to zero ("-0.0000"); only a zero, 0.0 or -0.0, prints without one.
std::string FormatFixed(double value, int width, int decimals);
// An integer W field: decimal, right-aligned in `width` characters, widening likewise.
std::string FormatInteger(long long value, int width);

}  // namespace dunexa
