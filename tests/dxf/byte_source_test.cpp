// The byte source at every block size: line ends, Ctrl-Z, long lines, a file cut while it is
// read, the binary takes across block boundaries, and each in-place search held to its plain one.
#include "dxf/byte_source.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/program_end.h"
#include "platform/text_file.h"
#include "support/test_support.h"

namespace dunexa {
namespace {

constexpr std::size_t BlockSizes[] = {1, 2, 3, 7, ByteSource::DefaultBlockSize};

// A file opened for reading and a byte source started on it, with the text form's end at a
// Ctrl-Z unless `binary`.
struct Reader {
  Reader(const char* path, std::size_t block, bool binary = false) : bytes(block) {
    file.OpenRead(path);
    bytes.Start(file);
    if (!binary) bytes.EndAtCtrlZ();
  }
  TextFile file;
  ByteSource bytes;
};

// The next line the way the pair reader takes one: in place when it can, copied otherwise.
ByteRun NextLine(ByteSource& bytes) {
  ByteRun line;
  if (!bytes.TakeLine(line)) line = bytes.CopyLine();
  return line;
}

std::vector<std::string> ReadAllLines(const std::string& text, std::size_t block) {
  test::ScratchDir dir;
  test::WriteFile("in.dxf", text);
  Reader reader("in.dxf", block);
  std::vector<std::string> lines;
  while (!reader.bytes.AtEnd()) lines.emplace_back(NextLine(reader.bytes).View());
  return lines;
}

// The lines of a text by the reading rules, written out plainly.
std::vector<std::string> ModelLines(std::string_view text) {
  text = text.substr(0, text.find(static_cast<char>(CtrlZ)));
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] != '\r' && text[i] != '\n') {
      ++i;
      continue;
    }
    lines.emplace_back(text.substr(start, i - start));
    i += text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    start = i;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

TEST(ByteSourceLines, EndAtCrCrLfOrLfAndCtrlZEndsTheFile) {
  using namespace std::string_literals;
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"cr lf", "  0\r\n3DFACE\r\n", {"  0", "3DFACE"}},
      {"cr alone", "a\rb\r", {"a", "b"}},
      {"lf alone", "a\nb\n", {"a", "b"}},
      {"lf then cr is two ends", "a\n\rb", {"a", "", "b"}},
      {"cr then cr lf is two ends", "a\r\r\nb", {"a", "", "b"}},
      {"no end on the last line", "a\r\nlast", {"a", "last"}},
      {"blanks, tabs and nul bytes kept", " A\tB \0\r\n"s, {" A\tB \0"s}},
      {"ctrl-z inside a line",
       "a\r\nb\x1a"
       "c\r\nd\r\n",
       {"a", "b"}},
      {"ctrl-z between a cr and its lf", "a\r\x1a\nb", {"a"}},
      {"ctrl-z first",
       "\x1a"
       "abc\r\n",
       {}},
      {"empty file", "", {}},
      {"empty lines", "\r\n\r\n\n\r", {"", "", "", ""}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ModelLines(c.text), c.lines) << c.name;
    for (std::size_t block : BlockSizes) {
      EXPECT_EQ(ReadAllLines(c.text, block), c.lines) << c.name << ", block " << block;
    }
  }
}

// A line that lies whole in the block may be handed out whole; a copied one keeps its first
// CopyCapacity bytes and says whether more than blanks was left out. The first line of a file is
// always copied (nothing is read before it), the second lies in place at the production size.
TEST(ByteSourceLines, ALongLineIsWholeOrCopiedInPart) {
  const std::size_t keep = ByteSource::CopyCapacity;
  const struct {
    const char* name;
    std::string line;
    bool cut;
  } cases[] = {
      {"as long as the copy", std::string(keep, 'x'), false},
      {"text after the bytes kept", std::string(5000, 'x'), true},
      {"blanks after the bytes kept", std::string(keep, 'x') + std::string(900, ' '), false},
      {"one byte after blanks", std::string(keep, 'x') + std::string(900, ' ') + "y", true},
  };
  for (const auto& c : cases) {
    for (std::size_t block : {std::size_t{1}, std::size_t{7}, ByteSource::DefaultBlockSize}) {
      SCOPED_TRACE(testing::Message() << c.name << ", block " << block);
      test::ScratchDir dir;
      test::WriteFile("in.dxf", c.line + "\r\n" + c.line + "\r\nnext");
      Reader reader("in.dxf", block);
      for (int copy = 0; copy < 2; ++copy) {
        const ByteRun line = NextLine(reader.bytes);
        if (line.Length == c.line.size()) {
          EXPECT_EQ(line.View(), c.line);
        } else {
          EXPECT_EQ(line.View(), c.line.substr(0, keep));
          EXPECT_EQ(line.Cut, c.cut);
        }
      }
      EXPECT_EQ(NextLine(reader.bytes).View(), "next");
      EXPECT_TRUE(reader.bytes.AtEnd());
      EXPECT_EQ(reader.bytes.CopyLine().Length, 0u) << "past the end every line is empty";
    }
  }
}

