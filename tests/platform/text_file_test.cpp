// The text file: which names exist, raw blocks and the size at open, CR LF lines out through a
// buffer of any size, the failures with their error numbers, and giving up a file being created.
#include "platform/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/program_end.h"
#include "support/test_support.h"

namespace dunexa {
namespace {

using namespace std::string_literals;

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

// Every block up to the end, each of at most `max` bytes; the end stays the end.
std::string ReadAllBlocks(TextFile& file, std::size_t max) {
  std::string bytes;
  std::vector<char> block(max);
  for (std::size_t n; (n = file.ReadBlock(block.data(), max)) != 0;) {
    EXPECT_LE(n, max);
    bytes.append(block.data(), n);
  }
  EXPECT_EQ(file.ReadBlock(block.data(), max), 0u);
  return bytes;
}

TEST(TextFileReading, GivesTheRawBytesInBlocksAndTheSizeAtOpen) {
  test::ScratchDir dir;
  // No reading rule applies here: line ends, a Ctrl-Z and a NUL come as they are.
  const std::string text = "  0\r\n3DFACE\n\r\x1a\0after"s + std::string(70000, 'z');
  test::WriteFile("in.dxf", text);
  test::WriteFile("small.dxf", "abc");
  for (std::size_t max : {std::size_t{1}, std::size_t{7}, TextFile::DefaultBlockSize}) {
    TextFile file;
    file.OpenRead("in.dxf");
    EXPECT_EQ(file.SizeAtOpen(), text.size());
    EXPECT_EQ(ReadAllBlocks(file, max), text) << "blocks of " << max;
    // Opening another file starts afresh.
    file.OpenRead("small.dxf");
    EXPECT_EQ(file.SizeAtOpen(), 3u);
    EXPECT_EQ(ReadAllBlocks(file, max), "abc");
    file.Close();
  }
  // The size is the one at open, whatever happens to the file afterwards.
  TextFile file;
  file.OpenRead("in.dxf");
  ASSERT_EQ(::truncate("in.dxf", 10), 0);
  EXPECT_EQ(file.SizeAtOpen(), text.size());
  EXPECT_EQ(ReadAllBlocks(file, 64), text.substr(0, 10));
  file.Close();
}

// A positional read takes the bytes at its offset and leaves the position of the reads in
// sequence where it stands.
TEST(TextFileReading, APositionalReadLeavesThePositionAlone) {
  test::ScratchDir dir;
  const std::string text = "0123456789" + std::string(70000, 'z') + "end";
  test::WriteFile("in.dxf", text);
  TextFile file;
  file.OpenRead("in.dxf");
  char block[8];
  ASSERT_EQ(file.ReadBlock(block, 4), 4u);
  EXPECT_EQ(std::string(block, 4), "0123");
  const struct {
    std::uint64_t offset;
    std::string want;
  } reads[] = {{0, "01234567"}, {6, "6789zzzz"}, {text.size() - 3, "end"},
               {text.size(), ""},  {text.size() + 100, ""}};
  for (const auto& r : reads) {
    const std::size_t n = file.ReadBlockAt(r.offset, block, sizeof block);
    EXPECT_EQ(std::string(block, n), r.want) << "at " << r.offset;
  }
  ASSERT_EQ(file.ReadBlock(block, 4), 4u);
  EXPECT_EQ(std::string(block, 4), "4567");
  file.Close();
}

TEST(TextFileReading, TheBreakKeyStopsARead) {
  test::ScratchDir dir;
  test::WriteFile("in.dxf", "abc");
  TextFile file;
  file.OpenRead("in.dxf");
  char block[8];
  RequestBreak();
  EXPECT_THROW(file.ReadBlock(block, sizeof block), BreakRequested);
  ClearBreak();
  EXPECT_EQ(file.ReadBlock(block, sizeof block), 3u);
  file.Close();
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
  test::WriteFile("in.dxf", "abc");
  TextFile file(16);
  char block[8];
  EXPECT_EQ(FailureCode([&] { file.OpenRead("missing.dxf"); }), ErrorCode::FileNotFound);
  EXPECT_EQ(FailureCode([&] { file.OpenRead("in.dxf/x"); }), ErrorCode::PathNotFound);
  EXPECT_EQ(FailureCode([&] { file.OpenRead("folder.rep"); }), ErrorCode::FileAccessDenied);
  EXPECT_EQ(FailureCode([&] { file.OpenRead("/dev/null"); }), ErrorCode::FileAccessDenied);
  EXPECT_EQ(FailureCode([&] { file.Create("folder.rep"); }), ErrorCode::FileAccessDenied);
  EXPECT_EQ(FailureCode([&] { file.Create("no/such/folder.rep"); }), ErrorCode::PathNotFound);
  EXPECT_FALSE(file.IsOpen());
  // The wrong call for the state the file is in.
  EXPECT_EQ(FailureCode([&] { file.ReadBlock(block, sizeof block); }),
            ErrorCode::FileNotOpenForInput);
  EXPECT_EQ(FailureCode([&] { file.Write("x"); }), ErrorCode::FileNotOpenForOutput);
  EXPECT_EQ(FailureCode([&] { file.Close(); }), ErrorCode::FileNotOpen);
  file.OpenRead("in.dxf");
  EXPECT_EQ(FailureCode([&] { file.WriteLine("x"); }), ErrorCode::FileNotOpenForOutput);
  file.Create("out.rep");
  EXPECT_EQ(FailureCode([&] { file.ReadBlock(block, sizeof block); }),
            ErrorCode::FileNotOpenForInput);
  file.Close();
  // A full disk: the failure shows at the latest when the file is closed, and the file is closed.
  EXPECT_EQ(FailureCode([&] {
              file.Create("/dev/full");
              file.WriteLine("Total VOLUME:");
              file.Close();
            }),
            ErrorCode::DiskWriteError);
  EXPECT_FALSE(file.IsOpen());
}

TEST(TextFileWriting, LinesEndInCrLfAndSurviveTinyBuffers) {
  test::ScratchDir dir;
  for (std::size_t buffer : {std::size_t{1}, std::size_t{3}, TextFile::DefaultBlockSize}) {
    TextFile file(buffer);
    file.Create("out.rep");
    file.WriteLine("first line");
    file.WriteLine("");
    file.Write("no end");
    file.Close();
    EXPECT_EQ(test::ReadFile("out.rep"), "first line\r\n\r\nno end") << "buffer " << buffer;
    // Creating again replaces the file.
    file.Create("out.rep");
    file.WriteLine("x");
    file.Close();
    EXPECT_EQ(test::ReadFile("out.rep"), "x\r\n") << "buffer " << buffer;
  }
}

// Giving up the file being created: nothing written stays, and nothing else is touched.
TEST(TextFileDiscard, LeavesNothingOfTheFileItWasCreating) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    // What happens between Create("x.rep") with some lines written and Discard.
    void (*between)(TextFile& file);
    bool link;            // x.rep is a link to kept.rep before Create
    const char* x_after;  // what x.rep then holds; null for no x.rep
    const char* kept_after;
  };
  const Case cases[] = {
      {"the file itself is removed", [](TextFile&) {}, false, nullptr, "kept"},
      {"through a link the file is emptied", [](TextFile&) {}, true, "", ""},
      {"a file closed in full stays", [](TextFile& file) { file.Close(); }, false, "report\r\n",
       "kept"},
      {"a file that took the name since stays",
       [](TextFile&) { ASSERT_EQ(std::rename("other.rep", "x.rep"), 0); }, false, "other", "kept"},
  };
  for (const auto& c : cases) {
    test::ScratchDir dir;
    test::WriteFile("kept.rep", "kept");
    test::WriteFile("other.rep", "other");
    if (c.link) fs::create_symlink("kept.rep", "x.rep");
    TextFile file(4);
    file.Create("x.rep");
    file.WriteLine("report");
    c.between(file);
    file.Discard();
    EXPECT_FALSE(file.IsOpen()) << c.name;
    if (c.x_after == nullptr) {
      EXPECT_FALSE(fs::exists(fs::symlink_status("x.rep"))) << c.name;
    } else {
      EXPECT_EQ(test::ReadFile("x.rep"), c.x_after) << c.name;
    }
    EXPECT_EQ(test::ReadFile("kept.rep"), c.kept_after) << c.name;
    EXPECT_EQ(fs::is_symlink("x.rep"), c.link) << c.name;
  }
  // A device is left alone, and with nothing open Discard does nothing.
  TextFile file;
  file.Create("/dev/null");
  file.WriteLine("report");
  file.Discard();
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  file.Discard();
  EXPECT_FALSE(file.IsOpen());
}

}  // namespace
}  // namespace dunexa
