// The sums of cut and fill against the levels of a run (the LevelSums of the tallies): the
// levels are set once, each face is added after its measures, in total and to its layer and
// colour slots, and the ordering moves the rows with the slots of their tables.
// Not doing: the look-up of slots (the tallies give them) or any report of the figures.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "dxf/face_record.h"
#include "tallies/tallies.h"

namespace dunexa {

// Makes `levels` the levels of the run, in the order given, with every sum 0.
void SetLevels(LevelSums& sums, std::span<const double> levels);
// Every sum 0 and no row, for a new pass; the levels stay.
void ClearLevelSums(LevelSums& sums);
// Measures the face at every level and adds it to the totals, to its layer slot and to its
// colour slot (0: none). A slot's rows are added when it is first used; nothing else allocates.
// `plan` is the face's plan as MeasureFace gives it (the Plan of its result); without it, the
// plan is measured here.
void AddFaceToLevelSums(LevelSums& sums, const FaceRecord& face, const FacePlan& plan,
                        std::int32_t layer_slot, std::int32_t colour_slot);
void AddFaceToLevelSums(LevelSums& sums, const FaceRecord& face, std::int32_t layer_slot,
                        std::int32_t colour_slot);
// True when every sum that the face's addition to these slots touched is a finite number.
bool FaceLevelSumsAreFinite(const LevelSums& sums, std::int32_t layer_slot,
                            std::int32_t colour_slot);
// After the slots of a table have moved: slot k takes the rows of slot order[k]. `rows` is the
// LayerSums or the ColourSums of `sums`; they are extended to every slot of `order` first.
void ReorderLevelRows(const LevelSums& sums, std::vector<LevelTally>& rows,
                      std::span<const std::int32_t> order);

}  // namespace dunexa
