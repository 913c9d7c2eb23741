// Walks the open DXF file once, line by line, finds every 3DFACE, gathers its layer, colour and
// four corners, and hands each face at once to the measures and the tallies.
// Not doing: DXF sections, tables or any other entity; storing faces.
#pragma once

#include <cstdint>
#include <string_view>

#include "dxf/face_record.h"

namespace dunexa {

struct RunState;
struct Tallies;
class TextFile;

// Where the faces go as the scan finds them. The production form feeds the face measures and
// the tallies; tests record what arrives.
class FaceSink {
 public:
  virtual ~FaceSink() = default;
  // A face begins: it is counted whether or not its corners are ever read.
  virtual void BeginFace() = 0;
  // The face's group 8: gives the layer slot for the name (0: no slot).
  virtual std::int32_t Layer(const LayerText& name) = 0;
  // The face's group 62: gives the colour slot for the colour (0: no slot).
  virtual std::int32_t Colour(std::int32_t colour) = 0;
  // The twelve coordinates have been read: the face is complete.
  virtual void Face(const FaceRecord& face) = 0;
};

// Reads `file`, open for reading at its start, to its end, and hands every face to `sink`.
// A number of the wrong form is a RunError with error number 106.
void ScanFaces(TextFile& file, FaceSink& sink);

// Reads `run.DataFile`, open for reading at its start, to its end: each face raises
// `tallies.FaceCount`, takes its slots from the layer and colour tables, and is measured and
// added to the tallies. A number of the wrong form is a RunError with error number 106.
void ScanFaces(RunState& run, Tallies& tallies);

}  // namespace dunexa
