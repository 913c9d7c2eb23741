// Placeholder until the terminal backend lands.
#include "platform/terminal.h"

#include <unistd.h>

namespace dunexa {
Terminal::Terminal() = default;
Terminal::~Terminal() = default;
void Terminal::Present(const Screen&) {}
int Terminal::ReadKey() { return 13; }
bool Terminal::KeyWaiting() { return false; }
void Terminal::StartTone(int) {}
void Terminal::StopTone() {}
void Terminal::Wait(int) {}
void Terminal::Restore(const Screen&) {}
bool StandardStreamsAreTerminals() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }
}  // namespace dunexa
