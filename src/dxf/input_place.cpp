// The place of a stop in the input: text pairs walked by the byte source's own line rules and
// the group-code rule, binary pairs walked by the binary pair reader.
#include "dxf/input_place.h"

#include "dxf/binary_pairs.h"
#include "dxf/byte_source.h"
#include "dxf/text_pairs.h"
#include "platform/text_file.h"

namespace dunexa {

namespace {

// The line of the pair in which the reader stopped, taken as the reader takes pairs: a line
// that reads as a group code and the value line after it are one pair, placed on its value
// line; a line that is no code where one is due is a pair of its own. So the place does not
// depend on whether the reader had read the value of the pair it stopped in.
std::uint64_t LineOf(ByteSource& bytes, std::uint64_t stop) {
  std::uint64_t line = 0;
  ByteRun text;
  while (!bytes.AtEnd()) {
    if (!bytes.TakeLine(text)) text = bytes.CopyLine();
    ++line;
    std::int16_t code = 0;
    if (ReadsAsGroupCode(text, code) && !bytes.AtEnd()) {
      if (!bytes.TakeLine(text)) bytes.CopyLine();
      ++line;
    }
    if (bytes.Position() >= stop) break;
  }
  return line == 0 ? 1 : line;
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