// A number's line is copied from its first byte above 32, and a code line from its first byte
// that is not a blank, so that a run far along a long line is kept whole; the first line of a
// file is always copied.
TEST(ByteSourceLines, ALongLineIsCopiedFromItsFirstByteKept) {
  using Leading = ByteSource::Leading;
  const std::string far = std::string(5000, ' ') + "\t\x01 1234567 rest";
  const struct {
    Leading skip;
    std::string first;  // the first line's copy
    bool cut;
  } cases[] = {{Leading::Controls, "1234567 rest", false},
               {Leading::Blanks, "\t\x01 1234567 rest", false},
               {Leading::Kept, std::string(ByteSource::CopyCapacity, ' '), true}};
  for (const auto& c : cases) {
    for (std::size_t block : {std::size_t{1}, std::size_t{7}, ByteSource::DefaultBlockSize}) {
      test::ScratchDir dir;
      test::WriteFile("in.dxf", far + "\r\n" + std::string(5000, ' ') + "\r\nnext");
      Reader reader("in.dxf", block);
      const ByteRun first = reader.bytes.CopyLine(c.skip);
      EXPECT_EQ(first.View(), c.first) << "block " << block;
      EXPECT_EQ(first.Cut, c.cut);
      const ByteRun blank = reader.bytes.CopyLine(c.skip);
      EXPECT_EQ(blank.Length, c.skip == Leading::Kept ? ByteSource::CopyCapacity : 0u);
      EXPECT_FALSE(blank.Cut);
      EXPECT_EQ(reader.bytes.CopyLine(c.skip).View(), "next");
    }
  }
}

// A source started at an offset reads from there; one moved goes on from the new offset, within
// its block or after reading again; the offset of every line it hands out is where the line
// stands in the file. A source in sequence gives the same offsets.
TEST(ByteSourcePositions, OffsetsAndMovesAtEveryBlockSize) {
  std::string text;
  std::vector<std::size_t> starts;
  for (int k = 0; k < 300; ++k) {
    starts.push_back(text.size());
    text += "line " + std::to_string(k) + std::string(static_cast<std::size_t>(k % 13), '.') +
            (k % 3 == 0 ? "\n" : "\r\n");
  }
  const auto line_at = [&](std::size_t k) {
    const std::size_t end = text.find_first_of("\r\n", starts[k]);
    return text.substr(starts[k], end - starts[k]);
  };
  for (std::size_t block : BlockSizes) {
    SCOPED_TRACE("block size " + std::to_string(block));
    test::ScratchDir dir;
    test::WriteFile("in.dxf", text);
    Reader sequence("in.dxf", block);
    for (std::size_t k = 0; k < starts.size(); ++k) {
      ASSERT_EQ(sequence.bytes.Position(), starts[k]) << "line " << k;
      ASSERT_EQ(NextLine(sequence.bytes).View(), line_at(k));
    }
    TextFile file;
    file.OpenRead("in.dxf");
    ByteSource again(block);
    again.StartAt(file, starts[100]);
    EXPECT_EQ(NextLine(again).View(), line_at(100));
    // Back a line (within the bytes at hand at the production size), far back, far on.
    for (std::size_t k : {100, 3, 299, 0, 150, 151, 40}) {
      again.MoveTo(starts[k]);
      EXPECT_EQ(again.Position(), starts[k]);
      EXPECT_EQ(NextLine(again).View(), line_at(k)) << "moved to line " << k;
      EXPECT_EQ(again.Position(), k + 1 < starts.size() ? starts[k + 1] : text.size());
    }
    again.MoveTo(text.size());
    EXPECT_TRUE(again.AtEnd());
    file.Close();
  }
}

