// The running results of one pass: totals over all faces, and the same sums per layer and per
// colour with their face counts, in tables of fixed capacity indexed by slot number (slot 0
// means no slot). Set up once; nothing is allocated per face.
// Not doing: reading, measuring or ordering (the driver hands in each face's measures and
// slots; the ordering sorts the tables before the report reads them).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "dxf/face_record.h"
#include "geometry/face_measures.h"

namespace dunexa {

inline constexpr int LayerCapacity = 1001;
inline constexpr int ColourCapacity = 257;

// The keys of one table and the sums of its slots, one array per field; index 0 is unused.
template <typename Key, int Capacity>
struct TallyTable {
  std::array<Key, Capacity + 1> Keys{};
  std::array<double, Capacity + 1> HorizArea{};
  std::array<double, Capacity + 1> ObliqueArea{};
  std::array<double, Capacity + 1> Volume{};
  std::array<std::int32_t, Capacity + 1> Faces{};
};
using LayerTable = TallyTable<LayerText, LayerCapacity>;
using ColourTable = TallyTable<std::int32_t, ColourCapacity>;

struct Tallies;

// Where the keys stand, so that a look-up need not search its table: the layer slots by a hash
// of the name, the slot of each colour number from 0 to 256, and the slots the last look-ups
// gave. Only the tallies' own operations touch it; it changes no result.
class TallyIndex {
 private:
  static constexpr int LayerPlaces = 4096;  // four times the table, a power of two
  static constexpr int IndexedColours = 257;
  std::array<std::int16_t, LayerPlaces> layer_places_{};  // 0: an empty place
  std::array<std::uint32_t, LayerCapacity + 1> layer_hashes_{};
  std::array<std::int16_t, IndexedColours> colour_slots_{};  // 0: none
  std::int32_t last_layer_ = 0;
  std::int32_t last_colour_ = 0;

  // The place that holds the name's slot, or the empty place where it belongs.
  std::int16_t& LayerPlace(const TallyTable<LayerText, LayerCapacity>& layers,
                           const LayerText& name, std::uint32_t hash);

  friend void ResetTallies(Tallies& tallies);
  friend void IndexTallies(Tallies& tallies);
  friend std::int32_t FindOrAddLayer(Tallies& tallies, const LayerText& name);
  friend std::int32_t FindOrAddColour(Tallies& tallies, std::int32_t colour);
};

struct Tallies {
  std::int32_t FaceCount = 0;
  double TotalVolume = 0.0;
  double TotalHorizArea = 0.0;
  double TotalObliqueArea = 0.0;

  std::int32_t LayerCount = 0;
  LayerTable Layers;
  std::int32_t ColourCount = 0;
  ColourTable Colours;

  TallyIndex Index;
};

void ResetTallies(Tallies& tallies);
// Gives the slot of the name, or 0 when the table is full and the name is not among those
// recorded.
std::int32_t FindOrAddLayer(Tallies& tallies, const LayerText& name);
std::int32_t FindOrAddLayer(Tallies& tallies, std::string_view name);
// Gives the slot of the colour, or 0 when the table is full and the colour is not recorded.
std::int32_t FindOrAddColour(Tallies& tallies, std::int32_t colour);
void AddFaceToTallies(Tallies& tallies, const FaceMeasures& measures, std::int32_t layer_slot,
                      std::int32_t colour_slot);
// Sets up the look-up aids anew for the slots in use, after the slots have moved.
void IndexTallies(Tallies& tallies);

}  // namespace dunexa
