// Standard input, output and error for a run without a terminal: whether one is a terminal, the
// width of that terminal, whole writes, and the three descriptors kept taken, so that no file
// the run opens can take the place of one of them.
// Not doing: any buffering of its own, reading standard input, any terminal mode.
#pragma once

#include <source_location>
#include <string_view>

namespace dunexa {

// Puts /dev/null on each of standard input, output and error that is closed; gives true when
// standard output was closed (a write to it then fails as one to a closed descriptor would).
bool TakeClosedStandardStreams();

bool IsTerminal(int fd);
// The width of the terminal on `fd` in columns; 80 when it cannot be told.
int TerminalColumns(int fd);

// Writes all of `bytes` to `fd`, going on after a write cut short or interrupted. A failure, a
// reader gone from a pipe included, is a RunError with the error number of a failed write.
void WriteAll(int fd, std::string_view bytes,
              std::source_location where = std::source_location::current());
// The same, for messages: a failure is ignored, as there is nowhere left to tell it.
void WriteMessage(std::string_view bytes) noexcept;

}  // namespace dunexa
