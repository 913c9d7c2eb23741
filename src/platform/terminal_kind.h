// What kind of terminal the program draws on, as the locale and TERM tell it: whether the rule
// line can be written as a UTF-8 character, and whether the bell's pitch can be set.
// Not doing: any terminal database or query of the terminal itself.
#pragma once

namespace dunexa {

struct TerminalKind {
  // The locale's codeset is UTF-8: the rule character is U+2500, else the VT100 line-drawing set.
  bool Utf8 = false;
  // TERM=linux: the Linux console, whose bell takes a pitch and a length.
  bool LinuxConsole = false;
  bool operator==(const TerminalKind&) const = default;
};

// The kind from a codeset name as nl_langinfo(CODESET) gives it and the value of TERM (null when
// TERM is not set).
TerminalKind DetermineTerminalKind(const char* codeset, const char* term);

// Takes the character type of the environment's locale (setlocale(LC_CTYPE, "")) and reads the
// kind from its codeset and TERM.
TerminalKind ReadTerminalKind();

}  // namespace dunexa
