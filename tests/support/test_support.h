// Shared pieces of the unit tests: an in-memory console with scripted keys and a recording
// speaker, a scratch folder that becomes the working directory, file and text helpers, reset
// tallies and face records.
#pragma once

#include <sys/resource.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "support/memory_devices.h"
#include "platform/screen.h"
#include "tallies/tallies.h"

namespace dunexa::test {

struct MemoryConsole {
  Screen screen;
  NullDisplay display;
  ScriptedKeyboard keys;
  RecordingSpeaker speaker;
  Console console{screen, display, keys, speaker};
};

// A fresh folder under the system's temporary folder, made the working directory for the
// lifetime of the object; removed afterwards.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

// Writes stop part-way: a limit on the size of written files, for the life of the object. Its
// signal is ignored meanwhile, as the program ignores it, so that a write past the limit fails
// with "file too large".
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};

// The names in the working folder, sorted, hidden ones included.
std::vector<std::string> FolderNames();

void WriteFile(const std::filesystem::path& path, std::string_view bytes);
std::string ReadFile(const std::filesystem::path& path);
// The path of a file in tests/fixtures.
std::filesystem::path Fixture(std::string_view name);
// The project's top folder, two above the fixtures: README.md and src/ are there.
std::filesystem::path ProjectFolder();

// A fixture of the DXF reader, a line of tests/fixtures/readers/cases.tsv.
struct ReaderCase {
  std::string File;
  double Datum = 0.0;
  int Error = 0;  // 0: the run writes the report kept beside the file
  std::string What;
  std::string Base() const { return File.substr(0, File.size() - 4); }
};
std::vector<ReaderCase> ReaderCases();

// A screen row or a line without its trailing blanks.
std::string Trimmed(std::string_view row);
// Tallies in the reset state, on the heap.
std::unique_ptr<Tallies> FreshTallies();
// A face record of the four corners, with no layer and no colour.
FaceRecord Face(Vertex p1, Vertex p2, Vertex p3, Vertex p4);

}  // namespace dunexa::test
