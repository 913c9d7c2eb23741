// The DXF reader's bytes: owns the block read from the text file and the padding around it, and
// makes every in-place read of the reader (line ends, a code line with its value line, fixed-size
// binary values), copying only what crosses a block boundary.
// A line ends at CR, CR LF or LF; the physical end, and in a text file a Ctrl-Z byte (26), is the
// end of the file.
// A pass that reaches the physical end having read fewer bytes than the file held when it was
// opened has read a file cut while it was read: a RunError with error number 100.
// A byte source reads the file in sequence, or, started at an offset, by positional reads that
// leave the file's own position alone: a second source reads a part of the file again while
// the first goes on where it stands.
// Not doing: group codes, values or entities (the pair readers and the scanner above do that), nor
// numbers (in_place_reals.h reads them where the runs handed out lie).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <source_location>
#include <string_view>

#include "platform/wide_paths.h"


namespace dunexa {

class TextFile;

inline constexpr unsigned char CtrlZ = 26;

// Told of every block the byte source reads, and of nothing smaller: for a display of how far a
// pass has come.
class BlockWatcher {
 public:
  virtual ~BlockWatcher() = default;
  // `bytes_read` of the file's `size_at_open` bytes have been read.
  virtual void BlockRead(std::uint64_t bytes_read, std::uint64_t size_at_open) = 0;
};

// A run of bytes handed out by the byte source: in place in its block, or copied into its own
// line buffer. Valid until the next call on the byte source. At least ByteSource::ReadableBefore
// bytes before its start and 16 after it are readable, whatever they hold (the block and the
// copy have padding around them), so that a number's bytes can be loaded whole from before the
// end of the number, wherever in the run it ends, and a wide load may reach past either end.
struct ByteRun {
  const char* Text = nullptr;
  std::size_t Length = 0;
  // The bytes went on past the ones kept, and not only with blanks.
  bool Cut = false;
  std::string_view View() const { return {Text, Length}; }
};

// A group-code line of three bytes and its value line, in place in the block.
struct ShortPair {
  const char* Code = nullptr;  // the three bytes of the code line
  const char* Value = nullptr;
  const char* ValueEnd = nullptr;
};

class ByteSource {
 public:
  static constexpr std::size_t DefaultBlockSize = 64 * 1024;
  // A line or a string that must be copied keeps at most this many bytes.
  static constexpr std::size_t CopyCapacity = 4096;
  // A short pair is at most this long: its code line and the two windows of the wide search.
  static constexpr std::ptrdiff_t ShortPairSpan = 36;
  // Take and StartsWith handle at most this many bytes.
  static constexpr std::size_t MaxTake = 48;
  // Every run handed out has at least this many readable bytes before its start.
  static constexpr std::ptrdiff_t ReadableBefore = 32;

  // The block size is the size of every read; tests use tiny ones.
  explicit ByteSource(std::size_t block_size = DefaultBlockSize);
  ByteSource(const ByteSource&) = delete;
  ByteSource& operator=(const ByteSource&) = delete;

  // Reads `file`, open for reading at its start, from its start, watched by nobody.
  void Start(TextFile& file);
  // Reads `file` from `offset` on by positional reads.
  void StartAt(TextFile& file, std::uint64_t offset);
  // Goes on from `offset` (a source started at an offset only); within the bytes at hand
  // nothing is read again.
  void MoveTo(std::uint64_t offset);
  // The offset in the file of a position handed out by the last call, or of the next byte.
  std::uint64_t OffsetOf(const char* p) const {
    return block_offset_ + static_cast<std::uint64_t>(p - Block());
  }
  TextFile* File() const { return file_; }
  std::size_t BlockSize() const { return block_size_; }
  bool EndsAtCtrlZ() const { return ctrl_z_ends_; }
  // Forgets the file and the watcher; nothing is read any more.
  void Stop();
  // From the next block on, every block read is told to `watcher` (none: null).
  void Watch(BlockWatcher* watcher) { watcher_ = watcher; }
  // The offset in the file of the next byte to be handed out: after a failure, where the reader
  // stopped. The byte source alone holds the position: every reader moves it through these
  // calls, so it is right at any moment.
  std::uint64_t Position() const { return OffsetOf(pos_); }
  // From here on a Ctrl-Z byte is the end of the file, as the text form has it; the binary form
  // holds such bytes in its values, so until this call they are bytes like any other.
  void EndAtCtrlZ();

