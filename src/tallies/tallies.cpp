// The running sums of one pass: totals, and per-layer and per-colour sums with face counts in
// fixed tables. A key that finds its table full is not recorded and gets slot 0, so its faces
// count in the totals only. Nothing here allocates.
#include "tallies/tallies.h"

#include <cstring>

namespace dunexa {

namespace {

template <typename Key, int Capacity>
void ClearSums(TallyTable<Key, Capacity>& table) {
  table.HorizArea.fill(0.0);
  table.ObliqueArea.fill(0.0);
  table.Volume.fill(0.0);
  table.Faces.fill(0);
}

template <typename Key, int Capacity>
void AddToSlot(TallyTable<Key, Capacity>& table, std::int32_t slot, const FaceMeasures& measures) {
  table.Volume[slot] += measures.Volume;
  table.HorizArea[slot] += measures.HorizArea;
  table.ObliqueArea[slot] += measures.ObliqueArea;
  table.Faces[slot] += 1;
}

// FNV-1a over the name's bytes; never 0, which marks a slot with no hash.
std::uint32_t HashOf(const LayerText& name) {
  std::uint32_t hash = 2166136261u;
  for (std::uint8_t i = 0; i < name.Length; ++i) {
    hash = (hash ^ static_cast<unsigned char>(name.Text[i])) * 16777619u;
  }
  return hash | 1u;
}

bool IsIndexedColour(std::int32_t colour) { return colour >= 0 && colour <= 256; }

}  // namespace

void ResetTallies(Tallies& tallies) {
  tallies.FaceCount = 0;
  tallies.TotalVolume = 0.0;
  tallies.TotalHorizArea = 0.0;
  tallies.TotalObliqueArea = 0.0;

  tallies.LayerCount = 0;
  ClearSums(tallies.Layers);
  // An unused layer slot holds ten blanks, an unused colour slot -1.
  LayerText blanks;
  std::memset(blanks.Text, ' ', 10);
  blanks.Length = 10;
  tallies.Layers.Keys.fill(blanks);
  tallies.Layers.Keys[0] = LayerText{};

  tallies.ColourCount = 0;
  ClearSums(tallies.Colours);
  tallies.Colours.Keys.fill(-1);
  tallies.Colours.Keys[0] = 0;

  tallies.Index = TallyIndex{};
}

void IndexTallies(Tallies& tallies) {
  TallyIndex& index = tallies.Index;
  index = TallyIndex{};
  for (std::int32_t slot = 1; slot <= tallies.LayerCount; ++slot) {
    const std::uint32_t hash = HashOf(tallies.Layers.Keys[slot]);
    index.layer_hashes_[slot] = hash;
    index.LayerPlace(tallies.Layers, tallies.Layers.Keys[slot], hash) =
        static_cast<std::int16_t>(slot);
  }
  for (std::int32_t slot = 1; slot <= tallies.ColourCount; ++slot) {
    const std::int32_t colour = tallies.Colours.Keys[slot];
    if (IsIndexedColour(colour)) index.colour_slots_[colour] = static_cast<std::int16_t>(slot);
  }
}

std::int32_t FindOrAddLayer(Tallies& tallies, std::string_view name) {
  LayerText text;
  text.Length =
      static_cast<std::uint8_t>(name.size() < LayerNameCapacity ? name.size() : LayerNameCapacity);
  std::memcpy(text.Text, name.data(), text.Length);
  return FindOrAddLayer(tallies, text);
}

std::int32_t FindOrAddLayer(Tallies& tallies, const LayerText& name) {
  TallyIndex& index = tallies.Index;
  LayerTable& layers = tallies.Layers;
  // Faces in a row mostly share a layer: the slot last given is tried first. The keys of a table
  // are distinct, so when it matches it is the one slot with that name.
  const std::int32_t last = index.last_layer_;
  if (last != 0 && layers.Keys[last] == name) return last;

  const std::uint32_t hash = HashOf(name);
  std::int16_t& place = index.LayerPlace(layers, name, hash);
  if (place != 0) {
    index.last_layer_ = place;
    return place;
  }
  if (tallies.LayerCount >= LayerCapacity) return 0;
  const std::int32_t slot = ++tallies.LayerCount;
  layers.Keys[slot] = name;
  index.layer_hashes_[slot] = hash;
  place = static_cast<std::int16_t>(slot);
  index.last_layer_ = slot;
  return slot;
}

std::int16_t& TallyIndex::LayerPlace(const LayerTable& layers, const LayerText& name,
                                     std::uint32_t hash) {
  constexpr std::uint32_t Mask = LayerPlaces - 1;
  for (std::uint32_t place = (hash >> 7) & Mask;; place = (place + 1) & Mask) {
    std::int16_t& entry = layer_places_[place];
    if (entry == 0 || (layer_hashes_[entry] == hash && layers.Keys[entry] == name)) {
      return entry;
    }
  }
}

std::int32_t FindOrAddColour(Tallies& tallies, std::int32_t colour) {
  TallyIndex& index = tallies.Index;
  ColourTable& colours = tallies.Colours;
  const std::int32_t last = index.last_colour_;
  if (last != 0 && colours.Keys[last] == colour) return last;

  if (IsIndexedColour(colour)) {
    if (const std::int32_t slot = index.colour_slots_[colour]; slot != 0) {
      index.last_colour_ = slot;
      return slot;
    }
  } else {
    for (std::int32_t slot = 1; slot <= tallies.ColourCount; ++slot) {
      if (colours.Keys[slot] == colour) {
        index.last_colour_ = slot;
        return slot;
      }
    }
  }
  if (tallies.ColourCount >= ColourCapacity) return 0;
  const std::int32_t slot = ++tallies.ColourCount;
  colours.Keys[slot] = colour;
  if (IsIndexedColour(colour)) index.colour_slots_[colour] = static_cast<std::int16_t>(slot);
  index.last_colour_ = slot;
  return slot;
}

void AddFaceToTallies(Tallies& tallies, const FaceMeasures& measures, std::int32_t layer_slot,
                      std::int32_t colour_slot) {
  tallies.TotalHorizArea += measures.HorizArea;
  tallies.TotalObliqueArea += measures.ObliqueArea;
  tallies.TotalVolume += measures.Volume;
  // Slot 0 is no slot; a number outside the slots in use is treated the same way rather than
  // written past the table.
  if (layer_slot > 0 && layer_slot <= tallies.LayerCount) {
    AddToSlot(tallies.Layers, layer_slot, measures);
  }
  if (colour_slot > 0 && colour_slot <= tallies.ColourCount) {
    AddToSlot(tallies.Colours, colour_slot, measures);
  }
}

}  // namespace dunexa
