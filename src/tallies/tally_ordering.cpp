// Orders the slots in use of the layer and colour tables by their keys with a straight
// insertion sort: stable, in place, one set-aside slot, each slot moving with all its sums;
// the look-up aids follow the slots.
#include "tallies/tally_ordering.h"

#include <cstring>

#include "tallies/tallies.h"

namespace dunexa {

namespace {

// Names compare on their unsigned byte codes over the shorter length; on a common prefix the
// shorter name comes first. No case folding, no numeric reading of digits.
bool NameLess(const LayerText& a, const LayerText& b) {
  const std::size_t common = a.Length < b.Length ? a.Length : b.Length;
  if (common != 0) {
    const int order = std::memcmp(a.Text, b.Text, common);  // memcmp compares unsigned bytes
    if (order != 0) return order < 0;
  }
  return a.Length < b.Length;
}

bool NumberLess(std::int32_t a, std::int32_t b) { return a < b; }

template <typename Key, std::size_t KeySlots, int Capacity, typename Less>
void InsertionSort(std::array<Key, KeySlots>& keys, TallyColumns<Capacity>& sums,
                   std::int32_t count, Less less) {
  for (std::int32_t i = 2; i <= count; ++i) {
    const Key key = keys[i];
    const double horiz = sums.HorizArea[i];
    const double oblique = sums.ObliqueArea[i];
    const double volume = sums.Volume[i];
    const std::int32_t faces = sums.Faces[i];
    std::int32_t j = i - 1;
    while (j >= 1 && less(key, keys[j])) {
      keys[j + 1] = keys[j];
      sums.HorizArea[j + 1] = sums.HorizArea[j];
      sums.ObliqueArea[j + 1] = sums.ObliqueArea[j];
      sums.Volume[j + 1] = sums.Volume[j];
      sums.Faces[j + 1] = sums.Faces[j];
      --j;
    }
    keys[j + 1] = key;
    sums.HorizArea[j + 1] = horiz;
    sums.ObliqueArea[j + 1] = oblique;
    sums.Volume[j + 1] = volume;
    sums.Faces[j + 1] = faces;
  }
}

}  // namespace

void SortLayersByName(Tallies& tallies) {
  InsertionSort(tallies.LayerNames, tallies.Layers, tallies.LayerCount, NameLess);
  IndexTallies(tallies);
}

void SortColoursByNumber(Tallies& tallies) {
  InsertionSort(tallies.Colours, tallies.ColourSums, tallies.ColourCount, NumberLess);
  IndexTallies(tallies);
}

}  // namespace dunexa
