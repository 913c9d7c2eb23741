// The text file: which names exist, raw blocks and the size at open, CR LF lines out through a
// buffer of any size, the failures with their error numbers, a file created beside its name and
// renamed onto it when whole, and giving up a file being created.
#include "platform/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
  // A write past the size limit: the failure shows at the latest when the file is closed, and
  // the file is closed.
  {
    test::FileSizeLimit limit(8);
    EXPECT_EQ(FailureCode([&] {
                file.Create("big.rep");
                file.WriteLine("Total VOLUME:");
                file.Close();
              }),
              ErrorCode::DiskWriteError);
  }
  EXPECT_FALSE(file.IsOpen());
  EXPECT_FALSE(std::filesystem::exists("big.rep"));
}

// What may hold the name of a file to create: a free name, a file that may be written or a link
// is taken; anything else is refused before any file is made, and stays as it was.
TEST(TextFileFailures, NamesThatHoldNoFileAreRefused) {
  namespace fs = std::filesystem;
  test::ScratchDir dir;
  ::mkdir("folder.rep", 0755);
  ASSERT_EQ(::mkfifo("fifo.rep", 0644), 0);
  test::WriteFile("read-only.rep", "kept");
  ::chmod("read-only.rep", 0444);
  struct Case {
    const char* name;
    int code;
  };
  std::vector<Case> cases = {{"folder.rep", ErrorCode::FileAccessDenied},
                             {"fifo.rep", ErrorCode::FileAccessDenied},
                             {"/dev/null", ErrorCode::FileAccessDenied}};
  // Root may write any file, as it could before.
  if (::geteuid() != 0) cases.push_back({"read-only.rep", ErrorCode::FileAccessDenied});
  const std::vector<std::string> names = test::FolderNames();
  for (const Case& c : cases) {
    TextFile file;
    EXPECT_EQ(FailureCode([&] { file.Create(c.name); }), c.code) << c.name;
    EXPECT_FALSE(file.IsOpen()) << c.name;
  }
  EXPECT_EQ(test::FolderNames(), names);
  EXPECT_TRUE(fs::is_directory("folder.rep"));
  EXPECT_TRUE(fs::is_fifo("fifo.rep"));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_EQ(test::ReadFile("read-only.rep"), "kept");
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

// A file being created takes its name only when it is closed in full: until then, and when it
// is given up, the name holds what it held (nothing, a file, a link and the file it points to),
// and only one temporary file stands beside it; afterwards the name is a regular file with the
// whole of the new bytes, a link replaced rather than followed, and no temporary file is left.
TEST(TextFileCreating, TheNameHoldsTheEarlierFileOrTheWholeNewOne) {
  namespace fs = std::filesystem;
  struct Before {
    const char* name;
    void (*make)();  // what holds x.rep before Create
  };
  const Before befores[] = {
      {"a free name", [] {}},
      {"an earlier file", [] { test::WriteFile("x.rep", "earlier"); }},
      {"a link to the input", [] { fs::create_symlink("input.dxf", "x.rep"); }},
      {"a hard link to the input", [] { fs::create_hard_link("input.dxf", "x.rep"); }},
      {"a link to nothing", [] { fs::create_symlink("gone.rep", "x.rep"); }},
  };
  enum class End { Closed, Discarded, OpenedForReading, FailedAtTheLimit };
  for (const Before& before : befores) {
    for (End end : {End::Closed, End::Discarded, End::OpenedForReading, End::FailedAtTheLimit}) {
      SCOPED_TRACE(std::string(before.name) + ", end " + std::to_string(static_cast<int>(end)));
      test::ScratchDir dir;
      test::WriteFile("input.dxf", "input");
      before.make();
      const std::vector<std::string> names = test::FolderNames();
      const fs::file_type kind = fs::symlink_status("x.rep").type();
      const std::string earlier = fs::exists("x.rep") ? test::ReadFile("x.rep") : "none";

      TextFile file(4);
      file.Create("x.rep");
      file.WriteLine("new report");
      // Written in part: the name still holds what it held, a temporary file beside it.
      std::vector<std::string> writing = test::FolderNames();
      ASSERT_EQ(writing.size(), names.size() + 1);
      EXPECT_EQ(fs::symlink_status("x.rep").type(), kind);
      EXPECT_EQ(fs::exists("x.rep") ? test::ReadFile("x.rep") : "none", earlier);

      switch (end) {
        case End::Closed:
          file.Close();
          break;
        case End::Discarded:
          file.Discard();
          break;
        case End::OpenedForReading:
          file.OpenRead("input.dxf");
          file.Close();
          break;
        case End::FailedAtTheLimit: {
          test::FileSizeLimit limit(6);
          EXPECT_EQ(FailureCode([&] { file.Close(); }), ErrorCode::DiskWriteError);
          break;
        }
      }
      EXPECT_FALSE(file.IsOpen());
      EXPECT_EQ(test::ReadFile("input.dxf"), "input");
      if (end == End::Closed) {
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("x.rep")));
        EXPECT_EQ(test::ReadFile("x.rep"), "new report\r\n");
        std::vector<std::string> after = names;
        if (kind == fs::file_type::not_found) {
          after.push_back("x.rep");
          std::sort(after.begin(), after.end());
        }
        EXPECT_EQ(test::FolderNames(), after);
      } else {
        EXPECT_EQ(test::FolderNames(), names);
        EXPECT_EQ(fs::symlink_status("x.rep").type(), kind);
        EXPECT_EQ(fs::exists("x.rep") ? test::ReadFile("x.rep") : "none", earlier);
      }
    }
  }
}

// A new file gets the mode the process gives new files; a file replaced passes its mode on.
// Something that takes the name while the file is written and cannot be replaced by it fails
// the close, and the temporary file goes.
TEST(TextFileCreating, KeepsTheModeAndFailsWhenTheNameCannotBeTaken) {
  test::ScratchDir dir;
  const mode_t umask_before = ::umask(022);
  TextFile file;
  file.Create("new.rep");
  file.Close();
  test::WriteFile("old.rep", "earlier");
  ::chmod("old.rep", 0604);
  file.Create("old.rep");
  file.Close();
  ::umask(umask_before);
  struct stat info {};
  ASSERT_EQ(::stat("new.rep", &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  ASSERT_EQ(::stat("old.rep", &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0604u);

  file.Create("x.rep");
  file.WriteLine("report");
  ASSERT_EQ(::mkdir("x.rep", 0755), 0);
  test::WriteFile("x.rep/inside", "kept");
  const std::vector<std::string> names = test::FolderNames();
  EXPECT_EQ(FailureCode([&] { file.Close(); }), ErrorCode::FileAccessDenied);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(test::FolderNames().size(), names.size() - 1);  // the temporary file is gone
  EXPECT_EQ(test::ReadFile("x.rep/inside"), "kept");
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
      {"through a link nothing is touched", [](TextFile&) {}, true, "kept", "kept"},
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
    // Nothing is left beside them: no temporary file.
    for (const std::string& name : test::FolderNames()) {
      EXPECT_TRUE(name == "x.rep" || name == "kept.rep" || name == "other.rep")
          << c.name << ": " << name;
    }
  }
  // With nothing open Discard does nothing.
  TextFile file;
  file.Discard();
  EXPECT_FALSE(file.IsOpen());
}

}  // namespace
}  // namespace dunexa
