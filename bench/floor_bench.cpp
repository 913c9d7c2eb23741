// The floor under a text reader on this machine: the lines of a DXF found 64 bytes at a time by
// their LF masks, and every coordinate's value line (the codes 10 to 39 in three characters)
// converted by the program's own readers of plain reals, in blocks of 64 KiB read as the pass
// reads them. Its time beside `wc -l` over the same file shows what part of the program's time
// the bare splitting and conversion take, which any reader of the text must do.
//
//   dunexa-floor-bench PATH [--lines]   (--lines: the lines found and the codes judged, nothing
//                                        converted)
//
// Not doing: anything the program checks (codes, forms, faces, the end of the file), binary
// files, measures, tallies or a report. A value line that is no plain real, or that began more
// than a block before its end, is counted and not converted. Run it as a whole process:
// `time build/dunexa-floor-bench dtm.dxf` beside `time wc -l dtm.dxf`.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "dxf/in_place_reals.h"
#include "platform/wide_paths.h"

namespace {

constexpr std::size_t Block = 64 * 1024;
// Before the block: room for the part of a line carried from the block before, which the reals'
// loads from before their end may read as well.
constexpr std::size_t Front = 64 * 1024;
constexpr std::size_t Chunk = 64;

// The LFs of the 64 bytes at `chunk`, the first byte lowest.
std::uint64_t LineEnds(const char* chunk) {
#if DUNEXA_WIDE
  const __m128i lf = _mm_set1_epi8('\n');
  std::uint64_t ends = 0;
  for (int i = 0; i < 4; ++i) {
    const __m128i bytes = _mm_load_si128(reinterpret_cast<const __m128i*>(chunk + 16 * i));
    ends |= std::uint64_t{static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf)))}
            << (16 * i);
  }
  return ends;
#else
  std::uint64_t ends = 0;
  for (std::size_t i = 0; i < Chunk; ++i) ends |= std::uint64_t{chunk[i] == '\n'} << i;
  return ends;
#endif
}

struct Counts {
  std::uint64_t Lines = 0;
  std::uint64_t Reals = 0;
  double Sum = 0.0;  // kept, so that no conversion is left out
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "--lines") != 0)) {
    std::fprintf(stderr, "usage: dunexa-floor-bench PATH [--lines]\n");
    return 2;
  }
  const bool convert = argc == 2;
  const int fd = open(argv[1], O_RDONLY);
  if (fd < 0) {
    std::perror(argv[1]);
    return 1;
  }
  // The front room, the block on a 64-byte boundary, and a chunk after it for the last load.
  std::vector<char> storage(Front + Block + 2 * Chunk, '\0');
  const auto base = reinterpret_cast<std::uintptr_t>(storage.data()) + Front;
  char* const block = storage.data() + Front + (Chunk - base % Chunk) % Chunk;

  Counts counts;
  const char* line = block;  // the start of the line being read
  std::size_t length = 0;    // the bytes of the block last read
  bool cut = false;          // the line began too far back to be kept
  bool value = false;        // the line is a value line
  bool coordinate = false;   // the code before it is one of 10 to 39
  for (;;) {
    const auto carried = static_cast<std::size_t>(block + length - line);
    cut = cut || carried > Front;
    if (!cut) {
      std::memmove(block - carried, line, carried);
      line = block - carried;
    } else {
      line = block;
    }
    ssize_t got;
    do {
      got = read(fd, block, Block);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
      std::perror(argv[1]);
      return 1;
    }
    if (got == 0) break;
    length = static_cast<std::size_t>(got);
    std::memset(block + length, 0, Chunk);
    for (std::size_t at = 0; at < length; at += Chunk) {
      const char* const chunk = block + at;
      for (std::uint64_t ends = LineEnds(chunk); ends != 0; ends &= ends - 1) {
        const char* const lf = chunk + __builtin_ctzll(ends);
        const char* const end = lf - (lf > line && lf[-1] == '\r');
        ++counts.Lines;
        if (!value) {
          coordinate = !cut && end - line == 3 && line[0] == ' ' && line[1] >= '1' && line[1] <= '3';
        } else if (convert && coordinate && !cut) {
          dunexa::PendingReal real;
          double whole;
          if (dunexa::ParseShortReal(line, end, real)) {
            counts.Sum += real.Value();
            ++counts.Reals;
          } else if (dunexa::ParseLongReal(line, end, whole)) {
            counts.Sum += whole;
            ++counts.Reals;
          }
        }
        value = !value;
        line = lf + 1;
        cut = false;
      }
    }
  }
  close(fd);
  std::printf("%llu lines, %llu reals converted (their sum %.17g)\n",
              static_cast<unsigned long long>(counts.Lines),
              static_cast<unsigned long long>(counts.Reals), counts.Sum);
  return 0;
}