  bool AtEnd(std::source_location where = std::source_location::current()) {
    return pos_ < end_ ? false : !Refill(where);
  }

  // Text. The next line in place, when it lies whole in the block with its line end: gives
  // true and moves past the line end; gives false and moves nothing otherwise.
  bool TakeLine(ByteRun& line) {
    char* p = FindLineEnd(pos_);
    if (p + 1 >= end_) return false;
    line = ByteRun{pos_, static_cast<std::size_t>(p - pos_), false};
    pos_ = PastLineEnd(p);
    return true;
  }
  // The next two lines in place, when both are short and lie whole in the block: a group-code
  // line and its value line are found in one look. Gives false and moves nothing otherwise.
  bool TakeTwoLines(ByteRun& first, ByteRun& second) {
#if DUNEXA_WIDE
    return TakeTwoLinesInWindow(first, second);
#endif
    return TakeTwoLinesPlain(first, second);
  }
  // The next pair in its most common form, in place: where a group code is due, the three
  // bytes before a line end at the fourth byte, and the line after that end, both ends CR LF or
  // LF, together at most ShortPairSpan bytes, and followed by a byte of the block. The three
  // bytes are not looked at: the caller judges them as a code, and no code holds a line end.
  // Gives false and moves nothing otherwise.
  bool TakeShortPair(ShortPair& pair) {
#if DUNEXA_WIDE
    return TakeShortPairInWindow(pair);
#endif
    return TakeShortPairPlain(pair);
  }
  // The next line, copied when it crosses a block: at most CopyCapacity bytes are kept and the
  // rest of the line is skipped. At the end of the file it is an empty line. The bytes `skip`
  // names at the line's start are passed over, not kept: a number's run, or a group code after
  // blanks, is then kept whole however far along its line it begins.
  enum class Leading { Kept, Blanks, Controls };  // none; code 32; every byte up to 32
  ByteRun CopyLine(Leading skip = Leading::Kept,
                   std::source_location where = std::source_location::current());
  // Back to the start of a line that the last take handed out.
  void Rewind(const char* line_start) { pos_ = const_cast<char*>(line_start); }

  // Binary. The next `count` bytes (at most MaxTake) in place, gathered across blocks when
  // needed; the position moves past them. Null when the file ends first.
  const char* Take(std::size_t count,
                   std::source_location where = std::source_location::current()) {
    // Nearly always the bytes lie whole in the block.
    if (static_cast<std::size_t>(end_ - pos_) >= count) {
      const char* const bytes = pos_;
      pos_ += count;
      return bytes;
    }
    return TakeGathered(count, where);
  }
  // The next `count` bytes in place when they lie whole in the block, without moving; null
  // otherwise. Pass then moves past as many of them as the caller takes.
  const char* PeekInBlock(std::size_t count) const {
    return static_cast<std::size_t>(end_ - pos_) >= count ? pos_ : nullptr;
  }
  void Pass(std::size_t count) { pos_ += count; }
  // The bytes up to the next NUL, which is passed over; at most CopyCapacity bytes are kept.
  // False when the file ends before the NUL.
  bool TakeString(ByteRun& text, std::source_location where = std::source_location::current()) {
    // Nearly every string of a drawing is short, its NUL in the block: a handle, a name.
#if DUNEXA_WIDE
    if (TakeShortStringInWindow(text)) return true;
#else
    if (TakeShortStringPlain(text)) return true;
#endif
    return TakeLongString(text, where);
  }
  // The next `count` bytes (at most MaxTake) in place, without moving; null when the file ends
  // first.
  const char* Peek(std::size_t count, std::source_location where = std::source_location::current());
  // True when the next bytes (at most MaxTake) are `bytes`; moves nothing.
  bool StartsWith(std::string_view bytes,
                  std::source_location where = std::source_location::current());