// The file is truncated while it is open: a pass that finds fewer bytes than the file held at
// open has read a file cut under it, unless a Ctrl-Z ended the file before the cut.
TEST(ByteSourceEnd, AFileCutWhileItIsReadIsError100) {
  const std::string text = std::string(600, 'a') + "\r\n" + std::string(600, 'b') + "\r\n";
  const struct {
    const char* name;
    std::string text;
    off_t cut_to;
    int error;
  } cases[] = {
      {"cut in the middle", text, 700, ErrorCode::DiskReadError},
      {"cut to nothing", text, 0, ErrorCode::DiskReadError},
      {"cut by one byte", text, static_cast<off_t>(text.size() - 1), ErrorCode::DiskReadError},
      {"cut after a ctrl-z", "a\r\n\x1a" + text, 700, 0},
      {"not cut", text, static_cast<off_t>(text.size()), 0},
  };
  for (const auto& c : cases) {
    for (std::size_t block : BlockSizes) {
      test::ScratchDir dir;
      test::WriteFile("in.dxf", c.text);
      Reader reader("in.dxf", block);
      ASSERT_EQ(::truncate("in.dxf", c.cut_to), 0);
      EXPECT_EQ(reader.file.SizeAtOpen(), c.text.size());
      int error = 0;
      try {
        while (!reader.bytes.AtEnd()) NextLine(reader.bytes);
      } catch (const RunError& failure) {
        error = failure.Code();
      }
      EXPECT_EQ(error, c.error) << c.name << ", block " << block;
    }
  }
}

TEST(ByteSourceSearch, FindLineEndAgreesWithThePlainSearchFromEveryStart) {
  std::mt19937 random(20261222);
  for (int round = 0; round < 2000; ++round) {
    // The valid bytes, the LF that closes them and padding of any bytes after it; the bytes are
    // of every value, CR and LF among them more often than chance would place them.
    const std::size_t length = random() % 100;
    std::vector<char> buffer(length + 1 + 64);
    for (char& byte : buffer) byte = static_cast<char>(random());
    for (std::size_t i = 0; i < length; ++i) {
      const auto pick = random() % 24;
      if (pick == 0) buffer[i] = '\r';
      if (pick == 1) buffer[i] = '\n';
    }
    buffer[length] = '\n';
    for (std::size_t start = 0; start <= length; ++start) {
      char* const p = buffer.data() + start;
      ASSERT_EQ(ByteSource::FindLineEnd(p), ByteSource::FindLineEndPlain(p))
          << "round " << round << ", start " << start;
    }
  }
}

// Short lines with every line end, a longer one now and then, and sometimes no end at the last.
std::string RandomShortLines(std::mt19937& random) {
  static const char* const ends[] = {"\r\n", "\r", "\n", "\n\r"};
  std::string text;
  const int lines = static_cast<int>(random() % 30);
  for (int i = 0; i < lines; ++i) {
    const std::size_t length = random() % 8 == 0 ? random() % 40 : random() % 12;
    for (std::size_t k = 0; k < length; ++k) text += " 0123.-aZ"[random() % 9];
    if (i + 1 < lines || random() % 2 == 0) text += ends[random() % 4];
  }
  return text;
}

// Two readers of the same file in step: one takes two lines in its window where it can, the
// other takes them with the plain search at the same moment. Where the window declines, both
// take one line. Every line the window gives, and where the reader stands after a decline,
// show in the lines read in all.
TEST(ByteSourceSearch, TakeTwoLinesAgreesWithThePlainTakeOrMovesNothing) {
  std::mt19937 random(7);
  test::ScratchDir dir;
  int window_takes = 0;
  for (int round = 0; round < 300; ++round) {
    const std::string text = RandomShortLines(random);
    test::WriteFile("in.dxf", text);
    const std::vector<std::string> want = ModelLines(text);
    for (std::size_t block : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7},
                              std::size_t{16}, std::size_t{31}, std::size_t{32}, std::size_t{33},
                              std::size_t{64}, ByteSource::DefaultBlockSize}) {
      Reader window("in.dxf", block);
      Reader plain("in.dxf", block);
      std::vector<std::string> lines;
      while (!window.bytes.AtEnd()) {
        ASSERT_FALSE(plain.bytes.AtEnd());
        ByteRun first, second, plain_first, plain_second;
        if (random() % 4 != 0 && window.bytes.TakeTwoLines(first, second)) {
          ++window_takes;
          ASSERT_TRUE(plain.bytes.TakeTwoLinesPlain(plain_first, plain_second));
          ASSERT_EQ(first.View(), plain_first.View());
          ASSERT_EQ(second.View(), plain_second.View());
          lines.emplace_back(first.View());
          lines.emplace_back(second.View());
        } else {
          lines.emplace_back(NextLine(window.bytes).View());
          ASSERT_EQ(NextLine(plain.bytes).View(), lines.back());
        }
      }
      EXPECT_TRUE(plain.bytes.AtEnd());
      ASSERT_EQ(lines, want) << "round " << round << ", block " << block;
    }
  }
  EXPECT_GT(window_takes, 1000) << "the window must take most short pairs";
}

