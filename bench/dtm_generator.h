// Writes a deterministic terrain DXF for the benchmark and the tests.
#pragma once

#include <string>

namespace dunexa::bench {

// The form of the file: the same drawing in each.
struct DtmForm {
  bool Lf = false;            // text lines end in LF instead of CR LF
  bool ColourColumn = false;  // colour values right-aligned in six columns ("     3")
  bool Binary = false;        // binary DXF (one-byte codes, typed values); no lines at all
  bool InBlock = false;       // the faces in one block definition, placed once where they stand
};

// Writes `faces` 3DFACEs of a gently hilly terrain to `path` in `form`. The same arguments
// always give the same bytes; the binary form holds exactly the numbers the text form's digits
// stand for, and a block placed once at the origin puts every corner where it stands, so every
// form gives the same report. Gives false when the file cannot be written.
bool WriteTerrainDxf(const std::string& path, long faces, const DtmForm& form);

// The text form with CR LF lines, or LF with `lf`.
bool WriteTerrainDxf(const std::string& path, long faces, bool lf);

}  // namespace dunexa::bench
