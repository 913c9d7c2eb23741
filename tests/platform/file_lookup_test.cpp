// The case-blind file lookup over small folders made on disk, and the path beside a found file.
#include "platform/file_lookup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace dunexa {
namespace {

namespace fs = std::filesystem;

// One thing to make in the scratch folder. Folders on the way to it are made as needed.
struct Entry {
  // Unscoped inside the struct, so the table below can write E::File through its alias for Entry.
  // The member order is also the order of values in each braced entry.
  enum Type { File, Folder, Link, Fifo } type;
  std::string path;
  // Used only for Link, so the other kinds leave it out. A relative target is resolved from the
  // folder that holds the link, and it need not exist, which is how the dangling link is made.
  std::string target = {};  // what a link points to
};

// Entries are made one by one in the order listed. The function must return void because ASSERT_EQ
// leaves it with a plain return; a failed assertion ends this call only, and the calling test goes
// on.
void Make(const Entry& entry) {
  const fs::path path(entry.path);
  // A bare name such as "site.dxf" has an empty parent path, so there is no folder to make first.
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  switch (entry.type) {
    case Entry::File:
      test::WriteFile(path, "  0\r\nEOF\r\n");
      break;
    case Entry::Folder:
      fs::create_directories(path);
      break;
    case Entry::Link:
      fs::create_symlink(entry.target, path);
      break;
    case Entry::Fifo:
      ASSERT_EQ(::mkfifo(entry.path.c_str(), 0644), 0) << entry.path;
      break;
  }
}

struct LookupCase {
  const char* name;
  std::vector<Entry> entries;
  std::string typed;
  // The whole path in the spelling on disk, or nullopt when the lookup must find nothing.
  std::optional<std::string> found;
};

TEST(FindFileIgnoringCase, FindsTheFileAndItsFoldersAsOnDisk) {
  using E = Entry;
  // Several cases hold names that differ only in case, so the table needs a case-sensitive file
  // system. In byte order capitals come before small letters: "SiTE.dxf" sorts before "Site.dxf"
  // because 'T' (0x54) is below 't' (0x74), and both before "sITE.DXF". An exact name still wins
  // over "SITE.DXF", which sorts ahead of it.
  const std::vector<LookupCase> cases = {
      {"exact lower-case name", {{E::File, "site.dxf"}}, "site.dxf", "site.dxf"},
      {"upper case on disk", {{E::File, "SITE.DXF"}}, "site.dxf", "SITE.DXF"},
      {"mixed case on disk", {{E::File, "Site.dxf"}}, "site.dxf", "Site.dxf"},
      {"exact name wins over others",
       {{E::File, "SITE.DXF"}, {E::File, "site.dxf"}, {E::File, "Site.dxf"}},
       "site.dxf",
       "site.dxf"},
      {"first match in byte order",
       {{E::File, "sITE.DXF"}, {E::File, "Site.dxf"}, {E::File, "SiTE.dxf"}},
       "site.dxf",
       "SiTE.dxf"},
      {"other names are no match",
       {{E::File, "site.dx"}, {E::File, "site.dxf.bak"}, {E::File, "xsite.dxf"}},
       "site.dxf",
       std::nullopt},
      {"exact name a folder, file in other case",
       {{E::Folder, "site.dxf"}, {E::File, "SITE.DXF"}},
       "site.dxf",
       "SITE.DXF"},
      {"earlier match a folder is passed over",
       {{E::Folder, "SITE.DXF"}, {E::File, "site.DXF"}},
       "site.dxf",
       "site.DXF"},
      {"only a folder of that name", {{E::Folder, "Site.dxf"}}, "site.dxf", std::nullopt},
      {"a pipe is no file",
       {{E::Fifo, "site.dxf"}, {E::Fifo, "SITE.DXF"}, {E::File, "Site.dxf"}},
       "site.dxf",
       "Site.dxf"},
      {"exact link to a file",
       {{E::File, "terrain.bin"}, {E::Link, "site.dxf", "terrain.bin"}},
       "site.dxf",
       "site.dxf"},
      {"link in other case to a file",
       {{E::File, "terrain.bin"}, {E::Link, "SITE.DXF", "terrain.bin"}},
       "site.dxf",
       "SITE.DXF"},
      {"dangling link passed over",
       {{E::Link, "SITE.DXF", "gone.bin"}, {E::File, "Site.dxf"}},
       "site.dxf",
       "Site.dxf"},
      {"link to a folder is no file",
       {{E::Folder, "real"}, {E::Link, "SITE.DXF", "real"}},
       "site.dxf",
       std::nullopt},
      {"folder in other case", {{E::File, "Data/SITE.DXF"}}, "data/site.dxf", "Data/SITE.DXF"},
      {"folder as typed, file in other case",
       {{E::File, "data/Site.dxf"}},
       "data/site.dxf",
       "data/Site.dxf"},
      {"first folder in byte order",
       {{E::File, "Data/site.dxf"}, {E::File, "DATA/site.dxf"}},
       "data/site.dxf",
       "DATA/site.dxf"},
      {"a file is no folder",
       {{E::File, "data"}, {E::File, "Data/site.dxf"}},
       "data/site.dxf",
       "Data/site.dxf"},
      {"link to a folder is a folder",
       {{E::File, "real/SITE.DXF"}, {E::Link, "Data", "real"}},
       "data/site.dxf",
       "Data/SITE.DXF"},
      {"every folder of the path",
       {{E::File, "Survey/2024/North/Site.DXF"}},
       "survey/2024/north/site.dxf",
       "Survey/2024/North/Site.DXF"},
      {"dot and dot-dot as typed",
       {{E::Folder, "Jobs"}, {E::File, "X/SITE.DXF"}},
       "./jobs/../x/site.dxf",
       "./Jobs/../X/SITE.DXF"},
      {"doubled slash", {{E::File, "Data/SITE.DXF"}}, "data//site.dxf", "Data/SITE.DXF"},
      {"missing folder", {{E::File, "SITE.DXF"}}, "nowhere/site.dxf", std::nullopt},
      {"folder without the file", {{E::File, "Data/other.dxf"}}, "data/site.dxf", std::nullopt},
      {"path ending in a slash", {{E::File, "Data/SITE.DXF"}}, "data/", std::nullopt},
      {"empty name", {{E::File, "SITE.DXF"}}, "", std::nullopt},
  };
  for (const auto& c : cases) {
    // A new folder for each case, gone at the end of the pass. With a shared one, the "site.dxf"
    // of the first case would be an exact match in the second, which expects "SITE.DXF".
    test::ScratchDir dir;
    for (const Entry& entry : c.entries) Make(entry);
    EXPECT_EQ(FindFileIgnoringCase(c.typed), c.found) << c.name;
  }
}

TEST(FindFileIgnoringCase, TakesAnAbsolutePathAsTyped) {
  test::ScratchDir dir;
  test::WriteFile("SITE.DXF", "");
  // The scratch folder's own name has capitals: its folders are found as named.
  const std::string folder = fs::current_path().string();
  // Only the last part changes its spelling; the folders come back exactly as typed.
  EXPECT_EQ(FindFileIgnoringCase(folder + "/site.dxf"), folder + "/SITE.DXF");
  EXPECT_EQ(FindFileIgnoringCase(folder + "/missing.dxf"), std::nullopt);
}

TEST(FindFileIgnoringCase, GivesNothingForAFolderThatCannotBeRead) {
  // Checked before anything is made: the superuser passes permission checks, so the refusals
  // expected below would not happen.
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  test::ScratchDir dir;
  fs::create_directories("Data");
  test::WriteFile("Data/site.dxf", "");
  // In capitals on purpose: the lookup of "other.dxf" has no exact match and can succeed only by
  // listing the folder.
  test::WriteFile("Data/OTHER.DXF", "");
  // Searchable but not readable: a name as typed is found, a scan of the folder is refused.
  ::chmod("Data", 0311);
  EXPECT_EQ(FindFileIgnoringCase("Data/site.dxf"), "Data/site.dxf");
  // Listing needs read permission, which mode 0311 withholds, so the refusal must come back as an
  // empty result and not as an exception.
  EXPECT_EQ(FindFileIgnoringCase("Data/other.dxf"), std::nullopt);
  // Neither searchable nor readable: the folder is found, nothing in it.
  ::chmod("Data", 0);
  // "data" is matched to "Data" by listing the scratch folder, whose mode is unchanged. EXPECT_EQ
  // carries on after a mismatch, so the mode is still put back afterwards.
  EXPECT_EQ(FindFileIgnoringCase("data/site.dxf"), std::nullopt);
  ::chmod("Data", 0755);
}

// Works on the path text alone; no files are made. A bare name gives a bare name with no "./" in
// front, and a file in the root folder keeps its leading slash.
TEST(SiblingPath, NamesTheFileInTheFolderOfTheFoundOne) {
  const struct {
    std::string found;
    std::string sibling;
  } cases[] = {
      {"SITE.DXF", "site.rep"},           {"Data/SITE.DXF", "Data/site.rep"},
      {"../X/Site.dxf", "../X/site.rep"}, {"/srv/Survey/SITE.DXF", "/srv/Survey/site.rep"},
      {"/SITE.DXF", "/site.rep"},
  };
  for (const auto& c : cases) EXPECT_EQ(SiblingPath(c.found, "site.rep"), c.sibling) << c.found;
}

}  // namespace
}  // namespace dunexa