// The short pair as the program takes it (the wide take where it is built) and as the plain
// take gives it, from the same place of two readers of the same file.
bool TakeShortPairChosen(ByteSource& bytes, ShortPair& pair) {
#if DUNEXA_WIDE
  return bytes.TakeShortPairInWindow(pair);
#else
  return bytes.TakeShortPairPlain(pair);
#endif
}

// Both takes from where two readers in step stand: the same answer, the same pair by its offsets
// and bytes, and the same position after it (none moved on a decline).
void ExpectShortPairsAgree(ByteSource& wide, ByteSource& plain, const std::string& label) {
  const std::uint64_t start = wide.Position();
  ASSERT_EQ(plain.Position(), start) << label;
  ShortPair got, want;
  const bool taken = TakeShortPairChosen(wide, got);
  ASSERT_EQ(taken, plain.TakeShortPairPlain(want)) << label;
  ASSERT_EQ(wide.Position(), plain.Position()) << label;
  if (!taken) {
    ASSERT_EQ(wide.Position(), start) << label;
    return;
  }
  EXPECT_EQ(wide.OffsetOf(got.Code), plain.OffsetOf(want.Code)) << label;
  EXPECT_EQ(wide.OffsetOf(got.Value), plain.OffsetOf(want.Value)) << label;
  EXPECT_EQ(std::string_view(got.Value, got.ValueEnd), std::string_view(want.Value, want.ValueEnd))
      << label;
}

// Pairs at the edges of the short form, each placed at every offset from a block's start (after
// a line of that many bytes) and at every distance from the block's end: what the window takes
// and declines must be what the plain take does.
TEST(ByteSourceSearch, TakeShortPairAgreesWithThePlainTakeAtEveryOffset) {
  const std::string pairs[] = {
      " 10\r\n512345.1234\r\n",                         // the common CR LF pair
      " 10\n512345.1234\n",                             // and LF
      "  8\nWATER\n", " 62\n     4\n", "  0\n\n",       // names, a colour in columns, empty value
      " 10\n12345678901234567890123456789\n",           // value lines of 29 to 32 bytes
      " 10\n123456789012345678901234567890\n",
      " 10\n1234567890123456789012345678901\n",
      " 10\n12345678901234567890123456789012\n",
      " 10\r\n1234567890123456789012345678901\r\n",
      " 10\n12345678901\n", " 10\n123456789012\n",      // the first window's edge
      " 10\n123456789012345\n", " 10\n1234567890123456\n",
      " 10\r\n12345678901\r\n", " 10\r\n123456789012345\r\n",
      " 10\r512345.1234\r\n", " 10\n512\r345\n",         // a lone CR ends a line
      " 10\n512345.1234\r", " 10\n512\r\r\n",           // a CR at the end, CR CR LF
      " 10\n\r\n", "1000\n1\n", " 1\n2\n", "  10\n2\n",  // codes of other widths
      " 10\r\r\n1\n", " 10\n\n\n",
  };
  test::ScratchDir dir;
  int takes = 0;
  for (const std::string& pair : pairs) {
    for (std::size_t offset = 0; offset <= 40; ++offset) {
      const std::string lead = std::string(offset, 'x') + "\n";
      const std::string text = lead + pair + "  0\nEOF\n";
      test::WriteFile("in.dxf", text);
      std::vector<std::size_t> blocks = {1, 2, 3, 7, ByteSource::DefaultBlockSize};
      for (std::size_t end = 0; end <= pair.size() + 2; ++end) blocks.push_back(lead.size() + end);
      for (const std::size_t block : blocks) {
        Reader wide("in.dxf", block);
        Reader plain("in.dxf", block);
        NextLine(wide.bytes);
        NextLine(plain.bytes);
        const std::string label = "pair \"" + pair + "\", offset " + std::to_string(offset) +
                                  ", block " + std::to_string(block);
        const std::uint64_t before = wide.bytes.Position();
        ExpectShortPairsAgree(wide.bytes, plain.bytes, label);
        takes += wide.bytes.Position() != before;
      }
    }
  }
  EXPECT_GT(takes, 1000) << "the common pairs must be taken where they lie whole in the block";
}

