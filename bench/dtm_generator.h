// Writes a deterministic terrain DXF for the benchmark and the tests.
#pragma once

#include <string>

namespace dunexa::bench {

// How the coordinates are written in text: the binary form holds the doubles those digits read
// as.
enum class DtmReals {
  FourDecimals,     // "%.4f": 512345.1234
  SeventeenDigits,  // "%.17g", as most writers put doubles: 512345.12340000001
  SixteenDigits,    // "%#.16g": sixteen significant digits, trailing zeros kept, so a fixed
                    // number of decimals on each axis of this terrain: 512345.1234000000
};

// The form of the file: the same drawing in each.
struct DtmForm {
  bool Lf = false;            // text lines end in LF instead of CR LF
  bool ColourColumn = false;  // colour values right-aligned in six columns ("     3")
  bool Binary = false;        // binary DXF (typed values); no lines at all
  // The layout of release 2000 as current writers put it: $ACADVER AC1015 and $HANDSEED, and
  // in each face a handle (5), its owner (330) and the subclass markers (100 AcDbEntity before
  // the layer, 100 AcDbFace before the corners); text with LF lines and colours in six columns
  // whatever Lf and ColourColumn say, binary with 16-bit codes. Otherwise the lean layout of
  // release 12, binary with one-byte codes.
  bool R2000 = false;
  DtmReals Reals = DtmReals::FourDecimals;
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
