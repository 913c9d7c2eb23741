// Shared pieces of the reader's tests: the faces a scan hands on, recorded bit for bit; a scan of
// bytes at one block size or at all of them, held to the plain reference reader; small builders
// of DXF text; a table of cases.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "dxf/byte_source.h"
#include "dxf/face_scanner.h"

namespace dunexa::test {

inline constexpr std::size_t BlockSizes[] = {1, 2, 3, 7, ByteSource::DefaultBlockSize};

// One face as it reached the sink; the layer and the colour only when the face had them.
struct SeenFace {
  std::array<double, 12> Corners{};
  std::optional<std::string> Layer;
  std::optional<std::int32_t> Colour;
  // Bit for bit, so that -0.0 and 0.0 differ and the block size cannot change a value.
  bool operator==(const SeenFace& other) const;
};

struct ScanResult {
  std::vector<SeenFace> Faces;
  int Error = 0;  // the error number of the RunError that ended the scan, 0 for none
  bool operator==(const ScanResult&) const = default;
};
void PrintTo(const ScanResult& result, std::ostream* out);

inline ScanResult Fails(int error, std::vector<SeenFace> before = {}) {
  return ScanResult{std::move(before), error};
}

class RecordingSink final : public FaceSink {
 public:
  explicit RecordingSink(ScanResult& result) : result_(result) {}
  void Face(const FaceRecord& face) override;

 private:
  ScanResult& result_;
};

// The scan of `bytes` written to a file, through a byte source of the block size.
ScanResult ScanBytes(const std::string& bytes, std::size_t block);
// What the reference reader reads: its faces, or none and the error number.
ScanResult ReferenceResult(const std::string& bytes);
// Scans at every block size, demands the same result from all of them and from the reference
// reader (which gives no faces with an error), and gives it.
ScanResult ScanAtAllBlockSizes(const std::string& bytes, const std::string& name);

struct ScanCase {
  const char* name;
  std::string bytes;
  ScanResult want;
};
void CheckCases(const std::vector<ScanCase>& cases);

// Lines of text, each followed by `end`.
std::string Lines(std::initializer_list<std::string> lines, const std::string& end = "\r\n");
// The end of a drawing.
inline const std::string EndOfFile = "  0\r\nEOF\r\n";

}  // namespace dunexa::test
