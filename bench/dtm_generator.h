// Writes a deterministic terrain DXF for the benchmark and the tests.
#pragma once

#include <string>

namespace dunexa::bench {

// Writes `faces` 3DFACEs of a gently hilly terrain to `path` (CR LF lines, or LF with `lf`).
// The same arguments always give the same bytes. Gives false when the file cannot be written.
bool WriteTerrainDxf(const std::string& path, long faces, bool lf);

}  // namespace dunexa::bench
