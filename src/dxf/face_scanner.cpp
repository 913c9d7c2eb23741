// Placeholder until the scanner lands.
#include "dxf/face_scanner.h"

namespace dunexa {
void ScanFaces(RunState&, Tallies&) {}
}  // namespace dunexa
