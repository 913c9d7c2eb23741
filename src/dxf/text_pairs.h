// The pairs of a DXF file in text form: a group-code line and the value line after it. A value
// line is never looked at as a code. A number is read from its value line alone: the first run
// of bytes above 32 must be the whole number, and the rest of the line is ignored.
// Not doing: entities or faces (the scanner), blocks or bytes (the byte source).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dxf/byte_source.h"
#include "dxf/group_pairs.h"
#include "dxf/in_place_reals.h"

namespace dunexa {

// A line is a group code when, without its leading and trailing blanks (code 32 only), it is an
// integer of at most 32 bytes in the integer grammar: a tab or any other byte around it makes it
// none. The code is held in 16 bits; a larger value keeps its low 16 bits.
bool ReadsAsGroupCode(const ByteRun& line, std::int16_t& code);

namespace short_code {
// The text of every code from 0 to 999 as nearly every writer puts it, right-aligned in three
// characters without leading zeros ("  8", " 10", "330"): its three bytes, the first lowest.
// Entry 1000 is no code and matches no text.
inline constexpr int NoCode = 1000;
inline constexpr auto Text = [] {
  std::array<std::uint32_t, NoCode + 1> text{};
  for (std::uint32_t code = 0; code < NoCode; ++code) {
    const std::uint32_t hundreds = code >= 100 ? '0' + code / 100 : ' ';
    const std::uint32_t tens = code >= 10 ? '0' + code / 10 % 10 : ' ';
    text[code] = hundreds | tens << 8 | static_cast<std::uint32_t>('0' + code % 10) << 16;
  }
  text[NoCode] = 0xFFFFFFFFu;
  return text;
}();

// Three bytes to a slot of a table of 2048 by one multiplication: under this multiplier the
// texts of the thousand codes fall in a thousand different slots.
inline constexpr std::uint32_t Multiplier = 0x5D483117u;
inline constexpr int SlotBits = 11;
constexpr std::uint32_t Slot(std::uint32_t text) { return (text * Multiplier) >> (32 - SlotBits); }

// The code whose text falls in each slot, NoCode in the slots of none.
inline constexpr auto Codes = [] {
  std::array<std::uint16_t, std::size_t{1} << SlotBits> codes{};
  codes.fill(NoCode);
  for (std::uint16_t code = 0; code < NoCode; ++code) codes[Slot(Text[code])] = code;
  return codes;
}();

constexpr bool EveryCodeHasItsSlot() {
  for (std::uint16_t code = 0; code < NoCode; ++code) {
    if (Codes[Slot(Text[code])] != code) return false;
  }
  return true;
}
static_assert(EveryCodeHasItsSlot(), "two codes share a slot: the multiplier must change");
}  // namespace short_code

// The three bytes at `text`, the first lowest; the byte after them must be readable.
inline std::uint32_t ShortCodeBytes(const char* text) {
  std::uint32_t bytes;
  std::memcpy(&bytes, text, sizeof bytes);
  return bytes & 0xFFFFFFu;
}
// True when the three bytes at `text` are a code in that form; the byte after them must be
// readable. False for any other text, which then goes to ReadsAsGroupCode: a code with leading
// zeros is still a code. The slot of the bytes names the one code they can be, and only that
// code's own text is taken.
inline bool ReadsAsShortGroupCode(const char* text, std::int16_t& code) {
  const std::uint32_t bytes = ShortCodeBytes(text);
  const std::uint16_t found = short_code::Codes[short_code::Slot(bytes)];
  code = static_cast<std::int16_t>(found);
  return short_code::Text[found] == bytes;
}

class TextPairs {
 public:
  // Of a number's run of bytes at most this many may stand; a longer run is no number.
  static constexpr std::size_t IntegerRunLimit = 32;
  static constexpr std::size_t RealRunLimit = 64;
  // TakeRealsInOrder takes at most this many.
  static constexpr int MaxRealsInOrder = 16;

  explicit TextPairs(ByteSource& bytes) : bytes_(bytes) {}
  TextPairs(const TextPairs&) = delete;
  TextPairs& operator=(const TextPairs&) = delete;

