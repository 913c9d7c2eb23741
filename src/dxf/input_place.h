// Where in a DXF file a pass stopped, told as its user finds it again: in a text file the line of
// the pair the reader stopped in (its value line: the bad number, or the name of the entity
// that closed a damaged face; a line that is no code stands alone), in a binary one the offset of
// that pair. Found after the pass, by a second reading from the
// start up to the byte where the reader stopped, so that the pass itself keeps no count.
// Not doing: anything during the pass; judging what was wrong there.
#pragma once

#include <cstdint>
#include <string_view>

namespace dunexa {

class ByteSource;
class TextFile;

struct InputPlace {
  enum class Kind { None, Line, Offset };
  Kind Is = Kind::None;
  // The line, counted from 1, or the offset in bytes, from 0, of the binary pair.
  std::uint64_t Number = 0;
};

// Opens `path` through `file`, reads it through `bytes` with the rules of the pass (a text file
// ends its lines at CR, CR LF or LF and ends at a Ctrl-Z) up to the byte `stop`, the position
// the reader stopped at, and closes it again. A failure of the file itself is a RunError.
InputPlace FindInputPlace(TextFile& file, ByteSource& bytes, std::string_view path,
                          std::uint64_t stop);

}  // namespace dunexa
