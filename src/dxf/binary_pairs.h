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

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dxf/byte_source.h"
#include "dxf/group_pairs.h"

namespace dunexa {

// The 22 bytes a binary DXF file begins with.
inline constexpr std::string_view BinaryDxfSentinel{"AutoCAD Binary DXF\r\n\x1a\0", 22};

class BinaryPairs {
 public:
  // The type of a value, by the range of its group code.
  enum class ValueType : std::uint8_t { None, Text, Real, Int16, Int32, Int64, Flag, Chunk };
  static ValueType TypeOf(std::int16_t code);

  // `bytes` stands just after the sentinel. The width of the codes is told by the HEADER's
  // first variable, $ACADVER: later than R12 (AC1009) means 16-bit codes; a file without it has
  // one-byte codes.
  explicit BinaryPairs(ByteSource& bytes);
  // `bytes` stands anywhere in a file whose codes are known to be as wide as `wide_codes` says.
  BinaryPairs(ByteSource& bytes, bool wide_codes) : bytes_(bytes), wide_codes_(wide_codes) {}

  CodeRead ReadCode(std::int16_t& code);
  ValueRead ReadText(ByteRun& text);
  // A real that is not finite is of the wrong form.
  ValueRead ReadReal(double& value);
  ValueRead ReadInteger(std::int32_t& value);
  ValueRead SkipValue();

  bool WideCodes() const { return wide_codes_; }
  // The file offset of the next pair.
  std::uint64_t Offset() const { return bytes_.Position(); }
  // Between two pairs another reader may go on from the byte source: nothing is kept here.
  void Pause() {}
  void Resume() {}

 private:
  ByteSource& bytes_;
  bool wide_codes_ = false;
  ValueType type_ = ValueType::Text;  // of the current pair's value
};

}  // namespace dunexa
