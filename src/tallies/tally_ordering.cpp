// Orders the slots in use of the layer and colour tables by their keys: a stable sort of the slot
// numbers gives the order, and every field of the table and the table's level sums then move by
// it, so that a row's key, sums and level sums always stay together. The result is that of a
// straight insertion sort (both are stable on the same comparison) without its quadratic time
// on tens of thousands of slots. The tallies' look-up aids are set up anew for the moved slots.
#include "tallies/tally_ordering.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

#include "tallies/level_sums.h"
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

// The slot whose row goes to each slot: order[k] for slot k, order[0] = 0; keys in ascending
// order, equal keys in the order of their slots.
template <typename Key, int Capacity, typename Less>
std::vector<std::int32_t> OrderOf(const TallyTable<Key, Capacity>& table, std::int32_t count,
                                  Less less) {
  std::vector<std::int32_t> order(static_cast<std::size_t>(count) + 1);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin() + 1, order.end(), [&table, less](std::int32_t a, std::int32_t b) {
    return less(table.Keys[a], table.Keys[b]);
  });
  return order;
}

template <typename Value>
void Reorder(std::vector<Value>& values, const std::vector<std::int32_t>& order) {
  std::vector<Value> moved;
  moved.reserve(values.size());
  for (const std::int32_t slot : order) moved.push_back(values[slot]);
  values.swap(moved);
}

template <typename Key, int Capacity>
void Reorder(TallyTable<Key, Capacity>& table, const std::vector<std::int32_t>& order) {
  Reorder(table.Keys, order);
  Reorder(table.HorizArea, order);
  Reorder(table.ObliqueArea, order);
  Reorder(table.Volume, order);
  Reorder(table.Faces, order);
}

}  // namespace

void SortLayersByName(Tallies& tallies) {
  if (tallies.LayerCount < 2) return;
  const std::vector<std::int32_t> order = OrderOf(tallies.Layers, tallies.LayerCount, NameLess);
  Reorder(tallies.Layers, order);
  ReorderLevelRows(tallies.Levels, tallies.Levels.LayerSums, order);
  IndexTallies(tallies);
}

void SortColoursByNumber(Tallies& tallies) {
  if (tallies.ColourCount < 2) return;
  const std::vector<std::int32_t> order = OrderOf(tallies.Colours, tallies.ColourCount, NumberLess);
  Reorder(tallies.Colours, order);
  ReorderLevelRows(tallies.Levels, tallies.Levels.ColourSums, order);
  IndexTallies(tallies);
}

void SortTallies(Tallies& tallies) {
  SortLayersByName(tallies);
  SortColoursByNumber(tallies);
}

}  // namespace dunexa
