// Shared pieces of the unit tests: an in-memory console with scripted keys and a recording
// speaker, a scratch folder that becomes the working directory, file and text helpers, reset
// tallies and face records.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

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

// A screen row or a line without its trailing blanks.
std::string Trimmed(std::string_view row);
// Tallies in the reset state, on the heap.
std::unique_ptr<Tallies> FreshTallies();
// A face record of the four corners, with no layer and no colour.
FaceRecord Face(Vertex p1, Vertex p2, Vertex p3, Vertex p4);

}  // namespace dunexa::test
