// The one switch between the wide and the plain paths: every fast path that works sixteen bytes
// or two reals at a time in SSE2 registers is built where the processor is a 64-bit one with
// SSE2 (every x86-64: the paths move 64-bit lanes to integer registers and read words
// little-endian), unless the build asks for the plain paths alone (DUNEXA_PLAIN, the `plain`
// preset), so that each plain twin is built and tested as the path the program takes, not only
// as a reference.
// Not doing: choosing at run time; every build has one set of paths.
#pragma once

#if defined(__SSE2__) && defined(__x86_64__) && !defined(DUNEXA_PLAIN)
#define DUNEXA_WIDE 1
#include <emmintrin.h>
#else
#define DUNEXA_WIDE 0
#endif

namespace dunexa {

inline constexpr bool WidePaths = DUNEXA_WIDE != 0;

}  // namespace dunexa
