// Puts the slots in use of the layer table in name order and of the colour table in number
// order, each slot moving with all of its sums and its level sums. The driver orders the tables
// once, after the last pass and before the report reads them.
#pragma once

namespace dunexa {

struct Tallies;

void SortLayersByName(Tallies& tallies);
void SortColoursByNumber(Tallies& tallies);
// Both tables.
void SortTallies(Tallies& tallies);

}  // namespace dunexa
