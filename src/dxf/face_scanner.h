// Walks the open DXF file once, line by line, finds every 3DFACE, gathers its layer, colour and
// four corners, and hands each face at once to the measures and the tallies.
// Not doing: DXF sections, tables or any other entity; storing faces.
#pragma once

namespace dunexa {

struct RunState;
struct Tallies;
class TextFile;

// Reads `run.DataFile`, open for reading at its start, to its end. A number of the wrong form
// is a RunError with error number 106.
void ScanFaces(RunState& run, Tallies& tallies);

}  // namespace dunexa
