// The terminal's kind: the rule character's form from the locale's codeset, the bell's pitch
// from TERM, read from the environment as the program finds it.
#include "platform/terminal_kind.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

namespace dunexa {
namespace {

TEST(TerminalKind, CodesetAndTermDecideEachPart) {
  struct Case {
    const char* codeset;
    const char* term;
    TerminalKind want;
  };
  const Case cases[] = {
      {"UTF-8", "xterm-256color", {true, false}},
      {"ANSI_X3.4-1968", "linux", {false, true}},
      {"UTF-8", "linux", {true, true}},
      {"ISO-8859-1", nullptr, {false, false}},
      // Only the exact names count: a look-alike is neither.
      {"UTF-16", "linux-16color", {false, false}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DetermineTerminalKind(c.codeset, c.term), c.want)
        << c.codeset << " / " << (c.term != nullptr ? c.term : "(no TERM)");
  }
}

// Sets the locale's and the terminal's variables for one test and puts back what was there.
class Environment {
 public:
  Environment() : lc_all_(Get("LC_ALL")), term_(Get("TERM")) {}
  ~Environment() {
    Put("LC_ALL", lc_all_);
    Put("TERM", term_);
    std::setlocale(LC_CTYPE, "C");
  }
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

  void Set(const char* locale, const char* term) {
    Put("LC_ALL", std::string(locale));
    Put("TERM", term != nullptr ? std::optional<std::string>(term) : std::nullopt);
  }

 private:
  static std::optional<std::string> Get(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
  }
  static void Put(const char* name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }

  std::optional<std::string> lc_all_;
  std::optional<std::string> term_;
};

TEST(TerminalKind, IsReadFromTheEnvironmentsLocaleAndTerm) {
  Environment environment;
  environment.Set("C.UTF-8", "linux");
  EXPECT_EQ(ReadTerminalKind(), (TerminalKind{true, true}));
  environment.Set("C", nullptr);
  EXPECT_EQ(ReadTerminalKind(), (TerminalKind{false, false}));
  environment.Set("POSIX", "xterm");
  EXPECT_EQ(ReadTerminalKind(), (TerminalKind{false, false}));
}

}  // namespace
}  // namespace dunexa
