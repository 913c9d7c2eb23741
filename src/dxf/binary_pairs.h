// The pairs of a DXF file in binary form, after its sentinel: a group code of one byte (255
// then 16 bits for a larger code) in files of version R12 and before, of 16 bits little-endian
// in later ones, then a value whose type the code's range decides: a NUL-ended string, an
// 8-byte real, a 16-, 32- or 64-bit integer, a one-byte flag, or a binary chunk with a length
// byte and at most 127 bytes. All numbers little-endian. A code for which the format defines no
// type is no code, and a chunk longer than 127 bytes is damaged: a damaged code or length then
// ends the run instead of shifting the pairs.
// Not doing: entities or faces (the scanner), blocks or bytes (the byte source), any text
// encoding of strings.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "dxf/byte_source.h"
#include "dxf/group_pairs.h"

namespace dunexa {

// The 22 bytes a binary DXF file begins with.
inline constexpr std::string_view BinaryDxfSentinel{"AutoCAD Binary DXF\r\n\x1a\0", 22};

class BinaryPairs {
 public:
  // The type of a value, by the range of its group code.
  enum class ValueType : std::uint32_t { None, Text, Real, Int16, Int32, Int64, Flag, Chunk };
  // The ranges of the DXF reference, written out.
  static constexpr ValueType TypeByRange(std::int16_t code);
  static constexpr int TypeTableSize = 1072;  // every code with a type is below it
  // The same, by a table of every code that has a type.
  static ValueType TypeOf(std::int16_t code) {
    const auto index = static_cast<std::uint16_t>(code);
    return index < TypeTableSize ? TypeTable[index] : ValueType::None;
  }

  // `bytes` stands just after the sentinel. The width of the codes is told by the HEADER's
  // first variable, $ACADVER: later than R12 (AC1009) means 16-bit codes; a file without it has
  // one-byte codes.
  explicit BinaryPairs(ByteSource& bytes) : BinaryPairs(bytes, HasWideCodes(bytes)) {}
  // `bytes` stands anywhere in a file whose codes are known to be as wide as `wide_codes` says.
  BinaryPairs(ByteSource& bytes, bool wide_codes) : bytes_(bytes), wide_codes_(wide_codes) {}

  // Made in line, as the text reader's are: nearly every pair of a face is a code and a real or
  // a short string, all within the block. A real is taken with its code, in one move.
  [[gnu::always_inline]] CodeRead ReadCode(std::int16_t& code) {
    const char* p = bytes_.PeekInBlock(LongestCode + sizeof(double));
    if (p == nullptr) [[unlikely]] {
      return ReadCodeAcross(code);
    }
    std::size_t width = 2;
    if (wide_codes_) {
      code = static_cast<std::int16_t>(LittleValue<std::uint16_t>(p));
    } else if (static_cast<unsigned char>(p[0]) != 255) {
      code = static_cast<std::int16_t>(static_cast<unsigned char>(p[0]));
      width = 1;
    } else {
      // A code above 254 follows in 16 bits.
      code = static_cast<std::int16_t>(LittleValue<std::uint16_t>(p + 1));
      width = LongestCode;
    }
    type_ = TypeOf(code);
    if (type_ == ValueType::Real) {
      real_bits_ = LittleValue<std::uint64_t>(p + width);
      real_read_ = ValueRead::Value;
      bytes_.Pass(width + sizeof(double));
      return CodeRead::Code;
    }
    bytes_.Pass(width);
    return type_ != ValueType::None ? CodeRead::Code : CodeRead::NotACode;
  }

