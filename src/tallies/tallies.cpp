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

// The key of a name of 0 to 10 bytes: all ten bytes of the field are read, those past the
// length cleared, without a branch on the length.
inline LayerKey KeyOf(const LayerText& name) {
  static_assert(NameFieldLength == 10 && sizeof(LayerText::Text) == NameFieldLength);
  std::uint64_t low = 0;
  std::uint16_t high_bytes = 0;
  std::memcpy(&low, name.Text, 8);
  std::memcpy(&high_bytes, name.Text + 8, 2);
  const unsigned length = name.Length < NameFieldLength ? name.Length : NameFieldLength;
  const unsigned low_bits = 8 * (length < 8 ? length : 8);
  const unsigned high_bits = 8 * (length > 8 ? length - 8 : 0);
  // A shift by 64 is not defined: the full word's mask is taken apart.
  const std::uint64_t low_mask =
      low_bits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << low_bits) - 1;
  const std::uint64_t high_mask = (std::uint64_t{1} << high_bits) - 1;
  LayerKey key;
  key.Low = low & low_mask;
  key.High = (high_bytes & high_mask) | (std::uint64_t{length} << 56);
  return key;
}

// The place in the layer index that holds the key's slot, or the empty place where it belongs.
inline std::int16_t& LayerPlace(Tallies& tallies, const LayerKey& key) {
  constexpr std::uint32_t Mask = LayerIndexSize - 1;
  std::uint64_t mixed = key.Low * 0x9E3779B97F4A7C15ull ^ key.High * 0xC2B2AE3D27D4EB4Full;
  mixed ^= mixed >> 29;
  for (std::uint32_t place = static_cast<std::uint32_t>(mixed >> 40) & Mask;;
       place = (place + 1) & Mask) {
    std::int16_t& entry = tallies.LayerIndex[place];
    if (entry == 0 || tallies.LayerKeys[entry] == key) return entry;
  }
}

inline bool IsIndexedColour(std::int32_t colour) { return colour >= 0 && colour < IndexedColours; }

}  // namespace

void IndexTallies(Tallies& tallies) {
  tallies.LayerIndex.fill(0);
  tallies.LayerKeys.fill(LayerKey{});
  for (std::int32_t slot = 1; slot <= tallies.LayerCount; ++slot) {
    const LayerKey key = KeyOf(tallies.LayerNames[slot]);
    tallies.LayerKeys[slot] = key;
    LayerPlace(tallies, key) = static_cast<std::int16_t>(slot);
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
  tallies.LayerKeys.fill(LayerKey{});
  tallies.ColourIndex.fill(0);
}

std::int32_t FindOrAddLayer(Tallies& tallies, std::string_view name) {
  LayerText text;
  text.Length = static_cast<std::uint8_t>(
      name.size() < static_cast<std::size_t>(NameFieldLength) ? name.size() : NameFieldLength);
  if (text.Length != 0) std::memcpy(text.Text, name.data(), text.Length);
  return FindOrAddLayer(tallies, text);
}

std::int32_t FindOrAddLayer(Tallies& tallies, const LayerText& name) {
  const LayerKey key = KeyOf(name);
  // The keys of a table are distinct, so the slot last given, when it matches, is the one slot
  // with that key.
  const std::int32_t last = tallies.LastLayerSlot;
  if (last != 0 && tallies.LayerKeys[last] == key) return last;

  std::int16_t& place = LayerPlace(tallies, key);
  if (place != 0) {
    tallies.LastLayerSlot = place;
    return place;
  }
  if (tallies.LayerCount >= LayerCapacity) return 0;

  const std::int32_t slot = ++tallies.LayerCount;
  LayerText& stored = tallies.LayerNames[slot];
  const std::uint8_t length = static_cast<std::uint8_t>(key.High >> 56);
  if (length != 0) std::memcpy(stored.Text, name.Text, length);
  stored.Length = length;
  tallies.LayerKeys[slot] = key;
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
