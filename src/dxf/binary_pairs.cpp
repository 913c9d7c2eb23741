// The binary pair reader: codes, value types by code range, and little-endian values.
#include "dxf/binary_pairs.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace dunexa {

namespace {

// The start of a file with 16-bit codes whose HEADER opens with $ACADVER: code 0 "SECTION",
// code 2 "HEADER", code 9 "$ACADVER", code 1, then the version.
constexpr std::string_view WideHeaderStart{"\0\0SECTION\0\2\0HEADER\0\x09\0$ACADVER\0\1\0", 32};
constexpr std::size_t VersionLength = 6;  // "AC1015"
constexpr std::string_view LastNarrowVersion = "AC1009";

std::uint16_t Little16(const char* p) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(p[0]) |
                                    static_cast<unsigned char>(p[1]) << 8);
}

template <typename T>
T LittleValue(const char* p) {
  static_assert(std::endian::native == std::endian::little, "values are read as they lie");
  T value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

bool InRange(std::int16_t code, int first, int last) { return code >= first && code <= last; }

// The longest binary chunk the format allows, in bytes.
constexpr unsigned ChunkLimit = 127;

}  // namespace

BinaryPairs::ValueType BinaryPairs::TypeOf(std::int16_t code) {
  // The ranges of the DXF reference; 101 (an embedded object's marker) is a string as well.
  if (InRange(code, 0, 9) || InRange(code, 100, 102) || code == 105 ||
      InRange(code, 300, 309) || InRange(code, 320, 369) || InRange(code, 390, 399) ||
      InRange(code, 410, 419) || InRange(code, 430, 439) || InRange(code, 470, 481) ||
      code == 999 || (InRange(code, 1000, 1009) && code != 1004)) {
    return ValueType::Text;
  }
  if (InRange(code, 10, 59) || InRange(code, 110, 149) || InRange(code, 210, 239) ||
      InRange(code, 460, 469) || InRange(code, 1010, 1059)) {
    return ValueType::Real;
  }
  if (InRange(code, 60, 79) || InRange(code, 170, 179) || InRange(code, 270, 289) ||
      InRange(code, 370, 389) || InRange(code, 400, 409) || InRange(code, 1060, 1070)) {
    return ValueType::Int16;
  }
  if (InRange(code, 90, 99) || InRange(code, 420, 429) || InRange(code, 440, 459) || code == 1071) {
    return ValueType::Int32;
  }
  if (InRange(code, 160, 169)) return ValueType::Int64;
  if (InRange(code, 290, 299)) return ValueType::Flag;
  if (InRange(code, 310, 319) || code == 1004) return ValueType::Chunk;
  return ValueType::None;
}

BinaryPairs::BinaryPairs(ByteSource& bytes) : bytes_(bytes) {
  const char* start = bytes_.Peek(WideHeaderStart.size() + VersionLength);
  wide_codes_ = start != nullptr &&
                std::string_view(start, WideHeaderStart.size()) == WideHeaderStart &&
                std::string_view(start + WideHeaderStart.size(), VersionLength) > LastNarrowVersion;
}

CodeRead BinaryPairs::ReadCode(std::int16_t& code) {
  if (bytes_.AtEnd()) return CodeRead::End;
  if (wide_codes_) {
    const char* p = bytes_.Take(2);
    if (p == nullptr) return CodeRead::Cut;
    code = static_cast<std::int16_t>(Little16(p));
  } else {
    const char* p = bytes_.Take(1);
    const unsigned char first = static_cast<unsigned char>(*p);
    if (first == 255) {
      // A code above 254 follows in 16 bits.
      p = bytes_.Take(2);
      if (p == nullptr) return CodeRead::Cut;
      code = static_cast<std::int16_t>(Little16(p));
    } else {
      code = static_cast<std::int16_t>(first);
    }
  }
  type_ = TypeOf(code);
  return type_ != ValueType::None ? CodeRead::Code : CodeRead::NotACode;
}

ValueRead BinaryPairs::SkipValue() {
  switch (type_) {
    case ValueType::Text: {
      ByteRun text;
      return bytes_.TakeString(text) ? ValueRead::Value : ValueRead::Missing;
    }
    case ValueType::Chunk: {
      const char* length = bytes_.Take(1);
      if (length == nullptr) return ValueRead::Missing;
      // The format holds a chunk to 127 bytes: a longer one is a damaged length byte, and the
      // pairs after it cannot be trusted.
      if (static_cast<unsigned char>(*length) > ChunkLimit) return ValueRead::Malformed;
      // The chunk is passed over in pieces a take can hold.
      for (std::size_t left = static_cast<unsigned char>(*length); left > 0;) {
        const std::size_t piece = left < ByteSource::MaxTake ? left : ByteSource::MaxTake;
        if (bytes_.Take(piece) == nullptr) return ValueRead::Missing;
        left -= piece;
      }
      return ValueRead::Value;
    }
    case ValueType::Real:
    case ValueType::Int64:
      return bytes_.Take(8) != nullptr ? ValueRead::Value : ValueRead::Missing;
    case ValueType::Int32:
      return bytes_.Take(4) != nullptr ? ValueRead::Value : ValueRead::Missing;
    case ValueType::Int16:
      return bytes_.Take(2) != nullptr ? ValueRead::Value : ValueRead::Missing;
    case ValueType::Flag:
      return bytes_.Take(1) != nullptr ? ValueRead::Value : ValueRead::Missing;
    case ValueType::None:
      break;
  }
  return ValueRead::Malformed;
}

ValueRead BinaryPairs::ReadText(ByteRun& text) {
  if (type_ != ValueType::Text) {
    const ValueRead skipped = SkipValue();
    return skipped == ValueRead::Value ? ValueRead::Malformed : skipped;
  }
  return bytes_.TakeString(text) ? ValueRead::Value : ValueRead::Missing;
}

ValueRead BinaryPairs::ReadReal(double& value) {
  if (type_ != ValueType::Real) {
    const ValueRead skipped = SkipValue();
    return skipped == ValueRead::Value ? ValueRead::Malformed : skipped;
  }
  const char* p = bytes_.Take(8);
  if (p == nullptr) return ValueRead::Missing;
  value = LittleValue<double>(p);
  return std::isfinite(value) ? ValueRead::Value : ValueRead::Malformed;
}

ValueRead BinaryPairs::ReadInteger(std::int32_t& value) {
  switch (type_) {
    case ValueType::Int16: {
      const char* p = bytes_.Take(2);
      if (p == nullptr) return ValueRead::Missing;
      value = LittleValue<std::int16_t>(p);
      return ValueRead::Value;
    }
    case ValueType::Int32: {
      const char* p = bytes_.Take(4);
      if (p == nullptr) return ValueRead::Missing;
      value = LittleValue<std::int32_t>(p);
      return ValueRead::Value;
    }
    default: {
      const ValueRead skipped = SkipValue();
      return skipped == ValueRead::Value ? ValueRead::Malformed : skipped;
    }
  }
}

}  // namespace dunexa
