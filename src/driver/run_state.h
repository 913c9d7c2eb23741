// The run state: the datum, the lowest corner found below it, the below-datum flag, the two
// file names as they are shown and as they are opened, and the one text file with the DXF
// reader's bytes. Created once at start-up and passed by reference.
#pragma once

#include <string>

#include "dxf/byte_source.h"
#include "platform/text_file.h"

namespace dunexa {

// A datum lies within plus and minus this.
inline constexpr double DatumLimit = 1e30;

// The file-name fields are at least this wide, padded with blanks, and wider for a longer name.
inline constexpr std::size_t FileNameFieldLength = 20;

struct RunState {
  double Datum = 0.0;       // the user's "minimum Z to compute volume"
  double LowestZ = 0.0;     // lowered by each pass to the lowest corner below Datum
  bool BelowDatum = false;  // set by a pass that found a corner below Datum
  // The names as the screen and the report show them: the typed base name with ".dxf" and
  // ".rep", padded with blanks to at least 20 characters.
  std::string InputName = std::string(FileNameFieldLength, ' ');
  std::string ReportName = std::string(FileNameFieldLength, ' ');
  // The names handed to the file system: the input as it was found on disk, the report beside
  // it under the typed base name (none: no report file is written).
  std::string InputPath;
  std::string ReportPath;
  TextFile DataFile;
  ByteSource DataBytes;
  // Set while a pass reads the input: a failure that leaves it set was met in the input, at the
  // byte source's position.
  bool ReadingInput = false;

  RunState() = default;
  explicit RunState(std::size_t block_size) : DataBytes(block_size) {}
};

// A name padded with blanks to the width of a file-name field.
std::string FileNameField(std::string name);

}  // namespace dunexa