// Random short lines read by two readers in step: a short pair taken where both takes agree,
// one line read otherwise.
TEST(ByteSourceSearch, TakeShortPairAgreesWithThePlainTakeOnRandomLines) {
  std::mt19937 random(16);
  test::ScratchDir dir;
  int takes = 0;
  for (int round = 0; round < 300; ++round) {
    std::string text = RandomShortLines(random);
    // Three-byte code lines among them, as a group code stands in most files.
    for (std::size_t at = 0; at < text.size(); at += 1 + random() % 12) {
      if (random() % 3 == 0) text.insert(at, random() % 2 == 0 ? " 10\n" : " 20\r\n");
    }
    test::WriteFile("in.dxf", text);
    for (std::size_t block : {std::size_t{1}, std::size_t{3}, std::size_t{16}, std::size_t{33},
                              ByteSource::DefaultBlockSize}) {
      Reader wide("in.dxf", block);
      Reader plain("in.dxf", block);
      while (!wide.bytes.AtEnd()) {
        ASSERT_FALSE(plain.bytes.AtEnd());
        const std::uint64_t before = wide.bytes.Position();
        ExpectShortPairsAgree(wide.bytes, plain.bytes,
                              "round " + std::to_string(round) + ", block " +
                                  std::to_string(block) + ", at " + std::to_string(before));
        if (wide.bytes.Position() != before) {
          ++takes;
          continue;
        }
        ASSERT_EQ(NextLine(wide.bytes).View(), NextLine(plain.bytes).View());
      }
      EXPECT_TRUE(plain.bytes.AtEnd());
    }
  }
  EXPECT_GT(takes, 1000) << "the window must take most short pairs";
}

// A binary string from where two readers in step stand, by the wide take where it is built and
// by the plain one: strings of 0 to 17 bytes before their NUL, a NUL past the valid bytes, at
// every offset from the block's start and every distance from its end.
TEST(ByteSourceSearch, TakeShortStringAgreesWithThePlainTakeAtEveryOffset) {
  test::ScratchDir dir;
  int takes = 0;
  for (std::size_t length = 0; length <= 17; ++length) {
    const std::string value = std::string(length, 'A') + std::string(1, '\0') + "B";
    for (std::size_t offset = 0; offset <= 20; ++offset) {
      test::WriteFile("in.dxf", std::string(offset, 'x') + value);
      std::vector<std::size_t> blocks = {1, 2, 3, 7, ByteSource::DefaultBlockSize};
      for (std::size_t end = 0; end <= length + 2; ++end) blocks.push_back(offset + end);
      for (const std::size_t block : blocks) {
        if (block == 0) continue;
        Reader wide("in.dxf", block, /*binary=*/true);
        Reader plain("in.dxf", block, /*binary=*/true);
        ASSERT_NE(wide.bytes.Take(offset), nullptr);
        ASSERT_NE(plain.bytes.Take(offset), nullptr);
        const std::string label = "length " + std::to_string(length) + ", offset " +
                                  std::to_string(offset) + ", block " + std::to_string(block);
        ByteRun got, want;
#if DUNEXA_WIDE
        const bool taken = wide.bytes.TakeShortStringInWindow(got);
#else
        const bool taken = wide.bytes.TakeShortStringPlain(got);
#endif
        ASSERT_EQ(taken, plain.bytes.TakeShortStringPlain(want)) << label;
        ASSERT_EQ(wide.bytes.Position(), plain.bytes.Position()) << label;
        if (!taken) {
          ASSERT_EQ(wide.bytes.Position(), offset) << label;
          continue;
        }
        ++takes;
        EXPECT_EQ(got.View(), want.View()) << label;
        EXPECT_EQ(got.View(), std::string(length, 'A')) << label;
      }
    }
  }
  EXPECT_GT(takes, 200) << "a short string inside the block must be taken in place";
}

