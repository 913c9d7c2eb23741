// The running results of one pass: totals over all faces, and the same sums per layer and per
// colour with their face counts, in parallel arrays of fixed capacity indexed by slot number
// (slot 0 means no slot). Set up once; nothing is allocated per face.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "dxf/face_record.h"
#include "geometry/face_measures.h"

namespace dunexa {

inline constexpr int LayerCapacity = 1001;
inline constexpr int ColourCapacity = 257;
// The look-up aids: a hash of the layer names with room for four times the table, and a slot
// per colour number from 0 to 256.
inline constexpr int LayerIndexSize = 4096;
inline constexpr int IndexedColours = 257;

// The sums of the slots of one table, one array per field; index 0 is unused.
// A layer name as one 16-byte key for the look-ups: its bytes, zeros after them, and its length
// in the last byte, so that two keys are equal exactly when the names are.
struct LayerKey {
  std::uint64_t Low = 0;
  std::uint64_t High = 0;
  bool operator==(const LayerKey&) const = default;
};

template <int Capacity>
struct TallyColumns {
  std::array<double, Capacity + 1> HorizArea{};
  std::array<double, Capacity + 1> ObliqueArea{};
  std::array<double, Capacity + 1> Volume{};
  std::array<std::int32_t, Capacity + 1> Faces{};
};

struct Tallies {
  std::int32_t FaceCount = 0;
  double TotalVolume = 0.0;
  double TotalHorizArea = 0.0;
  double TotalObliqueArea = 0.0;

  std::int32_t LayerCount = 0;
  std::array<LayerText, LayerCapacity + 1> LayerNames{};
  TallyColumns<LayerCapacity> Layers;

  std::int32_t ColourCount = 0;
  std::array<std::int32_t, ColourCapacity + 1> Colours{};
  TallyColumns<ColourCapacity> ColourSums;

  // The slots the last look-ups gave, tried first by the next ones (faces in a row mostly
  // share a layer and a colour); 0 when there is none. They change no result.
  std::int32_t LastLayerSlot = 0;
  std::int32_t LastColourSlot = 0;
  // Where the keys stand, so that a look-up need not search the table: the layer slots by a
  // hash of the name (open addressing, 0 for an empty place), and the slot of each colour
  // number from 0 to 256 (0 for none). Kept by the look-ups and the sorts; they change no result.
  std::array<std::int16_t, LayerIndexSize> LayerIndex{};
  std::array<LayerKey, LayerCapacity + 1> LayerKeys{};  // the key of each layer slot in use
  std::array<std::int16_t, IndexedColours> ColourIndex{};
};

void ResetTallies(Tallies& tallies);
// Only the first ten characters of the name count. Gives the slot, or 0 when the table is full
// and the name is not among those recorded.
std::int32_t FindOrAddLayer(Tallies& tallies, std::string_view name);
std::int32_t FindOrAddLayer(Tallies& tallies, const LayerText& name);
// Gives the slot, or 0 when the table is full and the colour is not among those recorded.
std::int32_t FindOrAddColour(Tallies& tallies, std::int32_t colour);
// Sets up the look-up aids anew for the slots in use, after the slots have moved.
void IndexTallies(Tallies& tallies);
void AddFaceToTallies(Tallies& tallies, const FaceMeasures& measures, std::int32_t layer_slot,
                      std::int32_t colour_slot);

}  // namespace dunexa
