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

}  // namespace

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
}

std::int32_t FindOrAddLayer(Tallies& tallies, std::string_view name) {
  const std::size_t length =
      name.size() < static_cast<std::size_t>(NameFieldLength) ? name.size() : NameFieldLength;
  const char* text = name.data();

  // The keys of a table are distinct, so the slot last given, when it matches, is the first
  // equal slot a search would find.
  const std::int32_t last = tallies.LastLayerSlot;
  if (last != 0 && last <= tallies.LayerCount && SameName(tallies.LayerNames[last], text, length)) {
    return last;
  }

  for (std::int32_t slot = 1; slot <= tallies.LayerCount; ++slot) {
    if (SameName(tallies.LayerNames[slot], text, length)) {
      tallies.LastLayerSlot = slot;
      return slot;
    }
  }
  if (tallies.LayerCount >= LayerCapacity) return 0;

  const std::int32_t slot = ++tallies.LayerCount;
  LayerText& stored = tallies.LayerNames[slot];
  if (length != 0) std::memcpy(stored.Text, text, length);
  stored.Length = static_cast<std::uint8_t>(length);
  tallies.LastLayerSlot = slot;
  return slot;
}

std::int32_t FindOrAddColour(Tallies& tallies, std::int32_t colour) {
  const std::int32_t last = tallies.LastColourSlot;
  if (last != 0 && last <= tallies.ColourCount && tallies.Colours[last] == colour) return last;

  for (std::int32_t slot = 1; slot <= tallies.ColourCount; ++slot) {
    if (tallies.Colours[slot] == colour) {
      tallies.LastColourSlot = slot;
      return slot;
    }
  }
  if (tallies.ColourCount >= ColourCapacity) return 0;

  const std::int32_t slot = ++tallies.ColourCount;
  tallies.Colours[slot] = colour;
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
