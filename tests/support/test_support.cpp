// Shared pieces of the unit tests.
#include "support/test_support.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace dunexa::test {

// Gives tests a working folder of their own, a cap on file size, and helpers for files, fixtures,
// tallies and faces. ScratchDir and FileSizeLimit change state of the whole process when built and
// put it back when destroyed, so nested ones must end in reverse order. Relative names given to
// WriteFile and ReadFile, and the listing of FolderNames, follow the current folder, hence a live
// ScratchDir.
ScratchDir::ScratchDir() : previous_(std::filesystem::current_path()) {
  std::string pattern = (std::filesystem::temp_directory_path() / "dunexa-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern then holds the real folder name.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  std::filesystem::current_path(path_);
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // Leaves the folder before deleting it; the error_code overloads report failures without
  // throwing from a destructor.
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  ::getrlimit(RLIMIT_FSIZE, &saved_);
  // Ignored before the limit drops, since SIGXFSZ by default ends the process.
  previous_ = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit = saved_;
  // Only the soft limit is lowered, so the destructor can raise it again without privileges.
  limit.rlim_cur = bytes;
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
  ::setrlimit(RLIMIT_FSIZE, &saved_);
  std::signal(SIGXFSZ, previous_);
}

std::vector<std::string> FolderNames() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no fixed order; sorting lets two listings be compared.
  std::sort(names.begin(), names.end());
  return names;
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::filesystem::path Fixture(std::string_view name) {
  return std::filesystem::path(DUNEXA_FIXTURES) / std::string(name);
}

std::filesystem::path ProjectFolder() {
  return std::filesystem::path(DUNEXA_FIXTURES).parent_path().parent_path();
}

std::vector<ReaderCase> ReaderCases() {
  std::ifstream list(Fixture("readers/cases.tsv"));
  std::vector<ReaderCase> cases;
  std::string line;
  while (std::getline(list, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    ReaderCase c;
    std::string datum, error;
    std::getline(fields, c.File, '\t');
    std::getline(fields, datum, '\t');
    std::getline(fields, error, '\t');
    // Without a delimiter this takes the rest of the line, further tabs included.
    std::getline(fields, c.What);
    c.Datum = std::stod(datum);
    c.Error = std::stoi(error);
    cases.push_back(c);
  }
  return cases;
}

std::string Trimmed(std::string_view row) {
  const std::size_t end = row.find_last_not_of(' ');
  // Empty or all-blank rows give npos and so length 0; "AB  " gives end = 1 and keeps 2
  // characters.
  return std::string(row.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

std::unique_ptr<Tallies> FreshTallies() {
  auto tallies = std::make_unique<Tallies>();
  ResetTallies(*tallies);
  return tallies;
}

// For a triangle, pass the third corner again as p4.
FaceRecord Face(Vertex p1, Vertex p2, Vertex p3, Vertex p4) {
  FaceRecord face;
  face.P1 = p1;
  face.P2 = p2;
  face.P3 = p3;
  face.P4 = p4;
  return face;
}

}  // namespace dunexa::test
