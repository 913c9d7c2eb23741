// One 3DFACE as the scanner gathers it: four corners, the layer name, the colour and the two
// table slots.
#pragma once

#include <cstdint>
#include <string_view>

namespace dunexa {

inline constexpr int NameFieldLength = 10;  // a layer is known by its first ten characters

struct Vertex {
  double X = 0.0;
  double Y = 0.0;
  double Z = 0.0;
};

// A layer name: 0 to 10 bytes, blanks kept, compared with its own length.
struct LayerText {
  char Text[NameFieldLength] = {};
  std::uint8_t Length = 0;
  std::string_view View() const { return {Text, Length}; }
  bool operator==(const LayerText& other) const { return View() == other.View(); }
};

struct FaceRecord {
  Vertex P1, P2, P3, P4;
  LayerText LayerName;          // not cleared between faces: it counts only through LayerSlot
  std::int32_t LayerSlot = 0;   // 0: the face had no group 8 before its group 10
  std::int32_t Colour = 0;      // not cleared between faces: it counts only through ColourSlot
  std::int32_t ColourSlot = 0;  // 0: the face had no group 62 before its group 10
};

}  // namespace dunexa
