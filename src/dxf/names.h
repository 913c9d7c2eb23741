// Names as the DXF reader keeps them (entity, layer and block names): the check that no byte of
// a name lies below 32 (a name holding a line end would write lines of its own into the report),
// sixteen bytes at a time where the processor has SSE2, beside its plain reference.
// Not doing: keeping, comparing or folding names (the scanner does that).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/wide_paths.h"


namespace dunexa {

inline bool HoldsByteBelow32Plain(const char* text, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    if (static_cast<unsigned char>(text[i]) < 32) return true;
  }
  return false;
}

#if DUNEXA_WIDE
// HoldsByteBelow32Plain sixteen bytes at a time from the start. The 16 bytes after `text +
// length` must be readable, as they are for every run a ByteSource hands out (its block and its
// copy have padding after them); what they hold does not matter.
inline bool HoldsByteBelow32Wide(const char* text, std::size_t length) {
  const __m128i highest = _mm_set1_epi8(31);
  for (std::size_t i = 0; i < length; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    // A byte is at most 31 when the unsigned minimum with 31 is the byte itself.
    unsigned low = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(bytes, highest), bytes)));
    const std::size_t left = length - i;
    if (left < 16) low &= (1u << left) - 1;
    if (low != 0) return true;
  }
  return false;
}
#endif

inline bool HoldsByteBelow32(const char* text, std::size_t length) {
#if DUNEXA_WIDE
  return HoldsByteBelow32Wide(text, length);
#endif
  return HoldsByteBelow32Plain(text, length);
}

}  // namespace dunexa