  [[gnu::always_inline]] CodeRead ReadCode(std::int16_t& code) {
    // Nearly always the code has three characters and its value line is short, and both lie
    // whole in the block.
    ShortPair pair;
    if (bytes_.TakeShortPair(pair)) {
      if (ReadsAsShortGroupCode(pair.Code, code)) {
        value_text_ = pair.Value;
        value_length_ = static_cast<std::size_t>(pair.ValueEnd - pair.Value);
        value_taken_ = true;
        return CodeRead::Code;
      }
      bytes_.Rewind(pair.Code);
    }
    // The general way gives what it found by value, so that nothing here need live in memory.
    const CodeLine found = ReadCodeLine(bytes_);
    code = found.Code;
    value_text_ = found.Value.Text;
    value_length_ = found.Value.Length;
    value_taken_ = found.ValueTaken;
    return found.Read;
  }

  // The value line as it stands.
  ValueRead ReadText(ByteRun& text) {
    return TakeValue(text) ? ValueRead::Value : ValueRead::Missing;
  }

  static_assert(ByteSource::ReadableBefore >= ShortRealWindow &&
                    ByteSource::ReadableBefore >= LongRealWindow,
                "the reals are loaded whole from before their end");
  [[gnu::always_inline]] ValueRead ReadReal(double& value) {
    ByteRun line;
    if (!TakeValue(line, /*number=*/true)) return ValueRead::Missing;
    // Nearly every coordinate is a plain number alone on its line: short, or at full precision.
    if (ParseShortReal(line.Text, line.Text + line.Length, value)) return ValueRead::Value;
    if (ParseLongReal(line.Text, line.Text + line.Length, value)) return ValueRead::Value;
    return ParseRealValue(line, value);
  }

  // The pairs of the codes `codes[0]` to `codes[count - 1]` in that order, as far as they come
  // so, each code as nearly every writer puts it and its value a plain real read in place: the
  // values go to `targets`, and the number taken is given. The first pair out of the order or of
  // any other form is left where it stands, for the general way, which finds the same value or
  // the fault. Out of line, so that its loop has the registers to itself.
  int TakeRealsInOrder(const std::int16_t* codes, int count, double* const* targets) {
    return value_taken_ ? 0 : TakeRealsInOrder(bytes_, codes, count, targets);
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

  // The file offset of the next pair.
  std::uint64_t Offset() const { return bytes_.Position(); }

 private:
  // What the general way of reading a code found: the code, and its value line when it was
  // found with it.
  struct CodeLine {
    CodeRead Read = CodeRead::End;
    std::int16_t Code = 0;
    bool ValueTaken = false;
    ByteRun Value;
  };
  // The code line in any form, and its value line in place when both are short and lie whole
  // in the block.
  [[gnu::noinline]] static CodeLine ReadCodeLine(ByteSource& bytes);
  // A value line that was not found with its code; Found is false at the end of the file.
  struct ValueLine {
    bool Found = false;
    ByteRun Line;
  };
  // A number's line that must be copied is copied from its first byte above 32, so that a run
  // far along a long line is not cut.
  [[gnu::noinline]] static ValueLine ReadValueLine(ByteSource& bytes, bool number);
  [[gnu::noinline]] static int TakeRealsInOrder(ByteSource& bytes, const std::int16_t* codes,
                                                int count, double* const* targets);

  // The value line of the current pair; false when the file ends where it was due.
  bool TakeValue(ByteRun& line, bool number = false) {
    if (value_taken_) {
      value_taken_ = false;
      line = ByteRun{value_text_, value_length_, false};
      return true;
    }
    const ValueLine found = ReadValueLine(bytes_, number);
    line = found.Line;
    return found.Found;
  }
  // The general ways: the run found, its length checked, then the grammar.
  // The line comes by value, so that the fast way need not put it in memory.
  static ValueRead ParseRealValue(ByteRun line, double& value);
  static ValueRead ParseIntegerValue(ByteRun line, std::int32_t& value);

  ByteSource& bytes_;  // holds the position; the reader keeps none of its own
  // The value line found in place with its code line, when value_taken_.
  const char* value_text_ = nullptr;
  std::size_t value_length_ = 0;
  bool value_taken_ = false;
};

}  // namespace dunexa
