// Shared pieces of the reader's tests.
#include "support/scan_support.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/program_end.h"
#include "platform/text_file.h"
#include "support/reference_reader.h"
#include "support/test_support.h"

namespace dunexa::test {

// Runs DXF text through the scanner and through the reference reader and brings both outcomes into
// one comparable form. ScanBytes puts the bytes in a scratch file and scans it, with RecordingSink
// gathering the faces, while ReferenceResult converts the other reader's outcome.
// ScanAtAllBlockSizes holds these results against each other, and CheckCases adds the result each
// case wants.
bool SeenFace::operator==(const SeenFace& other) const {
  // Comparing bytes also makes a NaN equal to one with the same bits, which == on doubles would
  // not.
  return std::memcmp(Corners.data(), other.Corners.data(), sizeof Corners) == 0 &&
         Layer == other.Layer && Colour == other.Colour;
}

void PrintTo(const ScanResult& result, std::ostream* out) {
  *out << "error " << result.Error << ", faces [";
  for (const auto& face : result.Faces) {
    *out << "{";
    for (double c : face.Corners) *out << c << " ";
    *out << "layer " << (face.Layer ? "'" + *face.Layer + "'" : "none") << " colour ";
    if (face.Colour) {
      *out << *face.Colour;
    } else {
      *out << "none";
    }
    *out << "}";
  }
  *out << "]";
}

void RecordingSink::Face(const FaceRecord& face) {
  SeenFace seen;
  // The order fixes the layout of Corners: the Y of P3 (i = 2) lands at index 7.
  const Vertex* corners[] = {&face.P1, &face.P2, &face.P3, &face.P4};
  for (int i = 0; i < 4; ++i) {
    seen.Corners[3 * i] = corners[i]->X;
    seen.Corners[3 * i + 1] = corners[i]->Y;
    seen.Corners[3 * i + 2] = corners[i]->Z;
  }
  if (face.HasLayer) seen.Layer = std::string(face.LayerName.View());
  if (face.HasColour) seen.Colour = face.Colour;
  result_.Faces.push_back(seen);
}

ScanResult ScanBytes(const std::string& bytes, std::size_t block) {
  // Declared first, so destroyed last: the folder goes only after the file and source are gone.
  ScratchDir dir;
  WriteFile("in.dxf", bytes);
  TextFile file;
  file.OpenRead("in.dxf");
  ByteSource source(block);
  source.Start(file);
  ScanResult result;
  RecordingSink sink(result);
  // The sink writes straight into result, so faces seen before a RunError stay in it. Other
  // exceptions pass through to the test.
  try {
    ScanFaces(source, sink);
  } catch (const RunError& error) {
    result.Error = error.Code();
  }
  file.Close();
  return result;
}

ScanResult ReferenceResult(const std::string& bytes) {
  const reference::ReferenceOutcome outcome = reference::ReadDrawing(bytes);
  ScanResult result;
  result.Error = outcome.Error;
  if (outcome.Error != 0) return result;
  for (const auto& face : outcome.Faces) {
    result.Faces.push_back(SeenFace{face.Corners, face.Layer, face.Colour});
  }
  return result;
}

ScanResult ScanAtAllBlockSizes(const std::string& bytes, const std::string& name) {
  const ScanResult first = ScanBytes(bytes, BlockSizes[0]);
  for (std::size_t block : BlockSizes) {
    if (block == BlockSizes[0]) continue;
    EXPECT_EQ(ScanBytes(bytes, block), first) << name << ": block size " << block;
  }
  // The scanner may hand on faces before it fails, so they are dropped for this comparison only;
  // the caller still gets them in first.
  ScanResult without_faces_on_error = first;
  if (first.Error != 0) without_faces_on_error.Faces.clear();
  EXPECT_EQ(ReferenceResult(bytes), without_faces_on_error) << name << ": the reference reader";
  return first;
}

void CheckCases(const std::vector<ScanCase>& cases) {
  for (const auto& c : cases) EXPECT_EQ(ScanAtAllBlockSizes(c.bytes, c.name), c.want) << c.name;
}

std::string Lines(std::initializer_list<std::string> lines, const std::string& end) {
  std::string text;
  for (const auto& line : lines) text += line + end;
  return text;
}

}  // namespace dunexa::test