  // The in-place searches, each with its plain reference, public for the tests that hold them
  // to each other. Both take a position in the block, where the LF after the valid bytes stops
  // every search.
  static char* FindLineEndPlain(char* p) {
    while (*p != '\r' && *p != '\n') ++p;
    return p;
  }
  static char* FindLineEnd(char* p) {
#if DUNEXA_WIDE
    // Sixteen bytes at a time: the padding after the block's LF keeps every load inside it.
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (;;) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const unsigned mask = static_cast<unsigned>(
          _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf))));
      if (mask != 0) return p + __builtin_ctz(mask);
      p += 16;
    }
#endif
    return FindLineEndPlain(p);
  }
  bool TakeTwoLinesPlain(ByteRun& first, ByteRun& second) {
    char* p = FindLineEndPlain(pos_);
    if (p + 1 >= end_) return false;
    char* next = PastLineEnd(p);
    char* q = FindLineEndPlain(next);
    if (q + 1 >= end_) return false;
    first = ByteRun{pos_, static_cast<std::size_t>(p - pos_), false};
    second = ByteRun{next, static_cast<std::size_t>(q - next), false};
    pos_ = PastLineEnd(q);
    return true;
  }
  bool TakeShortPairPlain(ShortPair& pair) {
    char* const pos = pos_;
    char* const code_end = pos + 3;
    if (code_end + 1 >= end_ || (*code_end != '\n' && (*code_end != '\r' || code_end[1] != '\n'))) {
      return false;
    }
    char* const value = PastLineEnd(code_end);
    char* const value_end = FindLineEndPlain(value);
    if (value_end + 1 >= end_ || IsLoneCr(value_end)) return false;
    char* const next = PastLineEnd(value_end);
    if (next >= end_ || next - pos > ShortPairSpan) return false;
    pair = ShortPair{pos, value, value_end};
    pos_ = next;
    return true;
  }
  // A string whose NUL stands among the next ShortString bytes, inside the block: in place,
  // the position moved past the NUL. False, and nothing moved, otherwise.
  static constexpr std::ptrdiff_t ShortString = 16;
  bool TakeShortStringPlain(ByteRun& text) {
    for (char* p = pos_; p < end_ && p - pos_ < ShortString; ++p) {
      if (*p == '\0') {
        text = ByteRun{pos_, static_cast<std::size_t>(p - pos_), false};
        pos_ = p + 1;
        return true;
      }
    }
    return false;
  }
#if DUNEXA_WIDE
  bool TakeShortStringInWindow(ByteRun& text) {
    // The padding after the block keeps the load inside the buffer.
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pos_));
    const unsigned nuls =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
    if (nuls == 0) return false;
    char* const nul = pos_ + __builtin_ctz(nuls);
    if (nul >= end_) return false;
    text = ByteRun{pos_, static_cast<std::size_t>(nul - pos_), false};
    pos_ = nul + 1;
    return true;
  }
  bool TakeShortPairInWindow(ShortPair& pair) {
    char* const p = pos_;
    const int crlf = p[3] == '\r';
    if (crlf != 0 ? p[4] != '\n' : p[3] != '\n') return false;
    // The LFs and CRs of the 16 bytes after the fourth, and of the 16 after those when the value
    // line goes on: from the value line's start, where the code line's LF of a CR LF is dropped.
    // The next position follows from one load and its LF mask.
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4));
    std::uint32_t lfs =
        static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf))) >> crlf;
    std::uint32_t crs =
        static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, cr))) >> crlf;
    if (lfs == 0) {
      const __m128i more = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 20));
      lfs = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(more, lf))) << (16 - crlf);
      crs |= static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(more, cr))) << (16 - crlf);
      if (lfs == 0) return false;
    }
    char* const value = p + 4 + crlf;
    const int length = __builtin_ctz(lfs);
    char* const next = value + length + 1;
    if (next >= end_) return false;
    // Every CR before that LF must stand just before it: a CR alone ends a line.
    const std::uint32_t before = (lfs - 1) & ~lfs;
    const std::uint32_t value_crs = crs & before;
    if ((value_crs & (before >> 1)) != 0) return false;
    pair = ShortPair{p, value, value + length - (value_crs != 0)};
    pos_ = next;
    return true;
  }
  bool TakeTwoLinesInWindow(ByteRun& first, ByteRun& second) {
    // Both line ends are found in one window of 32 bytes: the padding keeps its loads inside the
    // buffer, and an end is only taken when it lies before the block's closing LF.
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
    const std::uint32_t pairs = crs & (lfs >> 1);
    const std::uint32_t ends = (crs | lfs) & ~(pairs << 1);
    if (ends == 0) return false;
    const int end1 = __builtin_ctz(ends);
    const std::uint32_t rest = ends & (ends - 1);
    if (rest == 0) return false;
    const int end2 = __builtin_ctz(rest);
    // The byte after the second end must be valid and inside the window: a CR may be followed
    // by its LF.
    if (end2 >= 31 || pos_ + end2 + 1 >= end_) return false;
    const int start2 = end1 + 1 + static_cast<int>((pairs >> end1) & 1);
    first = ByteRun{pos_, static_cast<std::size_t>(end1), false};
    second = ByteRun{pos_ + start2, static_cast<std::size_t>(end2 - start2), false};
    pos_ += end2 + 1 + static_cast<int>((pairs >> end2) & 1);
    return true;
  }
