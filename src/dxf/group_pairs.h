// What the pair readers give the scanner: the DXF file as group codes, each followed by its
// value. The text and the binary readers offer the same calls; the scanner is written once over
// either of them.
#pragma once

namespace dunexa {

// The next group code.
enum class CodeRead {
  Code,      // a group code; its value comes next
  NotACode,  // a line where a code was due that is not one, or a binary code of no type
  End,       // the end of the file where a code was due
  Cut,       // the end of the file inside a code (binary only)
};

// A value of the current pair.
enum class ValueRead {
  Value,      // read
  Missing,    // the file ends before the value or inside it
  Malformed,  // not a number of the form the code demands
};

}  // namespace dunexa
