// The 3DFACE scanner: single lines outside a face, group codes 8, 62 and 10 inside one, and the
// twelve coordinates taken by their positions. Nothing is allocated and nothing is stored.
#include "dxf/face_scanner.h"

#include <cstddef>
#include <cstring>
#include <source_location>

#include "driver/run_state.h"
#include "geometry/face_measures.h"
#include "platform/number_conversion.h"
#include "platform/program_end.h"
#include "platform/text_file.h"
#include "tallies/tallies.h"

namespace dunexa {

namespace {

// A line is judged on its first six characters: the "3DFACE" test and the group-code test.
constexpr std::size_t ScanLineLength = 6;
constexpr char FaceMarker[] = "3DFACE";
static_assert(sizeof FaceMarker - 1 == ScanLineLength);
// Of a number's run of bytes, only the first ones count.
constexpr std::size_t IntegerTokenLength = 32;
constexpr std::size_t RealTokenLength = 64;
constexpr int CoordinateCount = 12;

constexpr std::int16_t LayerGroup = 8;
constexpr std::int16_t FirstCoordinateGroup = 10;
constexpr std::int16_t ColourGroup = 62;

// A group code: after leading blanks (code 32 only), a non-empty integer with nothing after it.
// The code is held in 16 bits; a larger value keeps its low 16 bits. Plain digits, the form of
// every code a writer puts out, are taken here; any other text goes to the integer grammar.
inline bool ReadsAsGroupCode(const char* line, std::size_t length, std::int16_t& code) {
  std::size_t start = 0;
  while (start < length && line[start] == ' ') ++start;
  if (start == length) return false;
  std::uint32_t digits = 0;
  std::size_t i = start;
  unsigned digit;
  while (i < length && (digit = static_cast<unsigned char>(line[i]) - unsigned{'0'}) < 10) {
    digits = digits * 10 + digit;
    ++i;
  }
  if (i == length) {
    code = static_cast<std::int16_t>(static_cast<std::uint16_t>(digits));
    return true;
  }
  std::int32_t value = 0;
  if (!ParseInteger(std::string_view(line + start, length - start), value)) return false;
  code = static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
  return true;
}

// The next line's first characters, at most ScanLineLength of them: in place in the buffer when
// the whole line is there, else copied into `copy`.
inline std::size_t NextScanLine(TextFile& file, char* copy, const char*& line) {
  std::size_t length;
  if (file.TakeLine(line, length)) return length < ScanLineLength ? length : ScanLineLength;
  line = copy;
  return file.ReadLine(copy, ScanLineLength);
}

[[noreturn]] void FailNumber(const std::source_location& where) {
  throw RunError(ErrorCode::InvalidNumericFormat, where);
}

// The number rule: the first bytes of the next run count and must be one whole number; the rest
// of the line is skipped. The end of the file before the run gives 0.
std::int32_t ReadIntegerNumber(TextFile& file,
                               std::source_location where = std::source_location::current()) {
  char token[IntegerTokenLength];
  std::size_t length = file.ReadToken(token, sizeof token, where);
  if (length == 0) return 0;
  std::int32_t value = 0;
  if (!ParseInteger(std::string_view(token, length), value)) FailNumber(where);
  file.SkipLine(where);
  return value;
}

// A colour is nearly always a few plain digits alone on its line: read in place in the buffer.
inline std::int32_t ReadIntegerNumberInPlace(
    TextFile& file, std::source_location where = std::source_location::current()) {
  const char* p = file.Cursor();
  const char* const first = p;
  std::int32_t value = 0;
  unsigned digit;
  // Up to nine digits always fit.
  while (p - first < 9 && (digit = static_cast<unsigned char>(*p) - unsigned{'0'}) < 10) {
    value = value * 10 + static_cast<std::int32_t>(digit);
    ++p;
  }
  if (p == first || static_cast<unsigned char>(*p) > 32 || p >= file.Limit()) {
    return ReadIntegerNumber(file, where);
  }
  file.Advance(p);
  file.SkipLine(where);
  return value;
}

double ReadRealNumberInGeneral(TextFile& file, const std::source_location& where) {
  char token[RealTokenLength];
  std::size_t length = file.ReadToken(token, sizeof token, where);
  if (length == 0) return 0.0;
  double value = 0.0;
  if (!ParseReal(std::string_view(token, length), true, value)) FailNumber(where);
  file.SkipLine(where);
  return value;
}

// Nearly every coordinate is a short plain number alone on its line: it is read in place in the
// buffer. Anything else, or a line that may go on in the next block, is read the general way.
// With `skip_next` the line after the number is skipped too, whatever it holds: when both lines
// are short, their line ends are found at once.
template <bool skip_next>
inline double ReadRealNumber(TextFile& file,
                             std::source_location where = std::source_location::current()) {
  const char* const start = file.Cursor();
  const char* line;
  std::size_t length;
  double value;
  if (static_cast<unsigned char>(*start) > 32 &&
      (skip_next ? file.TakeLineSkipNext(line, length) : file.TakeLine(line, length))) {
    if (ParseShortRealLine(line, line + length, value)) return value;
    file.Advance(start);
  }
  value = ReadRealNumberInGeneral(file, where);
  if (skip_next) file.SkipLine(where);
  return value;
}

// The corners by position: the line after the code 10 holds P1 X, and exactly one line lies
// between two numbers (in a standard file the code lines 20, 30, 11, ... 33), whatever it holds.
void ReadCorners(TextFile& file, FaceRecord& face) {
  double* const targets[CoordinateCount] = {&face.P1.X, &face.P1.Y, &face.P1.Z, &face.P2.X,
                                            &face.P2.Y, &face.P2.Z, &face.P3.X, &face.P3.Y,
                                            &face.P3.Z, &face.P4.X, &face.P4.Y, &face.P4.Z};
  for (int i = 0; i < CoordinateCount - 1; ++i) *targets[i] = ReadRealNumber<true>(file);
  *targets[CoordinateCount - 1] = ReadRealNumber<false>(file);
}

// One face, from the line after its "3DFACE" line to its last coordinate. The layer name and the
// colour stay from the face before; only the slots start afresh.
void ReadOneFace(TextFile& file, FaceSink& sink, FaceRecord& face) {
  sink.BeginFace();
  face.LayerSlot = 0;
  face.ColourSlot = 0;
  char copy[ScanLineLength];
  for (;;) {
    // Lines that are not group codes are passed over, whatever they hold. A file that ends while
    // the face still looks for a code ends the scan; the face stays counted but is not measured.
    std::int16_t code = 0;
    for (;;) {
      if (file.AtEnd()) return;
      const char* line;
      const std::size_t length = NextScanLine(file, copy, line);
      if (ReadsAsGroupCode(line, length, code)) break;
    }

    switch (code) {
      case LayerGroup: {
        std::size_t length = file.ReadLine(face.LayerName.Text, sizeof face.LayerName.Text);
        face.LayerName.Length = static_cast<std::uint8_t>(length);
        face.LayerSlot = sink.Layer(face.LayerName);
        break;
      }
      case ColourGroup:
        face.Colour = ReadIntegerNumberInPlace(file);
        face.ColourSlot = sink.Colour(face.Colour);
        break;
      case FirstCoordinateGroup:
        ReadCorners(file, face);
        sink.Face(face);
        return;
      default:
        // Its value line comes next and is examined like any other line.
        break;
    }
  }
}

// The production sink: the tallies count and slot the face, the measures measure it.
class TallySink final : public FaceSink {
 public:
  TallySink(RunState& run, Tallies& tallies) : run_(run), tallies_(tallies) {}
  void BeginFace() override { ++tallies_.FaceCount; }
  std::int32_t Layer(const LayerText& name) override { return FindOrAddLayer(tallies_, name); }
  std::int32_t Colour(std::int32_t colour) override { return FindOrAddColour(tallies_, colour); }
  void Face(const FaceRecord& face) override {
    const FaceMeasures measures = MeasureFace(face, run_);
    AddFaceToTallies(tallies_, measures, face.LayerSlot, face.ColourSlot);
  }

 private:
  RunState& run_;
  Tallies& tallies_;
};

}  // namespace

void ScanFaces(TextFile& file, FaceSink& sink) {
  FaceRecord face;
  char copy[ScanLineLength];
  while (!file.AtEnd()) {
    // Every line the scan meets is compared, a group code or a value alike; a longer line that
    // begins with the marker matches.
    const char* line;
    const std::size_t length = NextScanLine(file, copy, line);
    if (length == ScanLineLength && std::memcmp(line, FaceMarker, ScanLineLength) == 0) {
      ReadOneFace(file, sink, face);
    }
  }
}

void ScanFaces(RunState& run, Tallies& tallies) {
  TallySink sink(run, tallies);
  ScanFaces(run.DataFile, sink);
}

}  // namespace dunexa
