// Shared pieces of the unit tests: an in-memory console with scripted keys and a recording
// speaker, a scratch folder that becomes the working directory, file and text helpers, and reset
// tallies.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "platform/memory_devices.h"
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

void WriteFile(const std::filesystem::path& path, std::string_view bytes);
std::string ReadFile(const std::filesystem::path& path);
// The path of a file in tests/fixtures.
std::filesystem::path Fixture(std::string_view name);

// A fixture of the DXF reader, a line of tests/fixtures/readers/cases.tsv.
struct ReaderCase {
  std::string File;
  double Datum = 0.0;
  int Error = 0;  // 0: the run writes the report kept beside the file
  std::string What;
  std::string Base() const { return File.substr(0, File.size() - 4); }
};
std::vector<ReaderCase> ReaderCases();
// Fixtures whose expected report holds what the tallies do not do yet: the reason, or null.
const char* AwaitedBehaviour(const ReaderCase& c);

// A screen row or a line without its trailing blanks.
std::string Trimmed(std::string_view row);
// Tallies in the reset state, on the heap: the tables are too large for a test's stack.
std::unique_ptr<Tallies> FreshTallies();

}  // namespace dunexa::test
