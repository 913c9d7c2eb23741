// Cut and fill against the run's levels: per level in total, and per level for each layer and
// colour slot, in rows laid out slot by slot. The plan of a face is measured once for all its
// levels.
#include "tallies/level_sums.h"

#include <cmath>

#include "geometry/level_measures.h"

namespace dunexa {

namespace {

// Stands in for any row that does not exist: TallyOf gives references, so the zero tally has to
// outlive the call.
const LevelTally NoSums{};

void Add(LevelTally& tally, const LevelMeasures& m) {
  tally.Cut += m.Cut;
  tally.Fill += m.Fill;
  tally.PlanAbove += m.PlanAbove;
  tally.PlanBelow += m.PlanBelow;
  tally.Crossing += m.Crosses ? 1 : 0;
  tally.Faces += 1;
}

bool IsFinite(const LevelTally& tally) {
  return std::isfinite(tally.Cut) && std::isfinite(tally.Fill) && std::isfinite(tally.PlanAbove) &&
         std::isfinite(tally.PlanBelow);
}

// The first of the slot's rows, the rows extended to it when it is new; nullptr for no slot.
LevelTally* RowsOf(std::vector<LevelTally>& rows, std::int32_t slot, std::int32_t capacity,
                   std::size_t levels) {
  if (slot <= 0 || slot > capacity) return nullptr;
  // Row 0 is laid out but never handed out, so a slot number needs no shift: with 3 levels, slot 2
  // starts at 6 and the rows grow to 9. Slots skipped on the way get zero tallies. The pointer
  // given holds only until the same vector grows again.
  const std::size_t first = static_cast<std::size_t>(slot) * levels;
  if (rows.size() < first + levels) rows.resize(first + levels);
  return rows.data() + first;
}

const LevelTally& TallyOf(const std::vector<LevelTally>& rows, std::int32_t slot, std::size_t level,
                          std::size_t levels) {
  const std::size_t at = static_cast<std::size_t>(slot) * levels + level;
  // The level is tested by itself because one too high would land in the next slot's row: with 3
  // levels, slot 1 at level 3 is index 6, the start of slot 2. A negative slot wraps in `at`, but
  // is refused before the index is used.
  return slot > 0 && level < levels && at < rows.size() ? rows[at] : NoSums;
}

// A slot without rows passes, since TallyOf gives zeros for it.
bool RowsAreFinite(const std::vector<LevelTally>& rows, std::int32_t slot, std::size_t levels) {
  for (std::size_t k = 0; k < levels; ++k) {
    if (!IsFinite(TallyOf(rows, slot, k, levels))) return false;
  }
  return true;
}

}  // namespace

const LevelTally& LevelSums::Layer(std::int32_t slot, std::size_t level) const {
  return TallyOf(LayerSums, slot, level, Levels.size());
}

const LevelTally& LevelSums::Colour(std::int32_t slot, std::size_t level) const {
  return TallyOf(ColourSums, slot, level, Levels.size());
}

void SetLevels(LevelSums& sums, std::span<const double> levels) {
  sums.Levels.assign(levels.begin(), levels.end());
  // Must follow the new levels: the totals are sized from them, and rows laid out for another
  // level count would be read at wrong places.
  ClearLevelSums(sums);
}

void ClearLevelSums(LevelSums& sums) {
  sums.Totals.assign(sums.Levels.size(), LevelTally{});
  sums.LayerSums.clear();
  sums.ColourSums.clear();
}

void AddFaceToLevelSums(LevelSums& sums, const FaceRecord& face, std::int32_t layer_slot,
                        std::int32_t colour_slot) {
  // Spares measuring the plan when there is no level to use it.
  if (sums.Levels.empty()) return;
  AddFaceToLevelSums(sums, face, MeasureFacePlan(face), layer_slot, colour_slot);
}

void AddFaceToLevelSums(LevelSums& sums, const FaceRecord& face, const FacePlan& plan,
                        std::int32_t layer_slot, std::int32_t colour_slot) {
  const std::size_t levels = sums.Levels.size();
  if (levels == 0) return;
  // Both pointers stay good through the loop: they point into separate vectors, and neither grows
  // after this.
  LevelTally* layer = RowsOf(sums.LayerSums, layer_slot, LayerCapacity, levels);
  LevelTally* colour = RowsOf(sums.ColourSums, colour_slot, ColourCapacity, levels);
  for (std::size_t k = 0; k < levels; ++k) {
    const LevelMeasures m = MeasureFaceAtLevel(face, plan, sums.Levels[k]);
    Add(sums.Totals[k], m);
    if (layer != nullptr) Add(layer[k], m);
    if (colour != nullptr) Add(colour[k], m);
  }
}

bool FaceLevelSumsAreFinite(const LevelSums& sums, std::int32_t layer_slot,
                            std::int32_t colour_slot) {
  const std::size_t levels = sums.Levels.size();
  for (const LevelTally& total : sums.Totals) {
    if (!IsFinite(total)) return false;
  }
  return RowsAreFinite(sums.LayerSums, layer_slot, levels) &&
         RowsAreFinite(sums.ColourSums, colour_slot, levels);
}

void ReorderLevelRows(const LevelSums& sums, std::vector<LevelTally>& rows,
                      std::span<const std::int32_t> order) {
  const std::size_t levels = sums.Levels.size();
  if (levels == 0) return;
  // A slot that no face has reached yet may lack rows, and the copy below would run past the end.
  if (rows.size() < order.size() * levels) rows.resize(order.size() * levels);
  std::vector<LevelTally> moved;
  moved.reserve(rows.size());
  for (const std::int32_t slot : order) {
    // Rows are copied to a second vector so that none is overwritten before it is read. `order`
    // includes slot 0: with 2 levels, {0, 2, 1} takes the tallies at 0, 1, 4, 5, 2, 3.
    const auto first =
        rows.begin() + static_cast<std::ptrdiff_t>(slot) * static_cast<std::ptrdiff_t>(levels);
    moved.insert(moved.end(), first, first + static_cast<std::ptrdiff_t>(levels));
  }
  rows.swap(moved);
}

}  // namespace dunexa
