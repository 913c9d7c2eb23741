// The one text-file object of the system: opens a named file for reading or creates one for
// writing, and reads and writes bytes in sequence with the system's text rules. A line ends at
// CR, CR LF or LF; a Ctrl-Z byte (26) or the physical end is the end of the file; lines written
// end in CR LF. Reads and writes go through one buffer of fixed size, a block per system call.
// Not doing: seeking, more than one open file, any text encoding.
//
// Every failure after the existence test is a RunError with the error number mapped from errno
// and the place of the calling code.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace dunexa {

inline constexpr unsigned char CtrlZ = 26;

class TextFile {
 public:
  static constexpr std::size_t DefaultBlockSize = 64 * 1024;

  // The block size is the size of the buffer and of every read and write; tests use tiny ones.
  explicit TextFile(std::size_t block_size = DefaultBlockSize);
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // True when the named file can be opened for reading and is a regular file; the file is
  // closed again at once. An empty name, a directory or a device does not exist.
  static bool Exists(std::string_view name);

  void OpenRead(std::string_view name,
                std::source_location where = std::source_location::current());
  // Creates the named file anew, replacing a file of that name.
  void Create(std::string_view name, std::source_location where = std::source_location::current());
  // Writes out what is buffered (when writing) and closes; a failure of either is a RunError.
  void Close(std::source_location where = std::source_location::current());
  // Gives up the file being created when it cannot be finished, closed or not: nothing more is
  // written and nothing written stays. A regular file is removed when the name is the file
  // itself and emptied when the name is a link to it; a device is left alone. Never fails: it
  // runs while the failure that stopped the file is on its way.
  void Discard() noexcept;
  bool IsOpen() const { return fd_ >= 0; }

  // Reading. At the end: the physical end of the file or a Ctrl-Z byte at the position.
  bool AtEnd(std::source_location where = std::source_location::current()) {
    return pos_ < end_ ? false : !Refill(where);
  }
  // Takes the characters up to the next line end or the end of the file, keeps at most `max`
  // of them in `out`, and skips the rest of the line with its line end. Gives the count kept;
  // the bytes of `out` after those may be overwritten.
  std::size_t ReadLine(char* out, std::size_t max,
                       std::source_location where = std::source_location::current()) {
    char* p = FindLineEnd(pos_);
    if (p + 1 < end_) {
      std::size_t count = static_cast<std::size_t>(p - pos_);
      if (count > max) count = max;
      if (max <= Padding) {
        // A short field is copied whole, whatever the line's length: the bytes after the line
        // are readable, and those past the count are no part of the result.
        std::memcpy(out, pos_, max);
      } else {
        for (std::size_t i = 0; i < count; ++i) out[i] = pos_[i];
      }
      pos_ = PastLineEnd(p);
      return count;
    }
    return ReadLineAcrossBlocks(out, max, where);
  }
  // The next line in place, when it lies whole in the buffer with its line end: `line` and
  // `length` give its characters and the position moves past its line end. Gives false and
  // moves nothing when the line may go on in the next block.
  bool TakeLine(const char*& line, std::size_t& length) {
    char* p = FindLineEnd(pos_);
    if (p + 1 < end_) {
      line = pos_;
      length = static_cast<std::size_t>(p - pos_);
      pos_ = PastLineEnd(p);
      return true;
    }
    return false;
  }
  // The same for a line and the one after it, which is skipped: `line` and `length` give the
  // first line's characters and the position moves past the second line's end. Gives false and
  // moves nothing unless both lines, short ones, lie whole in the buffer.
  bool TakeLineSkipNext(const char*& line, std::size_t& length) {
#ifdef __SSE2__
    // Both line ends are found in one window of 32 bytes: the padding keeps its loads inside the
    // buffer, and an end is only taken when it lies before the closing LF.
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pos_));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pos_ + 16));
    const std::uint32_t crs =
        static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(low, cr))) |
        static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(high, cr))) << 16;
    const std::uint32_t lfs =
        static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(low, lf))) |
        static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(high, lf))) << 16;
    // A CR LF pair is one line end: the bit of its LF is dropped.
    const std::uint32_t ends = (crs | lfs) & ~(lfs & (crs << 1));
    if (ends == 0) return false;
    const int first = __builtin_ctz(ends);
    const std::uint32_t rest = ends & (ends - 1);
    if (rest == 0) return false;
    const int second = __builtin_ctz(rest);
    // The byte after the second end must be valid and inside the window: a CR may be followed
    // by its LF.
    if (second >= 31 || pos_ + second + 1 >= end_) return false;
    line = pos_;
    length = static_cast<std::size_t>(first);
    pos_ += second + 1 + ((crs >> second) & (lfs >> (second + 1)) & 1);
    return true;
