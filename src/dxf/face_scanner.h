// Reads a DXF drawing, text or binary, from its start to its 0/EOF and gives every face that
// counts as a face record: the 3DFACEs of model space as they are written, and the faces of the
// blocks that INSERTs in model space place, corners placed, layer and colour resolved.
// Not doing: tables, slots, measures or sums; storing faces. A block definition is kept as its
// name, its place in the file and a few numbers, and is read again from the file, through a
// second byte source, at every placement.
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

// Reads `bytes`, started on a file open at its start, up to the pair 0/EOF and hands every face
// that counts to `sink` as soon as it is known; nothing after 0/EOF is read. A file that begins
// with the binary DXF sentinel is read as binary DXF, any other as text. A file that ends before
// its 0/EOF is a RunError with error number 100; a damaged file (a line where a code is due
// that is not one, a damaged face, INSERT or definition, a number of the wrong form, a block
// that no definition read so far holds) is error 106; a block placed inside itself or nested
// deeper than 64 placements is 202; a drawing that would place more than 2^32 faces is 215.
void ScanFaces(ByteSource& bytes, FaceSink& sink);

}  // namespace dunexa
