// The conversions between numbers and decimal text: the system's own grammar for integers and
// reals (checked on the bytes, never left to whatever a C library accepts), and fixed-width
// number fields.
#pragma once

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
bool ParseReal(std::string_view text, bool allow_exponent, double& value);

// A real W:D field: fixed-point with `decimals` decimals, right-aligned in `width` characters
// and wider when the value needs more room. A value that prints as zero has no minus sign.
std::string FormatFixed(double value, int width, int decimals);
// An integer W field: decimal, right-aligned in `width` characters, widening likewise.
std::string FormatInteger(long long value, int width);

}  // namespace dunexa
