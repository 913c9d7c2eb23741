// The 3DFACE scanner: entities begin at a pair of code 0, a face is an entity named 3DFACE, and
// every pair up to the next code 0 belongs to it. Written once over the pair readers of both
// forms of the file.
#include "dxf/face_scanner.h"

#include <array>
#include <cmath>
#include <cstring>
#include <source_location>

#include "dxf/binary_pairs.h"
#include "dxf/byte_source.h"
#include "dxf/group_pairs.h"
#include "dxf/text_pairs.h"
#include "platform/program_end.h"

namespace dunexa {

namespace {

constexpr std::string_view FaceName = "3DFACE";

constexpr std::int16_t EntityGroup = 0;
constexpr std::int16_t LayerGroup = 8;
constexpr std::int16_t ColourGroup = 62;

// The coordinates by group code: 10 to 13 are the X of corners 1 to 4, 20 to 23 their Y, 30 to
// 33 their Z. A face needs corners 1 to 3; corner 4 comes whole or not at all.
constexpr int CoordinateCount = 12;
constexpr unsigned FirstThreeCorners = 0x1FF;
constexpr unsigned FourthCorner = 0xE00;
constexpr std::int16_t FirstCoordinateGroup = 10;
constexpr std::int16_t LastCoordinateGroup = 33;
// The coordinate of each group code from 10 to 33 (3 x corner + axis), -1 for the codes between.
constexpr auto CoordinateIndex = [] {
  std::array<std::int8_t, LastCoordinateGroup - FirstCoordinateGroup + 1> index{};
  for (int code = FirstCoordinateGroup; code <= LastCoordinateGroup; ++code) {
    const int corner = code % 10;
    const int axis = code / 10 - 1;
    index[code - FirstCoordinateGroup] =
        static_cast<std::int8_t>(corner < 4 ? 3 * corner + axis : -1);
  }
  return index;
}();

// An entity is a face when its name, without trailing blanks, is exactly the face's name.
bool IsFaceName(const ByteRun& name) {
  std::size_t length = name.Length;
  while (length > 0 && name.Text[length - 1] == ' ') --length;
  return !name.Cut && std::string_view(name.Text, length) == FaceName;
}

[[noreturn]] void Fail(int code, std::source_location where = std::source_location::current()) {
  throw RunError(code, where);
}

// A value read inside a face: one of the wrong form damages the face, one missing means the
// file was cut inside the face.
void Demand(ValueRead read, std::source_location where = std::source_location::current()) {
  if (read == ValueRead::Value) return;
  Fail(read == ValueRead::Missing ? ErrorCode::DiskReadError : ErrorCode::InvalidNumericFormat,
       where);
}

class FaceBuilder {
 public:
  explicit FaceBuilder(FaceSink& sink)
      : sink_(sink), targets_{&face_.P1.X, &face_.P1.Y, &face_.P1.Z, &face_.P2.X,
                              &face_.P2.Y, &face_.P2.Z, &face_.P3.X, &face_.P3.Y,
                              &face_.P3.Z, &face_.P4.X, &face_.P4.Y, &face_.P4.Z} {}

  bool Open() const { return open_; }

  void Begin() {
    open_ = true;
    given_ = 0;
    face_.HasLayer = false;
    face_.HasColour = false;
  }

  // Ends the face: complete, it goes to the sink; else a face closed by the next entity is
  // damaged (106) and one cut off by the end of the file is error 100.
  void End(int error_when_incomplete) {
    open_ = false;
    const unsigned fourth = given_ & FourthCorner;
    if ((given_ & FirstThreeCorners) != FirstThreeCorners ||
        (fourth != 0 && fourth != FourthCorner)) {
      Fail(error_when_incomplete);
    }
    if (fourth == 0) face_.P4 = face_.P3;
    sink_.Face(face_);
  }

  // Reads the pair's value into its corner when the code is a coordinate's; false otherwise.
  template <typename Pairs>
  bool ReadCoordinate(Pairs& pairs, std::int16_t code) {
    const unsigned offset = static_cast<unsigned>(code - FirstCoordinateGroup);
    if (offset >= CoordinateIndex.size() || CoordinateIndex[offset] < 0) return false;
    const int index = CoordinateIndex[offset];
    double value;
    // A reader gives finite numbers only: anything else is of the wrong form.
    Demand(pairs.ReadReal(value));
    *targets_[index] = value;
    given_ |= 1u << index;
    return true;
  }

  // Any group of the face but a coordinate.
  template <typename Pairs>
  void ReadGroup(Pairs& pairs, std::int16_t code) {
    switch (code) {
      case LayerGroup: {
        ByteRun name;
        Demand(pairs.ReadText(name));
        const std::size_t length =
            name.Length < LayerNameCapacity ? name.Length : LayerNameCapacity;
        std::memcpy(face_.LayerName.Text, name.Text, length);
        face_.LayerName.Length = static_cast<std::uint8_t>(length);
        face_.HasLayer = true;
        return;
      }
      case ColourGroup:
        Demand(pairs.ReadInteger(face_.Colour));
        face_.HasColour = true;
        return;
      default:
        // Any other group of the face is passed over with its value.
        Demand(pairs.SkipValue());
        return;
    }
  }

 private:
  FaceSink& sink_;
  FaceRecord face_;
  double* const targets_[CoordinateCount];
  bool open_ = false;
  unsigned given_ = 0;  // one bit per coordinate given, by CoordinateIndex
};

// The pair reader lives here, in the scan's own frame, so that what it keeps between a code and
// its value can stay in registers.
template <typename Pairs>
void ScanFacePairs(ByteSource& bytes, FaceSink& sink) {
  Pairs pairs(bytes);
  FaceBuilder face(sink);
  for (;;) {
    std::int16_t code = 0;
    const CodeRead read = pairs.ReadCode(code);
    if (read == CodeRead::End) break;
    if (read == CodeRead::Cut) {
      if (face.Open()) Fail(ErrorCode::DiskReadError);
      break;
    }
    if (read == CodeRead::NotACode) {
      // Outside a face a stray line is passed over, which brings a damaged entity of another
      // kind back into step; inside a face it means the face is damaged.
      if (face.Open()) Fail(ErrorCode::InvalidNumericFormat);
      continue;
    }
    // Nearly every pair of a face is a coordinate: those are asked for first.
    if (face.Open() && face.ReadCoordinate(pairs, code)) continue;
    if (code == EntityGroup) {
      // The next entity ends the face before it.
      if (face.Open()) face.End(ErrorCode::InvalidNumericFormat);
      ByteRun name;
      if (pairs.ReadText(name) != ValueRead::Value) break;
      if (IsFaceName(name)) face.Begin();
      continue;
    }
    if (face.Open()) {
      face.ReadGroup(pairs, code);
    } else if (pairs.SkipValue() != ValueRead::Value) {
      break;
    }
  }
  // A face at the end of the file is over there; the file may not cut it short.
  if (face.Open()) face.End(ErrorCode::DiskReadError);
}

}  // namespace

void ScanFaces(ByteSource& bytes, FaceSink& sink) {
  if (bytes.StartsWith(BinaryDxfSentinel)) {
    bytes.Take(BinaryDxfSentinel.size());
    ScanFacePairs<BinaryPairs>(bytes, sink);
    return;
  }
  bytes.EndAtCtrlZ();
  ScanFacePairs<TextPairs>(bytes, sink);
}

}  // namespace dunexa