// Binary reading against a plain model of the file: a position in a string.
TEST(ByteSourceBinary, TakeTakeStringAndStartsWithAcrossBlockBoundaries) {
  std::mt19937 random(3);
  test::ScratchDir dir;
  for (int round = 0; round < 200; ++round) {
    // Bytes of binary DXF: NULs often, line ends, Ctrl-Z and high bytes among them.
    std::string text;
    const std::size_t length = random() % 200;
    for (std::size_t i = 0; i < length; ++i) text += "\0\0ABCDxyz \r\n\xff\x80\x1a"[random() % 15];
    test::WriteFile("in.dxf", text);
    for (std::size_t block :
         {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, std::size_t{31},
          std::size_t{32}, std::size_t{33}, ByteSource::DefaultBlockSize}) {
      SCOPED_TRACE(testing::Message() << "round " << round << ", block " << block);
      // The binary form: a Ctrl-Z is a byte like any other.
      Reader reader("in.dxf", block, /*binary=*/true);
      std::size_t pos = 0;
      for (bool going = true; going;) {
        const std::size_t count = 1 + random() % ByteSource::MaxTake;
        switch (random() % 3) {
          case 0: {
            const char* bytes = reader.bytes.Take(count);
            if (pos + count > text.size()) {
              ASSERT_EQ(bytes, nullptr);
              ASSERT_TRUE(reader.bytes.AtEnd());
              going = false;
              break;
            }
            ASSERT_NE(bytes, nullptr);
            ASSERT_EQ(std::string_view(bytes, count), text.substr(pos, count));
            pos += count;
            break;
          }
          case 1: {
            // The bytes that are there, past the end some that are not, and one changed at times.
            std::string expected;
            for (std::size_t i = 0; i < count; ++i) {
              expected += pos + i < text.size() ? text[pos + i] : 'Q';
            }
            const bool changed = random() % 2 == 0;
            if (changed) expected[random() % count] ^= 0x20;
            ASSERT_EQ(reader.bytes.StartsWith(expected), !changed && pos + count <= text.size());
            break;
          }
          default: {
            ByteRun string;
            const std::size_t nul = text.find('\0', pos);
            const bool taken = reader.bytes.TakeString(string);
            if (nul == std::string::npos) {
              ASSERT_FALSE(taken);
              going = false;
              break;
            }
            ASSERT_TRUE(taken);
            ASSERT_EQ(string.View(), text.substr(pos, nul - pos));
            ASSERT_FALSE(string.Cut);
            pos = nul + 1;
            break;
          }
        }
      }
    }
  }
}

// The same for a string: whole when it lies in the block, else its first CopyCapacity bytes.
TEST(ByteSourceBinary, ALongStringIsWholeOrKeptInPart) {
  const std::size_t keep = ByteSource::CopyCapacity;
  using namespace std::string_literals;
  const std::string strings[] = {std::string(5000, 'x'), std::string(keep, 'y') + "   "};
  const bool cut[] = {true, false};
  for (std::size_t block : {std::size_t{1}, std::size_t{7}, ByteSource::DefaultBlockSize}) {
    SCOPED_TRACE(testing::Message() << "block " << block);
    test::ScratchDir dir;
    test::WriteFile("in.dxf", strings[0] + "\0"s + strings[1] + "\0"s + strings[0] + "\0after"s);
    Reader reader("in.dxf", block);
    for (int i : {0, 1, 0}) {
      ByteRun string;
      ASSERT_TRUE(reader.bytes.TakeString(string));
      if (string.Length == strings[i].size()) {
        EXPECT_EQ(string.View(), strings[i]);
      } else {
        EXPECT_EQ(string.View(), strings[i].substr(0, keep));
        EXPECT_EQ(string.Cut, cut[i]);
      }
    }
    const char* rest = reader.bytes.Take(5);
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(std::string_view(rest, 5), "after");
    EXPECT_TRUE(reader.bytes.AtEnd());
  }
}

}  // namespace
}  // namespace dunexa
