// Placeholder until the report lands.
#include "tallies/report_file.h"

namespace dunexa {
void WriteReport(RunState&, Tallies&) {}
}  // namespace dunexa
