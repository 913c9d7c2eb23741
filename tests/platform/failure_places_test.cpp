// Every source file that can raise a run-time failure has a number in the failure place's table.
// The files are found in src/ by this test itself, so that a new one that raises a failure and
// is missing from the table fails it. A file can raise a failure whose place names it when it
// throws a RunError, names std::source_location::current() itself (not as a default argument),
// or calls a function that takes the place of its call by such a default argument: the place
// is then the line of that call, in that file.
// Not doing: a C++ parser; comments are left out, calls are told from declarations by the word
// before the name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/program_end.h"
#include "support/test_support.h"

namespace dunexa {
namespace {

constexpr std::string_view CurrentPlace = "std::source_location::current()";

struct SourceText {
  std::string path;  // from the top folder: "src/dxf/text_pairs.cpp"
  std::string code;  // without its comments
};

bool IsWordChar(char ch) { return std::isalnum(static_cast<unsigned char>(ch)) != 0 || ch == '_'; }

// The text with its comments blanked out; string and character literals are passed over whole,
// so that a "//" inside one is no comment.
std::string WithoutComments(const std::string& text) {
  std::string code = text;
  for (std::size_t i = 0; i < code.size(); ++i) {
    if (code[i] == '"' || code[i] == '\'') {
      const char quote = code[i];
      for (++i; i < code.size() && code[i] != quote; ++i) {
        if (code[i] == '\\') ++i;
      }
    } else if (code.compare(i, 2, "//") == 0) {
      while (i < code.size() && code[i] != '\n') code[i++] = ' ';
    } else if (code.compare(i, 2, "/*") == 0) {
      const std::size_t end = std::min(code.find("*/", i + 2), code.size() - 2) + 2;
      for (; i < end; ++i) {
        if (code[i] != '\n') code[i] = ' ';
      }
      --i;
    }
  }
  return code;
}

std::vector<SourceText> ReadSources() {
  namespace fs = std::filesystem;
  const fs::path top = test::ProjectFolder();
  std::vector<SourceText> sources;
  for (const auto& entry : fs::recursive_directory_iterator(top / "src")) {
    const std::string extension = entry.path().extension().string();
    if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
    sources.push_back({fs::relative(entry.path(), top).generic_string(),
                       WithoutComments(test::ReadFile(entry.path()))});
  }
  std::sort(sources.begin(), sources.end(),
            [](const SourceText& a, const SourceText& b) { return a.path < b.path; });
  return sources;
}

// The text before `at` without the blanks at its end.
std::string_view Before(std::string_view code, std::size_t at) {
  std::string_view before = code.substr(0, at);
  while (!before.empty() && std::isspace(static_cast<unsigned char>(before.back()))) {
    before.remove_suffix(1);
  }
  return before;
}

// The functions with a parameter whose default is the place of the call: the name before the
// parenthesis that opens the parameter list holding each such default.
std::set<std::string> NamesTakingThePlace(const std::vector<SourceText>& sources) {
  std::set<std::string> names;
  for (const SourceText& source : sources) {
    const std::string_view code = source.code;
    for (std::size_t at = code.find(CurrentPlace); at != std::string_view::npos;
         at = code.find(CurrentPlace, at + 1)) {
      if (!Before(code, at).ends_with('=')) continue;
      int depth = 0;
      std::size_t open = at;
      while (open > 0) {
        const char ch = code[--open];
        if (ch == ')') ++depth;
        if (ch == '(' && depth-- == 0) break;
      }
      std::string_view before = Before(code, open);
      std::size_t start = before.size();
      while (start > 0 && IsWordChar(before[start - 1])) --start;
      if (start < before.size()) names.emplace(before.substr(start));
    }
  }
  return names;
}

// True when `name(` at `at` is a call, not the function's declaration or definition: it follows
// a member access, an operator or punctuation, or a keyword that a call may follow; after a word
// (the return type) or "::" (a definition out of its class) it is no call.
bool IsCall(std::string_view code, std::size_t at) {
  const std::string_view before = Before(code, at);
  if (before.empty()) return false;
  if (before.ends_with(".") || before.ends_with("->")) return true;
  if (before.ends_with("::")) return false;
  if (before.ends_with("&&") || before.ends_with("||")) return true;
  const char last = before.back();
  if (last == '*' || last == '&' || last == '>' || last == '~') return false;
  if (!IsWordChar(last)) return true;
  std::size_t start = before.size();
  while (start > 0 && IsWordChar(before[start - 1])) --start;
  const std::string_view word = before.substr(start);
  return word == "return" || word == "throw" || word == "else" || word == "do";
}

bool CallsAny(std::string_view code, const std::set<std::string>& names) {
  for (const std::string& name : names) {
    for (std::size_t at = code.find(name); at != std::string_view::npos;
         at = code.find(name, at + 1)) {
      const std::size_t end = at + name.size();
      if (at > 0 && IsWordChar(code[at - 1])) continue;
      std::size_t next = end;
      while (next < code.size() && std::isspace(static_cast<unsigned char>(code[next]))) ++next;
      if (next < code.size() && code[next] == '(' && IsCall(code, at)) return true;
    }
  }
  return false;
}

bool NamesThePlaceItself(std::string_view code) {
  for (std::size_t at = code.find(CurrentPlace); at != std::string_view::npos;
       at = code.find(CurrentPlace, at + 1)) {
    if (!Before(code, at).ends_with('=')) return true;
  }
  return false;
}

std::vector<std::string> FilesThatRaiseFailures() {
  const std::vector<SourceText> sources = ReadSources();
  const std::set<std::string> names = NamesTakingThePlace(sources);
  std::vector<std::string> files;
  for (const SourceText& source : sources) {
    if (source.code.find("throw RunError(") != std::string::npos ||
        NamesThePlaceItself(source.code) || CallsAny(source.code, names)) {
      files.push_back(source.path);
    }
  }
  return files;
}

TEST(FailurePlaces, EverySourceFileThatRaisesAFailureHasANumber) {
  const std::vector<std::string> files = FilesThatRaiseFailures();
  // The search itself works: it finds a file of each kind (a throw, a place named, calls of the
  // byte source's reads, which name the reader that calls them).
  for (std::string_view known : {"src/platform/text_file.cpp", "src/platform/terminal.cpp",
                                 "src/dxf/face_scanner.cpp", "src/tallies/report_file.cpp"}) {
    EXPECT_NE(std::find(files.begin(), files.end(), known), files.end()) << known;
  }
  std::string missing;
  for (const std::string& file : files) {
    if (SourceFileNumber(file) == 0) missing += "\n  " + file;
  }
  EXPECT_EQ(missing, "") << "add these to the end of SourceFiles in src/platform/program_end.cpp "
                            "and to the README's table of file numbers:"
                         << missing;
}

// Tried on small texts: each way of raising a failure is found, and neither a declaration of a
// function that takes the place nor a comment counts.
TEST(FailurePlaces, TheSearchTellsCallsFromDeclarations) {
  const std::set<std::string> names = {"Take", "Fail"};
  struct Case {
    std::string_view code;
    bool calls;
  };
  const Case cases[] = {
      {"const char* p = bytes_.Take(2);", true},
      {"if (!file->Take(1)) return;", true},
      {"return Fail(106);", true},
      {"x = y && Fail(1);", true},
      {"const char* Take(std::size_t count, std::source_location where = x);", false},
      {"[[noreturn]] void Fail(int code) {}", false},
      {"void ByteSource::Take(int) {}", false},
      {"int Taken(1); MyTake(2);", false},
  };
  for (const Case& c : cases) EXPECT_EQ(CallsAny(c.code, names), c.calls) << c.code;

  const std::vector<SourceText> declaring = {
      {"a.h",
       WithoutComments(
           "  bool AtEnd(std::source_location where =\n"
           "                 std::source_location::current()) {\n"
           "  // Hidden(std::source_location w = std::source_location::current())\n"
           "  void Peek(int n, std::source_location w = std::source_location::current());")}};
  EXPECT_EQ(NamesTakingThePlace(declaring), (std::set<std::string>{"AtEnd", "Peek"}));
  EXPECT_TRUE(NamesThePlaceItself("throw RunError(5, std::source_location::current());"));
  EXPECT_FALSE(
      NamesThePlaceItself("void F(std::source_location w = std::source_location::current());"));
}

}  // namespace
}  // namespace dunexa