  // The pairs of the codes `codes[0]` to `codes[count - 1]` in that order, as far as they come
  // so within the block, each a real whose value is finite: the values go to `targets`, and the
  // number taken is given. The first pair out of the order or of any other form is left where it
  // stands, for the general way, which finds the same value or the fault.
  [[gnu::always_inline]] int TakeRealsInOrder(const std::int16_t* codes, int count,
                                              double* const* targets) {
    const std::size_t width = wide_codes_ ? 2 : 1;
    int index = 0;
    for (; index < count; ++index) {
      const char* p = bytes_.PeekInBlock(LongestCode + sizeof(double));
      if (p == nullptr) break;
      // A code of a real is below 255: in one byte when the codes are.
      const std::uint16_t code = wide_codes_ ? LittleValue<std::uint16_t>(p)
                                             : static_cast<unsigned char>(p[0]);
      if (code != static_cast<std::uint16_t>(codes[index])) break;
      const std::uint64_t bits = LittleValue<std::uint64_t>(p + width);
      if (!IsFinite(bits)) break;
      *targets[index] = std::bit_cast<double>(bits);
      bytes_.Pass(width + sizeof(double));
    }
    return index;
  }

  [[gnu::always_inline]] ValueRead ReadText(ByteRun& text) {
    if (type_ != ValueType::Text) [[unlikely]] {
      return SkipWrongValue();
    }
    return bytes_.TakeString(text) ? ValueRead::Value : ValueRead::Missing;
  }

  // A real that is not finite is of the wrong form.
  [[gnu::always_inline]] ValueRead ReadReal(double& value) {
    if (type_ != ValueType::Real) [[unlikely]] {
      return SkipWrongValue();
    }
    if (real_read_ != ValueRead::Value) [[unlikely]] {
      return real_read_;
    }
    value = std::bit_cast<double>(real_bits_);
    return IsFinite(real_bits_) ? ValueRead::Value : ValueRead::Malformed;
  }

  [[gnu::always_inline]] ValueRead ReadInteger(std::int32_t& value) {
    if (type_ == ValueType::Int16) [[likely]] {
      const char* p = bytes_.Take(2);
      if (p == nullptr) return ValueRead::Missing;
      value = LittleValue<std::int16_t>(p);
      return ValueRead::Value;
    }
    return ReadOtherInteger(value);
  }

  [[gnu::always_inline]] ValueRead SkipValue() {
    // Nearly every value passed over in a face is a short string: a handle, an owner, a marker.
    if (type_ == ValueType::Text) [[likely]] {
      ByteRun text;
      return bytes_.TakeString(text) ? ValueRead::Value : ValueRead::Missing;
    }
    if (type_ == ValueType::Real) return real_read_;
    return SkipOtherValue();
  }

  bool WideCodes() const { return wide_codes_; }
  // The file offset of the next pair.
  std::uint64_t Offset() const { return bytes_.Position(); }

 private:
  template <typename T>
  static T LittleValue(const char* p) {
    static_assert(std::endian::native == std::endian::little, "values are read as they lie");
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
  }
  static constexpr std::uint64_t ExponentBits = 0x7FF0000000000000u;
  // A real is not finite when every bit of its exponent is set.
  static bool IsFinite(std::uint64_t bits) { return (~bits & ExponentBits) != 0; }
  // Out of line, so that no reader's own state need live in memory.
  static bool HasWideCodes(ByteSource& bytes);
  // A code of one byte, 255 and then 16 bits, is the longest.
  static constexpr std::size_t LongestCode = 3;

  static const std::array<ValueType, TypeTableSize> TypeTable;

