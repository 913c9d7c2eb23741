// The README's tables of source-file numbers and of error numbers against the program's own
// lists.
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

// The rows of the table headed `heading`, as written.
std::vector<std::string> TableRows(const std::string& readme, std::string_view heading) {
  std::istringstream lines(readme);
  std::vector<std::string> rows;
  std::string line;
  bool in_table = false;
  while (std::getline(lines, line)) {
    if (!in_table) {
      in_table = line == heading;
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
  EXPECT_EQ(TableRows(test::ReadFile(Readme()), "| File number | Source file |"), expected)
      << "README.md's file numbers should read:\n"
      << want;
}

TEST(ReadmeErrorNumbers, TheTableGivesEveryErrorNumberWithTheProgramsMeaning) {
  // A row is the number and the meaning, which may go on with a note in brackets.
  const std::vector<std::string> rows =
      TableRows(test::ReadFile(Readme()), "| Error | Meaning |");
  const auto table = ErrorTable();
  ASSERT_EQ(rows.size(), table.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string start =
        "| " + std::to_string(table[i].Number) + " | " + std::string(table[i].Meaning);
    EXPECT_TRUE(rows[i] == start + " |" || rows[i].starts_with(start + " ("))
        << rows[i] << "\nshould start with: " << start;
  }
}

}  // namespace
}  // namespace dunexa
