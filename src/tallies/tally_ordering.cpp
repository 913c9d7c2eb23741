// Placeholder until the ordering lands.
#include "tallies/tally_ordering.h"

namespace dunexa {
void SortLayersByName(Tallies&) {}
void SortColoursByNumber(Tallies&) {}
}  // namespace dunexa