  // The ways for what crosses a block, the end of the file, a code above 254 in one-byte form,
  // and the values of the less common types. They give what they found by value, so that
  // nothing of the reader need live in memory.
  struct CodeFound {
    CodeRead Read = CodeRead::End;
    std::int16_t Code = 0;
  };
  [[gnu::noinline]] static CodeFound ReadCodeAcross(ByteSource& bytes, bool wide_codes);
  CodeRead ReadCodeAcross(std::int16_t& code) {
    const CodeFound found = ReadCodeAcross(bytes_, wide_codes_);
    code = found.Code;
    if (found.Read != CodeRead::Code) return found.Read;
    type_ = TypeOf(code);
    if (type_ == ValueType::Real) {
      const char* p = bytes_.Take(sizeof(double));
      real_read_ = p != nullptr ? ValueRead::Value : ValueRead::Missing;
      if (p != nullptr) real_bits_ = LittleValue<std::uint64_t>(p);
    }
    return type_ != ValueType::None ? CodeRead::Code : CodeRead::NotACode;
  }
  [[gnu::noinline]] static ValueRead SkipOtherValue(ByteSource& bytes, ValueType type);
  ValueRead SkipOtherValue() { return SkipOtherValue(bytes_, type_); }
  struct IntegerFound {
    ValueRead Read = ValueRead::Missing;
    std::int32_t Value = 0;
  };
  [[gnu::noinline]] static IntegerFound ReadOtherInteger(ByteSource& bytes, ValueType type);
  ValueRead ReadOtherInteger(std::int32_t& value) {
    if (type_ == ValueType::Real) return SkipWrongValue();
    const IntegerFound found = ReadOtherInteger(bytes_, type_);
    if (found.Read == ValueRead::Value) value = found.Value;
    return found.Read;
  }
  // A value of a type the group does not take, passed over: of the wrong form when it is there.
  [[gnu::noinline]] static ValueRead SkipWrongValue(ByteSource& bytes, ValueType type);
  ValueRead SkipWrongValue() {
    if (type_ == ValueType::Real) {
      return real_read_ == ValueRead::Value ? ValueRead::Malformed : real_read_;
    }
    return SkipWrongValue(bytes_, type_);
  }

  ByteSource& bytes_;
  bool wide_codes_ = false;
  ValueType type_ = ValueType::Text;  // of the current pair's value
  // A real's value, taken with its code, and whether it was there.
  std::uint64_t real_bits_ = 0;
  ValueRead real_read_ = ValueRead::Missing;
};

constexpr BinaryPairs::ValueType BinaryPairs::TypeByRange(std::int16_t code) {
  const auto in = [code](int first, int last) { return code >= first && code <= last; };
  // 101 (an embedded object's marker) is a string as well.
  if (in(0, 9) || in(100, 102) || code == 105 || in(300, 309) || in(320, 369) || in(390, 399) ||
      in(410, 419) || in(430, 439) || in(470, 481) || code == 999 ||
      (in(1000, 1009) && code != 1004)) {
    return ValueType::Text;
  }
  if (in(10, 59) || in(110, 149) || in(210, 239) || in(460, 469) || in(1010, 1059)) {
    return ValueType::Real;
  }
  if (in(60, 79) || in(170, 179) || in(270, 289) || in(370, 389) || in(400, 409) ||
      in(1060, 1070)) {
    return ValueType::Int16;
  }
  if (in(90, 99) || in(420, 429) || in(440, 459) || code == 1071) return ValueType::Int32;
  if (in(160, 169)) return ValueType::Int64;
  if (in(290, 299)) return ValueType::Flag;
  if (in(310, 319) || code == 1004) return ValueType::Chunk;
  return ValueType::None;
}

inline constexpr std::array<BinaryPairs::ValueType, BinaryPairs::TypeTableSize>
    BinaryPairs::TypeTable = [] {
      std::array<ValueType, TypeTableSize> types{};
      for (int code = 0; code < TypeTableSize; ++code) {
        types[code] = TypeByRange(static_cast<std::int16_t>(code));
      }
      return types;
    }();
// No range reaches past the table: the codes after it have no type.
constexpr bool NoTypeAfterTheTable() {
  for (int code = BinaryPairs::TypeTableSize; code < 4 * BinaryPairs::TypeTableSize; ++code) {
    if (BinaryPairs::TypeByRange(static_cast<std::int16_t>(code)) != BinaryPairs::ValueType::None) {
      return false;
    }
  }
  return true;
}
static_assert(NoTypeAfterTheTable(), "a code with a type lies outside the table");

}  // namespace dunexa
