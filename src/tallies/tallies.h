// The running results of one pass: totals over all faces, and the same sums per layer and per
// colour with their face counts, in tables indexed by slot number (slot 0 means no slot) that
// grow by one slot for each new key, up to 65,535 keys each. Memory grows with the keys, never
// with the faces: nothing is allocated for a face whose layer and colour are known.
// Not doing: reading, measuring or ordering (the driver hands in each face's measures and
// slots; the ordering sorts the tables before the report reads them).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "dxf/face_record.h"
#include "geometry/face_measures.h"

namespace dunexa {

// A sum below this in size is a number, and its quotient by any plan area the report divides by
// (0.00001 or more) is one too.
inline constexpr double LargeSum = 1e303;

// The most distinct layers and colours a drawing may have; one more is error 203.
inline constexpr int LayerCapacity = 65535;
inline constexpr int ColourCapacity = 65535;

// The keys of one table and the sums of its slots, one vector per field, each holding slot 0
// (unused) and the slots in use: LayerCount + 1 or ColourCount + 1 entries.
template <typename Key, int Capacity>
struct TallyTable {
  std::vector<Key> Keys = std::vector<Key>(1);
  std::vector<double> HorizArea = std::vector<double>(1);
  std::vector<double> ObliqueArea = std::vector<double>(1);
  std::vector<double> Volume = std::vector<double>(1);
  std::vector<std::int64_t> Faces = std::vector<std::int64_t>(1);
};
using LayerTable = TallyTable<LayerText, LayerCapacity>;
using ColourTable = TallyTable<std::int32_t, ColourCapacity>;

// The sums of one level over a set of faces: the whole drawing, one layer or one colour.
struct LevelTally {
  double Cut = 0.0;           // volume above the level
  double Fill = 0.0;          // volume of the space below the level, down to the faces
  double PlanAbove = 0.0;     // plan area above the level
  double PlanBelow = 0.0;     // plan area below it
  std::int64_t Crossing = 0;  // faces with a corner on each side
  std::int64_t Faces = 0;
};

// The cut and fill against the levels of the run, given once for it, in total and by the slots
// of the layer and colour tables. The sums of slot s at level k stand at s * Levels.size() + k
// of LayerSums or ColourSums; rows are added as slots are first used, and a slot without rows
// yet has sums of zero.
struct LevelSums {
  std::vector<double> Levels;
  std::vector<LevelTally> Totals;  // by level
  std::vector<LevelTally> LayerSums;
  std::vector<LevelTally> ColourSums;

  // The sums of a slot at a level (all zero for a slot without rows).
  const LevelTally& Layer(std::int32_t slot, std::size_t level) const;
  const LevelTally& Colour(std::int32_t slot, std::size_t level) const;
};

struct Tallies;

// Where the keys stand, so that a look-up need not search its table: the layer slots by a hash
// of the name with its ASCII letters in one case, the slot of each colour number from 0 to 256,
// the other colour numbers by a hash, and the slots the last look-ups gave. The hashed places
// grow with the table and are never more than half full. Only the tallies' own operations
// touch it; it changes no result.
class TallyIndex {
 private:
  static constexpr int IndexedColours = 257;
  static constexpr std::size_t FewestPlaces = 16;  // a power of two
  // Slot numbers; 0: an empty place. Sizes are powers of two.
  std::vector<std::int32_t> layer_places_ = std::vector<std::int32_t>(FewestPlaces);
  std::vector<std::uint32_t> layer_hashes_ = std::vector<std::uint32_t>(1);  // by slot
  // The slots of colours outside 0 to 256.
  std::vector<std::int32_t> colour_places_ = std::vector<std::int32_t>(FewestPlaces);
  std::array<std::int32_t, IndexedColours> colour_slots_{};  // 0: none
  std::int32_t other_colours_ = 0;  // how many colours the hashed places hold
  std::int32_t last_layer_ = 0;
  std::int32_t last_colour_ = 0;

  void Clear();
  // The place that holds the name's slot, or the empty place where it belongs.
  std::int32_t& LayerPlace(const LayerTable& layers, const LayerText& name, std::uint32_t hash);
  std::int32_t& ColourPlace(const ColourTable& colours, std::int32_t colour);
  // Room in the hashed places for the layer of `slot`; true when the places moved.
  bool MakeRoomForLayer(std::int32_t slot);
  // Puts the colour of `slot` where a look-up finds it.
  void PlaceColour(const ColourTable& colours, std::int32_t slot);

  friend void ResetTallies(Tallies& tallies);
  friend void IndexTallies(Tallies& tallies);
  friend std::int32_t FindOrAddLayer(Tallies& tallies, const LayerText& name);
  friend std::int32_t FindOrAddColour(Tallies& tallies, std::int32_t colour);
};

struct Tallies {
  std::int64_t FaceCount = 0;
  double TotalVolume = 0.0;
  double TotalHorizArea = 0.0;
  double TotalObliqueArea = 0.0;

  std::int32_t LayerCount = 0;
  LayerTable Layers;
  std::int32_t ColourCount = 0;
  ColourTable Colours;

  // The cut and fill against the run's levels, by the same slots; empty when the run has no
  // level. The ordering moves its rows with the slots, and a reset clears its sums.
  LevelSums Levels;

  TallyIndex Index;
};

// Every count and sum 0 and both tables empty; the level sums cleared, their levels kept.
void ResetTallies(Tallies& tallies);
// Gives the slot of the name, adding it when no slot holds it. Names are told apart ignoring the
// case of ASCII letters (bytes above 127 compare as they are); a slot keeps the spelling met
// first. The 65,536th distinct name is error 203.
std::int32_t FindOrAddLayer(Tallies& tallies, const LayerText& name);
std::int32_t FindOrAddLayer(Tallies& tallies, std::string_view name);
// Gives the slot of the colour, adding it when no slot holds it. The 65,536th distinct number
// is error 203.
std::int32_t FindOrAddColour(Tallies& tallies, std::int32_t colour);
// Adds the face's measures to the totals and to its layer and colour slots (0: none). Gives true
// when the sizes of the sums it changed add up to less than LargeSum: each is then a number, and
// so is every ratio of them the report may show. False says only that they are that large or
// that one is no number; the caller then looks closer.
bool AddFaceToTallies(Tallies& tallies, const FaceMeasures& measures, std::int32_t layer_slot,
                      std::int32_t colour_slot);
// Sets up the look-up aids anew for the slots in use, after the slots have moved.
void IndexTallies(Tallies& tallies);
// True when two layer names are one layer: the same length and the same bytes, an ASCII letter
// matching itself in either case.
bool SameLayerName(const LayerText& a, const LayerText& b);

}  // namespace dunexa
