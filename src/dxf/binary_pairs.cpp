// The binary pair reader: codes, value types by code range, and little-endian values.
#include "dxf/binary_pairs.h"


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

// The longest binary chunk the format allows, in bytes.
constexpr unsigned ChunkLimit = 127;

}  // namespace

bool BinaryPairs::HasWideCodes(ByteSource& bytes) {
  const char* start = bytes.Peek(WideHeaderStart.size() + VersionLength);
  return start != nullptr &&
         std::string_view(start, WideHeaderStart.size()) == WideHeaderStart &&
         std::string_view(start + WideHeaderStart.size(), VersionLength) > LastNarrowVersion;
}

BinaryPairs::CodeFound BinaryPairs::ReadCodeAcross(ByteSource& bytes, bool wide_codes) {
  CodeFound found;
  if (bytes.AtEnd()) return found;
  found.Read = CodeRead::Cut;
  if (wide_codes) {
    const char* p = bytes.Take(2);
    if (p == nullptr) return found;
    found.Code = static_cast<std::int16_t>(Little16(p));
  } else {
    const char* p = bytes.Take(1);
    const unsigned char first = static_cast<unsigned char>(*p);
    if (first == 255) {
      // A code above 254 follows in 16 bits.
      p = bytes.Take(2);
      if (p == nullptr) return found;
      found.Code = static_cast<std::int16_t>(Little16(p));
    } else {
      found.Code = static_cast<std::int16_t>(first);
    }
  }
  found.Read = CodeRead::Code;
  return found;
}

ValueRead BinaryPairs::SkipOtherValue(ByteSource& bytes, ValueType type) {
  switch (type) {
    case ValueType::Text: {
      ByteRun text;
      return bytes.TakeString(text) ? ValueRead::Value : ValueRead::Missing;
    }
    case ValueType::Chunk: {
      const char* length = bytes.Take(1);
      if (length == nullptr) return ValueRead::Missing;
      // The format holds a chunk to 127 bytes: a longer one is a damaged length byte, and the
      // pairs after it cannot be trusted.
      if (static_cast<unsigned char>(*length) > ChunkLimit) return ValueRead::Malformed;
      // The chunk is passed over in pieces a take can hold.
      for (std::size_t left = static_cast<unsigned char>(*length); left > 0;) {
        const std::size_t piece = left < ByteSource::MaxTake ? left : ByteSource::MaxTake;
        if (bytes.Take(piece) == nullptr) return ValueRead::Missing;
        left -= piece;
      }
      return ValueRead::Value;
    }
    case ValueType::Real:
    case ValueType::Int64:
      return bytes.Take(8) != nullptr ? ValueRead::Value : ValueRead::Missing;
    case ValueType::Int32:
      return bytes.Take(4) != nullptr ? ValueRead::Value : ValueRead::Missing;
    case ValueType::Int16:
      return bytes.Take(2) != nullptr ? ValueRead::Value : ValueRead::Missing;
    case ValueType::Flag:
      return bytes.Take(1) != nullptr ? ValueRead::Value : ValueRead::Missing;
    case ValueType::None:
      break;
  }
  return ValueRead::Malformed;
}

ValueRead BinaryPairs::SkipWrongValue(ByteSource& bytes, ValueType type) {
  const ValueRead skipped = SkipOtherValue(bytes, type);
  return skipped == ValueRead::Value ? ValueRead::Malformed : skipped;
}

BinaryPairs::IntegerFound BinaryPairs::ReadOtherInteger(ByteSource& bytes, ValueType type) {
  IntegerFound found;
  if (type != ValueType::Int32) {
    found.Read = SkipWrongValue(bytes, type);
    return found;
  }
  const char* p = bytes.Take(4);
  if (p == nullptr) return found;
  found.Value = LittleValue<std::int32_t>(p);
  found.Read = ValueRead::Value;
  return found;
}

}  // namespace dunexa
