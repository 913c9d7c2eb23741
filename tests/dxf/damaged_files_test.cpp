// Files cut short or damaged, at every place: a drawing with a block, text and binary, cut at
// each byte; a stray line put in at each line; the line ends mangled; UTF-16; a damaged chunk
// length in a binary file. Each must end the run with an error, or give the whole drawing's
// faces, never fewer of them without a word; the reference reader must read each alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/program_end.h"
#include "support/scan_support.h"
#include "support/test_support.h"

namespace dunexa {
namespace {

using test::ScanResult;

// Small block sizes find what a cut at a block boundary breaks; the production one the in-place
// reads.
constexpr std::size_t CutBlockSizes[] = {1, 7, ByteSource::DefaultBlockSize};

// The scan at the block sizes, the same at each and the same as the reference reader's.
ScanResult Scan(const std::string& bytes, const std::string& what) {
  const ScanResult first = test::ScanBytes(bytes, CutBlockSizes[0]);
  for (std::size_t block : CutBlockSizes) {
    if (block != CutBlockSizes[0]) {
      EXPECT_EQ(test::ScanBytes(bytes, block), first) << what << ", block size " << block;
    }
  }
  ScanResult without_faces_on_error = first;
  if (first.Error != 0) without_faces_on_error.Faces.clear();
  EXPECT_EQ(test::ReferenceResult(bytes), without_faces_on_error) << what << ": reference";
  return first;
}

// An error, or every face of the whole drawing.
void ExpectErrorOrWhole(const ScanResult& got, const ScanResult& whole, const std::string& what) {
  if (got.Error == 0) {
    EXPECT_EQ(got, whole) << what << ": a success must give every face";
  } else {
    EXPECT_TRUE(got.Error == ErrorCode::DiskReadError ||
                got.Error == ErrorCode::InvalidNumericFormat)
        << what << ": error " << got.Error;
  }
}

// The drawing's text up to the end of its 0/EOF pair: a cut there or later loses nothing.
std::size_t EndOfEof(const std::string& bytes, bool binary) {
  const std::string eof = binary ? std::string("EOF\0", 4) : std::string("EOF");
  return bytes.rfind(eof) + eof.size();
}

TEST(DamagedFiles, EveryCutOfADrawingIsAnErrorOrTheWholeDrawing) {
  for (const char* name : {"bknone.dxf", "bknone_b.dxf"}) {
    const std::string bytes = test::ReadFile(test::Fixture(std::string("readers/") + name));
    const bool binary = std::string(name).ends_with("_b.dxf");
    const ScanResult whole = Scan(bytes, name);
    ASSERT_EQ(whole.Error, 0);
    ASSERT_EQ(whole.Faces.size(), 8u);
    const std::size_t complete = EndOfEof(bytes, binary);
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
      const std::string what = std::string(name) + " cut at " + std::to_string(cut);
      const ScanResult got = Scan(bytes.substr(0, cut), what);
      if (cut >= complete) {
        EXPECT_EQ(got, whole) << what;
      } else {
        EXPECT_NE(got.Error, 0) << what;
        ExpectErrorOrWhole(got, whole, what);
      }
    }
  }
}

// The starts of the lines of a text.
std::vector<std::size_t> LineStarts(const std::string& text) {
  std::vector<std::size_t> starts = {0};
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') starts.push_back(i + 1);
  }
  starts.pop_back();  // the end of the file
  return starts;
}

TEST(DamagedFiles, AStrayLineAnywhereIsAnError) {
  const std::string text = test::ReadFile(test::Fixture("readers/bknone.dxf"));
  const ScanResult whole = Scan(text, "bknone.dxf");
  for (const std::string stray : {"a note", "", "   ", "1.5", "3DFACE"}) {
    for (std::size_t at : LineStarts(text)) {
      const std::string what = "\"" + stray + "\" at " + std::to_string(at);
      const ScanResult got = Scan(text.substr(0, at) + stray + "\r\n" + text.substr(at), what);
      EXPECT_NE(got.Error, 0) << what;
      ExpectErrorOrWhole(got, whole, what);
    }
  }
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

TEST(DamagedFiles, MangledLineEndsAndUtf16AreErrors) {
  const std::string text = test::ReadFile(test::Fixture("readers/bknone.dxf"));
  std::string utf16 = "\xFF\xFE";
  for (char c : text) utf16 += std::string{c, '\0'};
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"CR CR LF", Replaced(text, "\r\n", "\r\r\n")},
      {"an empty line after every line", Replaced(text, "\r\n", "\r\n\r\n")},
      {"LF CR", Replaced(text, "\r\n", "\n\r")},
      {"UTF-16", utf16},
      {"UTF-16 without its mark", utf16.substr(2)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Scan(c.bytes, c.what).Error, ErrorCode::InvalidNumericFormat) << c.what;
  }
}

// Each chunk's length byte in a binary drawing, set to every other value: the pairs after it
// go out of step.
TEST(DamagedFiles, ADamagedLengthByteIsAnError) {
  const std::string bytes = test::ReadFile(test::Fixture("readers/tcolor_b.dxf"));
  const ScanResult whole = Scan(bytes, "tcolor_b.dxf");
  ASSERT_EQ(whole.Error, 0);
  // Its two chunks of proxy graphics: the 16-bit code 310, the length byte, the bytes.
  const std::string chunks[] = {std::string("\x36\x01\x08\x01\x02\x03", 6),
                                std::string("\x36\x01\x04\xDE\xAD\xBE\xEF", 7)};
  std::size_t lengths = 0;
  for (const std::string& chunk : chunks) {
    const std::size_t at = bytes.find(chunk);
    ASSERT_NE(at, std::string::npos);
    ++lengths;
    const std::size_t length_byte = at + 2;
    for (int value = 0; value < 256; ++value) {
      if (value == static_cast<unsigned char>(bytes[length_byte])) continue;
      std::string damaged = bytes;
      damaged[length_byte] = static_cast<char>(value);
      const std::string what = "length byte at " + std::to_string(length_byte) + " made " +
                               std::to_string(value);
      ExpectErrorOrWhole(Scan(damaged, what), whole, what);
    }
  }
  EXPECT_GE(lengths, 2u);
}

}  // namespace
}  // namespace dunexa