#else
    char* p = FindLineEnd(pos_);
    if (p + 1 >= end_) return false;
    char* next = PastLineEnd(p);
    char* q = FindLineEnd(next);
    if (q + 1 >= end_) return false;
    line = pos_;
    length = static_cast<std::size_t>(p - pos_);
    pos_ = PastLineEnd(q);
    return true;
#endif
  }
  // Skips the rest of the current line with its line end.
  void SkipLine(std::source_location where = std::source_location::current()) {
    char* p = FindLineEnd(pos_);
    if (p + 1 < end_) {
      pos_ = PastLineEnd(p);
      return;
    }
    SkipLineAcrossBlocks(where);
  }
  // The number rule's first half: skips every byte with a code from 0 to 32 (across line ends,
  // stopping at a Ctrl-Z), then takes the run of bytes above 32, keeping the first `keep` of
  // them in `out`. Gives the count kept; 0 when the end of the file came before the run.
  // The rest of the line is not skipped.
  std::size_t ReadToken(char* out, std::size_t keep,
                        std::source_location where = std::source_location::current());

  // The buffered bytes, for a reader that parses in place: [Cursor(), Limit()) are the next
  // bytes of the file, and the byte at Limit() is always an LF, so a scan for a line end stops
  // there at the latest. The 16 bytes before Cursor() and the 64 from Limit() on can be read.
  // Advance moves the position within those bytes.
  const char* Cursor() const { return pos_; }
  const char* Limit() const { return end_; }
  void Advance(const char* to) { pos_ = const_cast<char*>(to); }

  // Writing.
  void Write(std::string_view bytes, std::source_location where = std::source_location::current());
  // The text followed by CR LF.
  void WriteLine(std::string_view text,
                 std::source_location where = std::source_location::current());

 private:
  // The buffer holds a block and, after its valid bytes, an LF that ends every scan. Bytes
  // before the block and after its end may be read by in-place readers, never used.
  static constexpr std::size_t FrontPadding = 16;
  static constexpr std::size_t Padding = 64;
  char* Block() const { return buffer_.get() + FrontPadding; }

  // The first CR or LF from p on; the LF after the valid bytes ends the search at the latest.
  static char* FindLineEnd(char* p) {
#ifdef __SSE2__
    // Sixteen bytes at a time: the padding after the buffer's LF keeps every load inside it.
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (;;) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const unsigned mask = static_cast<unsigned>(
          _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf))));
      if (mask != 0) return p + __builtin_ctz(mask);
      p += 16;
    }
#else
    while (*p != '\r' && *p != '\n') ++p;
    return p;
#endif
  }
  // The position after the line end at p, which must not be the last valid byte (a CR there may
  // have its LF in the next block).
  static char* PastLineEnd(char* p) {
    std::uint16_t pair;
    std::memcpy(&pair, p, sizeof pair);
    // CR then LF, as the two bytes read as one number on this machine.
    constexpr std::uint16_t cr_lf = std::endian::native == std::endian::little ? 0x0A0D : 0x0D0A;
    return p + 1 + (pair == cr_lf);
  }

  bool Refill(const std::source_location& where);
  std::size_t ReadLineAcrossBlocks(char* out, std::size_t max, const std::source_location& where);
  void SkipLineAcrossBlocks(const std::source_location& where);
  void Flush(const std::source_location& where);

  std::size_t block_size_;
  std::unique_ptr<char[]> buffer_;
  int fd_ = -1;
  bool writing_ = false;
  bool end_seen_ = false;  // the physical end or a Ctrl-Z has been reached by a read
  char* pos_ = nullptr;    // reading: next byte; writing: next free byte
  char* end_ = nullptr;    // reading: end of the valid bytes (a Ctrl-Z cuts it short)
  // The regular file made by Create until it is closed in full, for Discard.
  bool unfinished_ = false;
  std::string unfinished_name_;
  std::uint64_t unfinished_device_ = 0;
  std::uint64_t unfinished_inode_ = 0;
};

}  // namespace dunexa