#endif

 private:
  // The buffer: ReadableBefore bytes before everything, room before the block for the bytes a
  // Take gathers across blocks, the block, and after its valid bytes an LF that ends every search
  // and the padding that keeps the wide loads inside the buffer.
  static constexpr std::size_t FrontPadding = ReadableBefore;
  static constexpr std::size_t Carry = MaxTake;
  static constexpr std::size_t Padding = 64;
  // The block starts on a page of memory: the system copies a read into it fastest so.
  static constexpr std::size_t BlockAlignment = 4096;
  char* Block() const { return block_; }
  static char* AlignedUp(char* p);

  // The position after the line end at p, which must not be the last valid byte (a CR there may
  // have its LF in the next block).
  static char* PastLineEnd(char* p) { return p + 1 + IsCrLf(p); }
  // True for a CR that is not followed by an LF; both bytes must be readable.
  static bool IsLoneCr(const char* p) { return p[0] == '\r' && p[1] != '\n'; }
  // 1 when a CR LF pair stands at p, 0 otherwise; both bytes must be readable.
  static int IsCrLf(const char* p) { return (p[0] == '\r') & (p[1] == '\n'); }

  // Reads the next block into the block's place; gives its count of valid bytes (0 at the end of
  // the file) and sets the end. The position is the caller's to set.
  std::size_t ReadNextBlock(const std::source_location& where);
  bool Refill(const std::source_location& where);
  // Appends the bytes from the position up to `stop` to the copy, as far as it has room; `cut`
  // is set when a byte other than a blank is dropped. The position does not move.
  void AppendToCopy(const char* stop, std::size_t& kept, bool& cut) const;
  // Ends the valid bytes at the first Ctrl-Z from `from` on, when there is one.
  void CutAtCtrlZ(char* from);
  // TakeString, for a string longer than a short one or crossing the block.
  bool TakeLongString(ByteRun& text, const std::source_location& where);
  // Take, for bytes that cross the block or the end of the file.
  const char* TakeGathered(std::size_t count, const std::source_location& where);
  // At least `count` bytes from the position on, gathered before the block when they cross it.
  bool Gather(std::size_t count, const std::source_location& where);

  std::size_t block_size_;
  std::unique_ptr<char[]> buffer_;
  char* block_;  // in the buffer, at least FrontPadding + Carry bytes after its start
  std::unique_ptr<char[]> copy_;  // FrontPadding bytes, then the copied line or string
  TextFile* file_ = nullptr;
  BlockWatcher* watcher_ = nullptr;
  bool end_seen_ = true;  // the physical end or a Ctrl-Z has been reached by a read
  bool ctrl_z_ends_ = false;
  bool positional_ = false;
  std::uint64_t block_offset_ = 0;  // the offset in the file of the block's first byte
  std::uint64_t next_offset_ = 0;   // of the next block to read
  char* pos_ = nullptr;  // the next byte
  char* end_ = nullptr;  // the end of the valid bytes (a Ctrl-Z cuts it short)
};

}  // namespace dunexa
