// The way out on a signal that ends the program: every signal whose default action ends the
// process is caught; the handler removes the temporary file being written, gives the terminal
// back when a terminal has put its step in place, and ends the program of the same signal by its
// default action, so that the caller sees the signal's usual status. SIGPIPE and SIGXFSZ are
// ignored instead: a write to a closed pipe or past the file-size limit then fails with its
// error (EPIPE, EFBIG) and goes the way of every failed write.
// Not doing: SIGKILL and SIGSTOP (no program can catch them), the signals that stop the process
// or are ignored by default, the break key while a terminal is active (the terminal's own SIGINT
// handler), or anything that is not async-signal-safe inside the handler.
#pragma once

#include <csignal>
#include <cstddef>
#include <vector>

namespace dunexa {

// The handlers, in place while at least one of these lives: the dialogue and a run without a
// terminal each hold one for the whole run, and a Terminal holds one of its own. The actions in
// place before the first one are put back when the last one goes. A signal that was ignored
// when the first one was made stays ignored (a hang-up under nohup, an interrupt in the
// background), and so does a handler that another part of the process put there first for a
// signal that does not come from a fault; the fault signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGTRAP, SIGSYS, SIGABRT) are always caught.
class FatalSignalHandlers {
 public:
  FatalSignalHandlers();
  ~FatalSignalHandlers();
  FatalSignalHandlers(const FatalSignalHandlers&) = delete;
  FatalSignalHandlers& operator=(const FatalSignalHandlers&) = delete;
};

// The signals the handler catches: the standard ones whose default action ends the process,
// SIGPIPE and SIGXFSZ left out, then every real-time signal.
std::vector<int> FatalSignals();
// True while the handlers are in place.
bool FatalSignalHandlersInstalled() noexcept;

// The temporary file a fatal signal removes: noted once it exists, forgotten once it has been
// renamed or removed. Call both with every signal blocked (SignalBlock), so that no signal
// finds the file made but not yet noted, or renamed but still noted. A path longer than
// PathCapacity - 1 bytes is not noted and gives false.
inline constexpr std::size_t PathCapacity = 4096;
bool NoteTemporaryFile(const char* path) noexcept;
void ForgetTemporaryFile() noexcept;

// The terminal's step of the way out: writes the prepared restore bytes and puts the terminal
// settings back. Must be async-signal-safe. Null when no terminal is taken over.
using RestoreStep = void (*)() noexcept;
void SetTerminalRestoreStep(RestoreStep step) noexcept;

// Every signal that can be blocked is blocked for the life of the object.
class SignalBlock {
 public:
  SignalBlock() noexcept;
  ~SignalBlock();
  SignalBlock(const SignalBlock&) = delete;
  SignalBlock& operator=(const SignalBlock&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace dunexa
