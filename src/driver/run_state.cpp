// Helpers of the run state.
#include "driver/run_state.h"

namespace dunexa {

std::string FileNameField(std::string name) {
  if (name.size() < FileNameFieldLength) name.resize(FileNameFieldLength, ' ');
  return name;
}

}  // namespace dunexa
