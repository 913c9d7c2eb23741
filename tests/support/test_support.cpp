// Shared pieces of the unit tests.
#include "support/test_support.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace dunexa::test {

ScratchDir::ScratchDir() : previous_(std::filesystem::current_path()) {
  std::string pattern = (std::filesystem::temp_directory_path() / "dunexa-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  std::filesystem::current_path(path_);
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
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
    std::getline(fields, c.What);
    c.Datum = std::stod(datum);
    c.Error = std::stoi(error);
    cases.push_back(c);
  }
  return cases;
}

const char* AwaitedBehaviour(const ReaderCase& c) {
  if (c.File.starts_with("lay1200")) {
    return "a layer table of more than 1,001 rows, every layer in its row";
  }
  if (c.File.starts_with("ground")) return "layers told apart ignoring the case of ASCII letters";
  return nullptr;
}

std::string Trimmed(std::string_view row) {
  const std::size_t end = row.find_last_not_of(' ');
  return std::string(row.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

std::unique_ptr<Tallies> FreshTallies() {
  auto tallies = std::make_unique<Tallies>();
  ResetTallies(*tallies);
  return tallies;
}

}  // namespace dunexa::test
