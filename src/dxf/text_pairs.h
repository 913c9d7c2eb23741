// The pairs of a DXF file in text form: a group-code line and the value line after it. A value
// line is never looked at as a code. A number is read from its value line alone: the first run
// of bytes above 32 must be the whole number, and the rest of the line is ignored.
// Not doing: entities or faces (the scanner), blocks or bytes (the byte source).
#pragma once

#include <cstddef>
#include <cstdint>

#include "dxf/byte_source.h"
#include "dxf/group_pairs.h"

namespace dunexa {

// A line is a group code when its first six characters, after leading blanks (code 32 only),
// are a non-empty integer with nothing after them: no trailing blank, tab or other character.
// The code is held in 16 bits; a larger value keeps its low 16 bits.
bool ReadsAsGroupCode(const ByteRun& line, std::int16_t& code);

// The same for the form nearly every writer gives its codes, three characters right-aligned
// ("  8", " 10", "330"); false for any other line, which then goes to ReadsAsGroupCode.
inline bool ReadsAsShortGroupCode(const ByteRun& line, std::int16_t& code) {
  if (line.Length != 3) return false;
  const unsigned c0 = static_cast<unsigned char>(line.Text[0]);
  const unsigned c1 = static_cast<unsigned char>(line.Text[1]);
  const unsigned c2 = static_cast<unsigned char>(line.Text[2]);
  const bool digit0 = c0 - '0' < 10;
  const bool digit1 = c1 - '0' < 10;
  const bool digit2 = c2 - '0' < 10;
  // Blanks only before the digits: blank blank digit, blank digit digit, or three digits.
  const bool form = digit2 & (digit1 | ((c1 == 32) & (c0 == 32))) & (digit0 | (c0 == 32));
  // A blank counts as a zero digit (32 & 15 is 0).
  code = static_cast<std::int16_t>((c0 & 15) * 100 + (c1 & 15) * 10 + (c2 & 15));
  return form;
}

class TextPairs {
 public:
  // Of a number's run of bytes at most this many may stand; a longer run is no number.
  static constexpr std::size_t IntegerRunLimit = 32;
  static constexpr std::size_t RealRunLimit = 64;

  explicit TextPairs(ByteSource& bytes) : bytes_(bytes) {}

  [[gnu::always_inline]] CodeRead ReadCode(std::int16_t& code) {
    ByteRun line;
    ByteRun value;
    // Nearly always the code line and its value line are short and lie whole in the block.
    if (bytes_.TakeTwoLines(line, value)) {
      if (ReadsAsShortGroupCode(line, code) || ReadsAsGroupCode(line, code)) {
        // Kept field by field: a whole-struct copy would be read back wider than it was stored.
        value_text_ = value.Text;
        value_length_ = value.Length;
        value_taken_ = true;
        return CodeRead::Code;
      }
      // Only the stray line is passed over: the next one is tried as a code.
      bytes_.Rewind(value.Text);
      value_taken_ = false;
      return CodeRead::NotACode;
    }
    value_taken_ = false;
    if (bytes_.AtEnd()) return CodeRead::End;
    if (!bytes_.TakeLine(line)) line = bytes_.CopyLine();
    return ReadsAsGroupCode(line, code) ? CodeRead::Code : CodeRead::NotACode;
  }

  // The value line as it stands.
  ValueRead ReadText(ByteRun& text) {
    return TakeValue(text) ? ValueRead::Value : ValueRead::Missing;
  }

  [[gnu::always_inline]] ValueRead ReadReal(double& value) {
    ByteRun line;
    if (!TakeValue(line, /*number=*/true)) return ValueRead::Missing;
    // Nearly every coordinate is a short plain number alone on its line.
    if (ParseShortReal(line.Text, line.Text + line.Length, value)) return ValueRead::Value;
    return ParseRealValue(line, value);
  }

  ValueRead ReadInteger(std::int32_t& value) {
    ByteRun line;
    if (!TakeValue(line, /*number=*/true)) return ValueRead::Missing;
    // A colour is nearly always a few digits, alone or right-aligned on its line.
    const char* p = line.Text;
    const char* const end = p + line.Length;
    while (p < end && *p == ' ') ++p;
    const char* const first = p;
    std::int32_t number = 0;
    unsigned digit;
    // Up to nine digits always fit.
    while (p < end && p - first < 9 &&
           (digit = static_cast<unsigned char>(*p) - unsigned{'0'}) < 10) {
      number = number * 10 + static_cast<std::int32_t>(digit);
      ++p;
    }
    if (p != first && (p == end || static_cast<unsigned char>(*p) <= 32)) {
      value = number;
      return ValueRead::Value;
    }
    return ParseIntegerValue(line, value);
  }

  ValueRead SkipValue() {
    ByteRun line;
    return TakeValue(line) ? ValueRead::Value : ValueRead::Missing;
  }

 private:
  // The value line of the current pair; false when the file ends where it was due. A number's
  // line that must be copied is copied from its first byte above 32, so that a run far along a
  // long line is not cut.
  bool TakeValue(ByteRun& line, bool number = false) {
    if (value_taken_) {
      value_taken_ = false;
      line = ByteRun{value_text_, value_length_, false};
      return true;
    }
    if (bytes_.AtEnd()) return false;
    if (!bytes_.TakeLine(line)) line = bytes_.CopyLine(number);
    return true;
  }
  // The general ways: the run found, its length checked, then the grammar.
  static ValueRead ParseRealValue(const ByteRun& line, double& value);
  static ValueRead ParseIntegerValue(const ByteRun& line, std::int32_t& value);

  ByteSource& bytes_;
  // The value line found in place with its code line, when value_taken_.
  const char* value_text_ = nullptr;
  std::size_t value_length_ = 0;
  bool value_taken_ = false;
};

}  // namespace dunexa
