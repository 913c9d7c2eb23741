// Placeholder until the tallies land.
#include "tallies/tallies.h"

namespace dunexa {
void ResetTallies(Tallies& tallies) { tallies = Tallies{}; }
std::int32_t FindOrAddLayer(Tallies&, std::string_view) { return 0; }
std::int32_t FindOrAddColour(Tallies&, std::int32_t) { return 0; }
void AddFaceToTallies(Tallies&, const FaceMeasures&, std::int32_t, std::int32_t) {}
}  // namespace dunexa
