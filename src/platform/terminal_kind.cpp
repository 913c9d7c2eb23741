// The terminal's kind from the locale's codeset and TERM.
#include "platform/terminal_kind.h"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

namespace dunexa {

TerminalKind DetermineTerminalKind(const char* codeset, const char* term) {
  TerminalKind kind;
  kind.Utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  kind.LinuxConsole = term != nullptr && std::strcmp(term, "linux") == 0;
  return kind;
}

TerminalKind ReadTerminalKind() {
  std::setlocale(LC_CTYPE, "");
  return DetermineTerminalKind(nl_langinfo(CODESET), std::getenv("TERM"));
}

}  // namespace dunexa
