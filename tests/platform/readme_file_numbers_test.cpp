// The README's table of source-file numbers against the program's own list.
// Not doing: any other part of the README.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/program_end.h"
#include "support/test_support.h"

namespace dunexa {
namespace {

std::filesystem::path Readme() { return test::ProjectFolder() / "README.md"; }

// The rows of the table headed "| File number | Source file |", as written.
std::vector<std::string> FileNumberRows(const std::string& readme) {
  std::istringstream lines(readme);
  std::vector<std::string> rows;
  std::string line;
  bool in_table = false;
  while (std::getline(lines, line)) {
    if (!in_table) {
      in_table = line == "| File number | Source file |";
    } else if (line.starts_with("|---")) {
      continue;
    } else if (line.starts_with("|")) {
      rows.push_back(line);
    } else {
      break;
    }
  }
  return rows;
}

TEST(ReadmeFileNumbers, TheTableIsTheProgramsListOfSourceFiles) {
  std::vector<std::string> expected;
  int number = 1;
  for (std::string_view name : SourceFileTable()) {
    expected.push_back("| " + std::to_string(number++) + " | " + std::string(name) + " |");
  }
  ASSERT_FALSE(expected.empty());
  std::string want;
  for (const auto& row : expected) want += row + "\n";
  EXPECT_EQ(FileNumberRows(test::ReadFile(Readme())), expected)
      << "README.md's file numbers should read:\n"
      << want;
}

}  // namespace
}  // namespace dunexa
