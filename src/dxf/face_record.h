// One 3DFACE as the DXF reader gives it: four corners, and the layer name and the colour when
// the face names them. Plain DXF data: the reader knows nothing of tables or slots.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace dunexa {

// A layer is known by its whole name as written, of up to 255 bytes.
inline constexpr std::size_t LayerNameCapacity = 255;

struct Vertex {
  double X = 0.0;
  double Y = 0.0;
  double Z = 0.0;
};

// A layer name: 0 to 255 bytes, blanks kept, compared with its own length.
struct LayerText {
  std::uint8_t Length = 0;
  char Text[LayerNameCapacity] = {};
  std::string_view View() const { return {Text, Length}; }
  bool operator==(const LayerText& other) const { return View() == other.View(); }
};

struct FaceRecord {
  Vertex P1, P2, P3, P4;  // a triangle has P4 equal to P3
  bool HasLayer = false;  // the face had a group 8
  LayerText LayerName;
  bool HasColour = false;  // the face had a group 62
  std::int32_t Colour = 0;
};

}  // namespace dunexa
