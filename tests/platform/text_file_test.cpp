// The text file's reading rules at every block size, and its failures.
#include "platform/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>
#include <string>
#include <vector>

#include "platform/program_end.h"
#include "support/test_support.h"

namespace dunexa {
namespace {

constexpr std::size_t BlockSizes[] = {1, 2, 3, 7, TextFile::DefaultBlockSize};

std::vector<std::string> ReadAllLines(const std::string& bytes, std::size_t block,
                                      std::size_t max) {
  test::ScratchDir dir;
  test::WriteFile("in.txt", bytes);
  TextFile file(block);
  file.OpenRead("in.txt");
  std::vector<std::string> lines;
  char text[64];
  while (!file.AtEnd()) lines.emplace_back(text, file.ReadLine(text, max));
  file.Close();
  return lines;
}

struct LineCase {
  const char* name;
  std::string bytes;
  std::size_t max;
  std::vector<std::string> lines;
};

TEST(TextFileReading, LinesEndAtCrCrLfOrLfAndCtrlZEndsTheFile) {
  const std::vector<LineCase> cases = {
      {"crlf", "  0\r\n3DFACE\r\n", 6, {"  0", "3DFACE"}},
      {"cr alone", "a\rb\r", 6, {"a", "b"}},
      {"lf alone", "a\nb\n", 6, {"a", "b"}},
      {"lf cr is two ends", "a\n\rb", 6, {"a", "", "b"}},
      {"no end on last line", "a\r\nlast", 6, {"a", "last"}},
      {"cut to max, rest skipped", "3DFACEXYZ\r\nnext\r\n", 6, {"3DFACE", "next"}},
      {"blanks kept", " A B \r\n", 10, {" A B "}},
      {"ctrl-z ends", "a\r\nb\x1a\r\nc\r\n", 6, {"a", "b"}},
      {"ctrl-z first",
       "\x1a"
       "abc",
       6,
       {}},
      {"empty file", "", 6, {}},
      {"empty lines", "\r\n\r\n", 6, {"", ""}},
  };
  for (const auto& c : cases) {
    for (std::size_t block : BlockSizes) {
      EXPECT_EQ(ReadAllLines(c.bytes, block, c.max), c.lines) << c.name << " block " << block;
    }
  }
}

// Taking a line in place and skipping the next gives what reading the two lines one by one
// gives, wherever the line ends fall in the reader's 32-byte window and in the block.
TEST(TextFileReading, LinePairsInPlaceAgreeWithLineByLineReading) {
  std::mt19937 random(20261222);
  for (int round = 0; round < 400; ++round) {
    std::string bytes;
    const int length = static_cast<int>(random() % 120);
    for (int i = 0; i < length; ++i) {
      const unsigned pick = random() % 8;
      bytes += pick == 0 ? '\r' : pick == 1 ? '\n' : static_cast<char>('a' + pick);
    }
    for (std::size_t block : {std::size_t{1}, std::size_t{7}, std::size_t{33}, std::size_t{64},
                              TextFile::DefaultBlockSize}) {
      const std::vector<std::string> all = ReadAllLines(bytes, block, 64);
      std::vector<std::string> expected;
      for (std::size_t i = 0; i < all.size(); i += 2) expected.push_back(all[i]);

      test::ScratchDir dir;
      test::WriteFile("in.txt", bytes);
      TextFile file(block);
      file.OpenRead("in.txt");
      std::vector<std::string> firsts;
      char text[64];
      while (!file.AtEnd()) {
        const char* line;
        std::size_t count;
        if (file.TakeLineSkipNext(line, count)) {
          firsts.emplace_back(line, count);
        } else {
          firsts.emplace_back(text, file.ReadLine(text, sizeof text));
          if (!file.AtEnd()) file.SkipLine();
        }
      }
      file.Close();
      ASSERT_EQ(firsts, expected) << "round " << round << " block " << block;
    }
  }
}

TEST(TextFileReading, TokensSkipControlBytesAcrossLinesAndKeepTheirFirstBytes) {
  for (std::size_t block : BlockSizes) {
    test::ScratchDir dir;
    test::WriteFile("in.txt", "  12.5  rest\r\n\r\n\t\r\n-3\r\n0123456789\r\n \x1a 99\r\n");
    TextFile file(block);
    file.OpenRead("in.txt");
    char token[8];
    ASSERT_EQ(file.ReadToken(token, 8), 4u);
    EXPECT_EQ(std::string(token, 4), "12.5");
    file.SkipLine();
    ASSERT_EQ(file.ReadToken(token, 8), 2u) << "block " << block;
    EXPECT_EQ(std::string(token, 2), "-3");
    file.SkipLine();
    ASSERT_EQ(file.ReadToken(token, 4), 4u);
    EXPECT_EQ(std::string(token, 4), "0123");
    file.SkipLine();
    // The Ctrl-Z stops the search: no token, and the file is at its end.
    EXPECT_EQ(file.ReadToken(token, 8), 0u);
    EXPECT_TRUE(file.AtEnd());
    file.Close();
  }
}

TEST(TextFileExistence, OnlyReadableRegularFilesExist) {
  test::ScratchDir dir;
  test::WriteFile("site.dxf", "x");
  ::mkdir("folder.dxf", 0755);
  EXPECT_TRUE(TextFile::Exists("site.dxf"));
  EXPECT_FALSE(TextFile::Exists("other.dxf"));
  EXPECT_FALSE(TextFile::Exists("folder.dxf"));
  EXPECT_FALSE(TextFile::Exists(""));
  EXPECT_FALSE(TextFile::Exists("/dev/null"));
}

int FailureCode(auto&& operation) {
  try {
    operation();
  } catch (const RunError& error) {
    return error.Code();
  }
  return 0;
}

TEST(TextFileFailures, CarryTheirErrorNumbers) {
  test::ScratchDir dir;
  ::mkdir("folder.rep", 0755);
  TextFile file(16);
  EXPECT_EQ(FailureCode([&] { file.OpenRead("missing.dxf"); }), ErrorCode::FileNotFound);
  EXPECT_EQ(FailureCode([&] { file.OpenRead("folder.rep"); }), ErrorCode::FileAccessDenied);
  EXPECT_EQ(FailureCode([&] { file.Create("folder.rep"); }), ErrorCode::FileAccessDenied);
  EXPECT_EQ(FailureCode([&] { file.Create("no/such/folder.rep"); }), ErrorCode::PathNotFound);
  // A full disk: the failure shows at the latest when the file is closed.
  EXPECT_EQ(FailureCode([&] {
              file.Create("/dev/full");
              file.WriteLine("Total VOLUME:");
              file.Close();
            }),
            ErrorCode::DiskWriteError);
  EXPECT_FALSE(file.IsOpen());
}

TEST(TextFileWriting, LinesEndInCrLfAndSurviveTinyBlocks) {
  test::ScratchDir dir;
  TextFile file(3);
  file.Create("out.rep");
  file.WriteLine("first line");
  file.Write("no end");
  file.Close();
  EXPECT_EQ(test::ReadFile("out.rep"), "first line\r\nno end");
  // Creating again replaces the file.
  file.Create("out.rep");
  file.WriteLine("x");
  file.Close();
  EXPECT_EQ(test::ReadFile("out.rep"), "x\r\n");
}

}  // namespace
}  // namespace dunexa
