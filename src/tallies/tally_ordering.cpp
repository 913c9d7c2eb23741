// Orders the slots in use of the layer and colour tables by their keys with a straight
// insertion sort: stable, in place, one set-aside slot, each slot moving with all its sums;
// the tallies' look-up aids are set up anew for the moved slots.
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

template <typename Key, int Capacity, typename Less>
void InsertionSort(TallyTable<Key, Capacity>& table, std::int32_t count, Less less) {
  for (std::int32_t i = 2; i <= count; ++i) {
    const Key key = table.Keys[i];
    const double horiz = table.HorizArea[i];
    const double oblique = table.ObliqueArea[i];
    const double volume = table.Volume[i];
    const std::int32_t faces = table.Faces[i];
    std::int32_t j = i - 1;
    while (j >= 1 && less(key, table.Keys[j])) {
      table.Keys[j + 1] = table.Keys[j];
      table.HorizArea[j + 1] = table.HorizArea[j];
      table.ObliqueArea[j + 1] = table.ObliqueArea[j];
      table.Volume[j + 1] = table.Volume[j];
      table.Faces[j + 1] = table.Faces[j];
      --j;
    }
    table.Keys[j + 1] = key;
    table.HorizArea[j + 1] = horiz;
    table.ObliqueArea[j + 1] = oblique;
    table.Volume[j + 1] = volume;
    table.Faces[j + 1] = faces;
  }
}

}  // namespace

void SortLayersByName(Tallies& tallies) {
  InsertionSort(tallies.Layers, tallies.LayerCount, NameLess);
  IndexTallies(tallies);
}

void SortColoursByNumber(Tallies& tallies) {
  InsertionSort(tallies.Colours, tallies.ColourCount, NumberLess);
  IndexTallies(tallies);
}

void SortTallies(Tallies& tallies) {
  SortLayersByName(tallies);
  SortColoursByNumber(tallies);
}

}  // namespace dunexa
