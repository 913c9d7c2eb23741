// Reads a DXF file, text or binary, from its start to its end and gives every 3DFACE as a face
// record: its layer, its colour and its four corners, taken by their group codes.
// Not doing: DXF sections, tables or any other entity (faces inside block definitions count
// where they stand); tables, slots, measures or sums; storing faces.
#pragma once

#include "dxf/face_record.h"

namespace dunexa {

class ByteSource;

// Where the faces go as the scan finds them.
class FaceSink {
 public:
  virtual ~FaceSink() = default;
  // A whole face: all its corners were given.
  virtual void Face(const FaceRecord& face) = 0;
};

// Reads `bytes`, started on a file open at its start, to its end and hands every face to
// `sink` as soon as the face is over. A file that begins with the binary DXF sentinel is read as
// binary DXF, any other as text. A damaged face or a number of the wrong form is a RunError with
// error number 106; a face cut off by the end of the file is error 100.
void ScanFaces(ByteSource& bytes, FaceSink& sink);

}  // namespace dunexa
