// Helpers of the run state.
#include "driver/run_state.h"

namespace dunexa {

std::string FileNameOf(const std::string& field) {
  std::size_t end = field.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : field.substr(0, end + 1);
}

}  // namespace dunexa
