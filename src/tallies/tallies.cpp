// The running sums of one pass: totals, and per-layer and per-colour sums with face counts in
// tables that grow by a slot for each new key. Layer names are one key whatever the case of
// their ASCII letters. A key that would be the 65,536th of its table ends the run (error 203).
// Nothing here allocates for a face whose keys are known.
#include "tallies/tallies.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <source_location>

#include "platform/program_end.h"
#include "tallies/level_sums.h"

namespace dunexa {

namespace {

template <typename Key, int Capacity>
void ClearTable(TallyTable<Key, Capacity>& table) {
  // Slot 0 only; the room taken by an earlier pass is kept.
  table.Keys.assign(1, Key{});
  table.HorizArea.assign(1, 0.0);
  table.ObliqueArea.assign(1, 0.0);
  table.Volume.assign(1, 0.0);
  table.Faces.assign(1, 0);
}

template <typename Key, int Capacity>
void AddSlot(TallyTable<Key, Capacity>& table, const Key& key) {
  table.Keys.push_back(key);
  table.HorizArea.push_back(0.0);
  table.ObliqueArea.push_back(0.0);
  table.Volume.push_back(0.0);
  table.Faces.push_back(0);
}

// The sizes of three sums added up: below LargeSum only when each of them is, and not a number
// when one of them is infinite or no number.
inline double SizeOf(double a, double b, double c) {
  return (std::fabs(a) + std::fabs(b)) + std::fabs(c);
}

// Adds the face to the slot; gives the size of the slot's new sums.
template <typename Key, int Capacity>
inline double AddToSlot(TallyTable<Key, Capacity>& table, std::int32_t slot,
                        const FaceMeasures& measures) {
  const double volume = table.Volume[slot] += measures.Volume;
  const double horiz = table.HorizArea[slot] += measures.HorizArea;
  const double oblique = table.ObliqueArea[slot] += measures.ObliqueArea;
  table.Faces[slot] += 1;
  return SizeOf(volume, horiz, oblique);
}

// An ASCII capital as its small letter; every other byte as it is, those above 127 included.
inline unsigned char Folded(unsigned char c) {
  return static_cast<unsigned>(c - 'A') < 26u ? static_cast<unsigned char>(c | 0x20) : c;
}

// Eight bytes of a name with its ASCII capitals made small, all eight at once: a byte from 'A'
// to 'Z' gains the bit 0x20. The low seven bits of a byte are compared with 'A' and 'Z' by
// carries into its top bit, which the byte's own top bit (above 127: no letter) clears again.
inline std::uint64_t FoldedWord(std::uint64_t bytes) {
  constexpr std::uint64_t Ones = 0x0101010101010101u;
  constexpr std::uint64_t High = 0x8080808080808080u;
  const std::uint64_t low = bytes & ~High;
  const std::uint64_t from_a = low + (0x80 - 'A') * Ones;       // top bit: at least 'A'
  const std::uint64_t after_z = low + (0x80 - 'Z' - 1) * Ones;  // top bit: beyond 'Z'
  const std::uint64_t capital = from_a & ~after_z & ~bytes & High;
  return bytes | (capital >> 2);
}

inline std::uint64_t WordAt(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

inline std::uint64_t Mixed(std::uint64_t hash, std::uint64_t word) {
  hash = (hash ^ word) * 0x9E3779B97F4A7C15u;
  return hash ^ (hash >> 29);
}

// A hash of the name's length and its bytes with its letters in one case, eight bytes a step;
// never 0. A name of up to eight bytes is one step: the bytes after its length are masked off.
inline std::uint32_t HashOf(const LayerText& name) {
  static_assert(LayerNameCapacity >= 8);
  const std::size_t length = name.Length;
  std::uint64_t hash = length;
  if (length <= 8) {
    const std::uint64_t mask =
        length == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * length)) - 1;
    hash = Mixed(hash, FoldedWord(WordAt(name.Text) & mask));
  } else {
    std::size_t at = 0;
    for (; at + 8 < length; at += 8) hash = Mixed(hash, FoldedWord(WordAt(name.Text + at)));
    // The last eight bytes, overlapping the step before.
    hash = Mixed(hash, FoldedWord(WordAt(name.Text + length - 8)));
  }
  return static_cast<std::uint32_t>(hash >> 32) | 1u;
}

std::uint32_t HashOf(std::int32_t colour) {
  return (static_cast<std::uint32_t>(colour) * 2654435761u) | 1u;
}

bool IsIndexedColour(std::int32_t colour) { return colour >= 0 && colour <= 256; }

// The first empty place on the probe path of `hash`.
std::int32_t& EmptyPlace(std::vector<std::int32_t>& places, std::uint32_t hash) {
  const std::size_t mask = places.size() - 1;
  for (std::size_t place = (hash >> 7) & mask;; place = (place + 1) & mask) {
    if (places[place] == 0) return places[place];
  }
}

// Keeps the places at least twice the keys they will hold: doubles them and places every key
// again when `keys` would fill more than half. True when the places moved.
template <typename HashOfSlot>
bool MakeRoom(std::vector<std::int32_t>& places, std::size_t keys, HashOfSlot hash_of_slot) {
  if (2 * keys <= places.size()) return false;
  std::vector<std::int32_t> old(places.size() * 2, 0);
  old.swap(places);
  for (const std::int32_t slot : old) {
    if (slot != 0) EmptyPlace(places, hash_of_slot(slot)) = slot;
  }
  return true;
}

// The same bytes, compared as they are. A name of up to sixteen bytes, as nearly every layer's
// is, is compared as two words, the bytes past its length masked off: a name has room for
// sixteen bytes whatever its length.
inline bool SameSpelling(const LayerText& a, const LayerText& b) {
  static_assert(LayerNameCapacity >= 16);
  const std::size_t length = a.Length;
  if (length != b.Length) return false;
  if (length > 16) return std::memcmp(a.Text, b.Text, length) == 0;
  const auto low_bytes = [](std::size_t count) {
    return count >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * count)) - 1;
  };
  const std::uint64_t first = (WordAt(a.Text) ^ WordAt(b.Text)) & low_bytes(length);
  const std::uint64_t second =
      (WordAt(a.Text + 8) ^ WordAt(b.Text + 8)) & (length > 8 ? low_bytes(length - 8) : 0);
  return (first | second) == 0;
}

