// The place of a stop in the input: lines counted by the byte source's own line rules, binary
// pairs walked by the binary pair reader.
#include "dxf/input_place.h"

#include "dxf/binary_pairs.h"
#include "dxf/byte_source.h"
#include "platform/text_file.h"

namespace dunexa {

namespace {

// The line that holds the byte before `stop` (line 1 for a stop at the start): the first line
// whose end lies at or after the stop.
std::uint64_t LineOf(ByteSource& bytes, std::uint64_t stop) {
  std::uint64_t line = 1;
  ByteRun text;
  while (!bytes.AtEnd()) {
    if (!bytes.TakeLine(text)) bytes.CopyLine();
    if (bytes.Position() >= stop) break;
    ++line;
  }
  return line;
}

// The offset of the pair that holds the byte before `stop`: the first pair that ends at or after
// it, or the one cut off by the end of the file.
std::uint64_t PairOf(ByteSource& bytes, std::uint64_t stop) {
  BinaryPairs pairs(bytes);
  for (;;) {
    const std::uint64_t start = bytes.Position();
    std::int16_t code = 0;
    if (pairs.ReadCode(code) != CodeRead::Code || pairs.SkipValue() != ValueRead::Value ||
        bytes.Position() >= stop) {
      return start;
    }
  }
}

}  // namespace

InputPlace FindInputPlace(TextFile& file, ByteSource& bytes, std::string_view path,
                          std::uint64_t stop) {
  file.OpenRead(path);
  bytes.Start(file);
  InputPlace place;
  try {
    if (bytes.StartsWith(BinaryDxfSentinel)) {
      bytes.Take(BinaryDxfSentinel.size());
      place = InputPlace{InputPlace::Kind::Offset, PairOf(bytes, stop)};
    } else {
      bytes.EndAtCtrlZ();
      place = InputPlace{InputPlace::Kind::Line, LineOf(bytes, stop)};
    }
  } catch (...) {
    bytes.Stop();
    file.Close();
    throw;
  }
  bytes.Stop();
  file.Close();
  return place;
}

}  // namespace dunexa
