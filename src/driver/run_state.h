// The run state: the datum, the lowest corner found below it, the below-datum flag, the two
// file-name fields and the one text file. Created once at start-up and passed by reference.
#pragma once

#include <string>

#include "platform/text_file.h"

namespace dunexa {

inline constexpr int FileNameFieldLength = 20;

struct RunState {
  double Datum = 0.0;       // the user's "minimum Z to compute volume"
  double LowestZ = 0.0;     // lowered by the face measures to the lowest corner below Datum
  bool BelowDatum = false;  // set by the face measures when a corner lies below Datum
  std::string InputName = std::string(FileNameFieldLength, ' ');   // base + ".dxf", blanks to 20
  std::string ReportName = std::string(FileNameFieldLength, ' ');  // base + ".rep", blanks to 20
  TextFile DataFile;

  RunState() = default;
  explicit RunState(std::size_t block_size) : DataFile(block_size) {}
};

// A name field without its trailing blanks: the name handed to the file system.
std::string FileNameOf(const std::string& field);

}  // namespace dunexa