// SameLayerName, in line for the look-up.
inline bool NamesMatch(const LayerText& a, const LayerText& b) {
  // Nearly always the same spelling: the bytes are compared as they are first.
  if (SameSpelling(a, b)) return true;
  if (a.Length != b.Length) return false;
  for (std::uint8_t i = 0; i < a.Length; ++i) {
    const auto x = static_cast<unsigned char>(a.Text[i]);
    const auto y = static_cast<unsigned char>(b.Text[i]);
    if (x != y && Folded(x) != Folded(y)) return false;
  }
  return true;
}

[[noreturn]] void TableFull(const std::source_location& where = std::source_location::current()) {
  throw RunError(ErrorCode::OutOfMemory, where);
}

}  // namespace

bool SameLayerName(const LayerText& a, const LayerText& b) { return NamesMatch(a, b); }

void TallyIndex::Clear() {
  std::fill(layer_places_.begin(), layer_places_.end(), 0);
  layer_hashes_.assign(1, 0);
  std::fill(colour_places_.begin(), colour_places_.end(), 0);
  colour_slots_.fill(0);
  other_colours_ = 0;
  last_layer_ = 0;
  last_colour_ = 0;
}

bool TallyIndex::MakeRoomForLayer(std::int32_t slot) {
  return MakeRoom(layer_places_, static_cast<std::size_t>(slot),
                  [this](std::int32_t s) { return layer_hashes_[s]; });
}

void ResetTallies(Tallies& tallies) {
  tallies.FaceCount = 0;
  tallies.TotalVolume = 0.0;
  tallies.TotalHorizArea = 0.0;
  tallies.TotalObliqueArea = 0.0;

  tallies.LayerCount = 0;
  ClearTable(tallies.Layers);
  tallies.ColourCount = 0;
  ClearTable(tallies.Colours);
  ClearLevelSums(tallies.Levels);

  tallies.Index.Clear();
}

inline std::int32_t& TallyIndex::LayerPlace(const LayerTable& layers, const LayerText& name,
                                            std::uint32_t hash) {
  const std::size_t mask = layer_places_.size() - 1;
  for (std::size_t place = (hash >> 7) & mask;; place = (place + 1) & mask) {
    std::int32_t& entry = layer_places_[place];
    if (entry == 0 || (layer_hashes_[entry] == hash && NamesMatch(layers.Keys[entry], name))) {
      return entry;
    }
  }
}

