// The running sums of one pass: totals, and per-layer and per-colour sums with face counts in
// fixed tables. A key that finds its table full is not recorded and gets slot 0, so its faces
// count in the totals only. Nothing here allocates.
#include "tallies/tallies.h"

#include <cstring>

namespace dunexa {

namespace {

template <int Capacity>
void ClearColumns(TallyColumns<Capacity>& columns) {
  columns.HorizArea.fill(0.0);
  columns.ObliqueArea.fill(0.0);
  columns.Volume.fill(0.0);
  columns.Faces.fill(0);
}

template <int Capacity>
void AddToSlot(TallyColumns<Capacity>& columns, std::int32_t slot, const FaceMeasures& measures) {
  columns.Volume[slot] += measures.Volume;
  columns.HorizArea[slot] += measures.HorizArea;
  columns.ObliqueArea[slot] += measures.ObliqueArea;
  columns.Faces[slot] += 1;
}

// Two layer names are equal only with the same length and the same bytes.
inline bool SameName(const LayerText& stored, const char* text, std::size_t length) {
  if (stored.Length != length) return false;
  // At most ten bytes: a plain loop beats a library call.
  for (std::size_t i = 0; i < length; ++i) {
    if (stored.Text[i] != text[i]) return false;
  }
  return true;
}

// FNV-1a over the name's bytes.
inline std::uint32_t NameHash(const char* text, std::size_t length) {
  std::uint32_t hash = 2166136261u;
  for (std::size_t i = 0; i < length; ++i) {
    hash = (hash ^ static_cast<unsigned char>(text[i])) * 16777619u;
  }
  return hash;
}

// The place in the layer index that holds the name's slot, or the empty place where it belongs.
inline std::int16_t& LayerPlace(Tallies& tallies, const char* text, std::size_t length) {
  constexpr std::uint32_t Mask = LayerIndexSize - 1;
  for (std::uint32_t place = NameHash(text, length) & Mask;; place = (place + 1) & Mask) {
    std::int16_t& entry = tallies.LayerIndex[place];
    if (entry == 0 || SameName(tallies.LayerNames[entry], text, length)) return entry;
  }
}

inline bool IsIndexedColour(std::int32_t colour) {
  return colour >= 0 && colour < IndexedColours;
}

}  // namespace

void IndexTallies(Tallies& tallies) {
  tallies.LayerIndex.fill(0);
  for (std::int32_t slot = 1; slot <= tallies.LayerCount; ++slot) {
    const LayerText& name = tallies.LayerNames[slot];
    LayerPlace(tallies, name.Text, name.Length) = static_cast<std::int16_t>(slot);
  }
  tallies.ColourIndex.fill(0);
  for (std::int32_t slot = 1; slot <= tallies.ColourCount; ++slot) {
    const std::int32_t colour = tallies.Colours[slot];
    if (IsIndexedColour(colour)) tallies.ColourIndex[colour] = static_cast<std::int16_t>(slot);
  }
  tallies.LastLayerSlot = 0;
  tallies.LastColourSlot = 0;
}

void ResetTallies(Tallies& tallies) {
  tallies.FaceCount = 0;
  tallies.LayerCount = 0;
  tallies.ColourCount = 0;
  tallies.TotalVolume = 0.0;
  tallies.TotalHorizArea = 0.0;
  tallies.TotalObliqueArea = 0.0;

  ClearColumns(tallies.ColourSums);
  tallies.Colours.fill(-1);
  tallies.Colours[0] = 0;

  ClearColumns(tallies.Layers);
  LayerText blanks;
  std::memset(blanks.Text, ' ', NameFieldLength);
  blanks.Length = NameFieldLength;
  tallies.LayerNames.fill(blanks);
  tallies.LayerNames[0] = LayerText{};

  tallies.LastLayerSlot = 0;
  tallies.LastColourSlot = 0;
  tallies.LayerIndex.fill(0);
  tallies.ColourIndex.fill(0);
}

std::int32_t FindOrAddLayer(Tallies& tallies, std::string_view name) {
  const std::size_t length =
      name.size() < static_cast<std::size_t>(NameFieldLength) ? name.size() : NameFieldLength;
  const char* text = name.data();

  // The keys of a table are distinct, so the slot last given, when it matches, is the one slot
  // with that key.
  const std::int32_t last = tallies.LastLayerSlot;
  if (last != 0 && last <= tallies.LayerCount && SameName(tallies.LayerNames[last], text, length)) {
    return last;
  }

  std::int16_t& place = LayerPlace(tallies, text, length);
  if (place != 0) {
    tallies.LastLayerSlot = place;
    return place;
  }
  if (tallies.LayerCount >= LayerCapacity) return 0;

  const std::int32_t slot = ++tallies.LayerCount;
  LayerText& stored = tallies.LayerNames[slot];
  if (length != 0) std::memcpy(stored.Text, text, length);
  stored.Length = static_cast<std::uint8_t>(length);
  place = static_cast<std::int16_t>(slot);
  tallies.LastLayerSlot = slot;
  return slot;
}

std::int32_t FindOrAddColour(Tallies& tallies, std::int32_t colour) {
  const std::int32_t last = tallies.LastColourSlot;
  if (last != 0 && last <= tallies.ColourCount && tallies.Colours[last] == colour) return last;

  if (IsIndexedColour(colour)) {
    if (const std::int32_t slot = tallies.ColourIndex[colour]; slot != 0) {
      tallies.LastColourSlot = slot;
      return slot;
    }
  } else {
    for (std::int32_t slot = 1; slot <= tallies.ColourCount; ++slot) {
      if (tallies.Colours[slot] == colour) {
        tallies.LastColourSlot = slot;
        return slot;
      }
    }
  }
  if (tallies.ColourCount >= ColourCapacity) return 0;

  const std::int32_t slot = ++tallies.ColourCount;
  tallies.Colours[slot] = colour;
  if (IsIndexedColour(colour)) tallies.ColourIndex[colour] = static_cast<std::int16_t>(slot);
  tallies.LastColourSlot = slot;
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
    AddToSlot(tallies.ColourSums, colour_slot, measures);
  }
}

}  // namespace dunexa