std::int32_t& TallyIndex::ColourPlace(const ColourTable& colours, std::int32_t colour) {
  const std::size_t mask = colour_places_.size() - 1;
  for (std::size_t place = (HashOf(colour) >> 7) & mask;; place = (place + 1) & mask) {
    std::int32_t& entry = colour_places_[place];
    if (entry == 0 || colours.Keys[entry] == colour) return entry;
  }
}

void IndexTallies(Tallies& tallies) {
  TallyIndex& index = tallies.Index;
  index.Clear();
  for (std::int32_t slot = 1; slot <= tallies.LayerCount; ++slot) {
    index.MakeRoomForLayer(slot);
    const std::uint32_t hash = HashOf(tallies.Layers.Keys[slot]);
    index.layer_hashes_.push_back(hash);
    EmptyPlace(index.layer_places_, hash) = slot;
  }
  for (std::int32_t slot = 1; slot <= tallies.ColourCount; ++slot) {
    index.PlaceColour(tallies.Colours, slot);
  }
}

void TallyIndex::PlaceColour(const ColourTable& colours, std::int32_t slot) {
  const std::int32_t colour = colours.Keys[slot];
  if (IsIndexedColour(colour)) {
    colour_slots_[colour] = slot;
    return;
  }
  ++other_colours_;
  MakeRoom(colour_places_, static_cast<std::size_t>(other_colours_),
           [&colours](std::int32_t s) { return HashOf(colours.Keys[s]); });
  EmptyPlace(colour_places_, HashOf(colour)) = slot;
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
  // Faces in a row mostly share a layer: the slot last given is tried first, on the spelling it
  // shows. The keys of a table are distinct, so when it matches it is the one slot of that name.
  const std::int32_t last = index.last_layer_;
  if (last != 0 && SameSpelling(layers.Keys[last], name)) return last;

  const std::uint32_t hash = HashOf(name);
  std::int32_t* place = &index.LayerPlace(layers, name, hash);
  if (*place != 0) {
    index.last_layer_ = *place;
    return *place;
  }
  if (tallies.LayerCount >= LayerCapacity) TableFull();
  const std::int32_t slot = tallies.LayerCount + 1;
  if (index.MakeRoomForLayer(slot)) place = &EmptyPlace(index.layer_places_, hash);
  AddSlot(layers, name);
  tallies.LayerCount = slot;
  index.layer_hashes_.push_back(hash);
  *place = slot;
  index.last_layer_ = slot;
  return slot;
}

std::int32_t FindOrAddColour(Tallies& tallies, std::int32_t colour) {
  TallyIndex& index = tallies.Index;
  ColourTable& colours = tallies.Colours;
  const std::int32_t last = index.last_colour_;
  if (last != 0 && colours.Keys[last] == colour) return last;

  std::int32_t found =
      IsIndexedColour(colour) ? index.colour_slots_[colour] : index.ColourPlace(colours, colour);
  if (found == 0) {
    if (tallies.ColourCount >= ColourCapacity) TableFull();
    found = tallies.ColourCount + 1;
    AddSlot(colours, colour);
    tallies.ColourCount = found;
    index.PlaceColour(colours, found);
  }
  index.last_colour_ = found;
  return found;
}

bool AddFaceToTallies(Tallies& tallies, const FaceMeasures& measures, std::int32_t layer_slot,
                      std::int32_t colour_slot) {
  const double horiz = tallies.TotalHorizArea += measures.HorizArea;
  const double oblique = tallies.TotalObliqueArea += measures.ObliqueArea;
  const double volume = tallies.TotalVolume += measures.Volume;
  double size = SizeOf(volume, horiz, oblique);
  // Slot 0 is no slot; a number outside the slots in use is treated the same way rather than
  // written past the table.
  if (layer_slot > 0 && layer_slot <= tallies.LayerCount) {
    size += AddToSlot(tallies.Layers, layer_slot, measures);
  }
  if (colour_slot > 0 && colour_slot <= tallies.ColourCount) {
    size += AddToSlot(tallies.Colours, colour_slot, measures);
  }
  // A sum of sizes below LargeSum holds every one of them below it.
  return size < LargeSum;
}

}  // namespace dunexa
