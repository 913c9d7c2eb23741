// The handler of the signals that end the program: the temporary file removed, the terminal
// given back, then the signal's own default action.
#include "platform/fatal_signals.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace dunexa {

namespace {

// The standard signals whose default action ends the process (terminate or dump core), less
// SIGPIPE and SIGXFSZ, which are ignored; the real-time signals are added when installing, as
// their range is known only at run time.
constexpr int StandardFatalSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE, SIGUSR1,
    SIGSEGV,   SIGUSR2, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPOLL
    SIGPOLL,
#elif defined(SIGIO)
    SIGIO,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

// Signals that a fault raises: caught whatever was in place, as the fault cannot be ignored.
bool IsFaultSignal(int signal_number) {
  switch (signal_number) {
    case SIGSEGV:
    case SIGBUS:
    case SIGFPE:
    case SIGILL:
    case SIGTRAP:
    case SIGSYS:
    case SIGABRT:
      return true;
    default:
      return false;
  }
}

constexpr int IgnoredSignals[] = {SIGPIPE, SIGXFSZ};
constexpr int SignalSlots = _NSIG;  // signal numbers 1 to _NSIG - 1

int holders = 0;
struct sigaction previous[SignalSlots];
bool replaced[SignalSlots] = {};

// The noted temporary file, in two slots like the terminal's restore bytes: the one not in use
// is written and then made current, so that a signal always finds a whole path.
char noted_paths[2][PathCapacity];
volatile std::sig_atomic_t noted_slot = 0;  // 1 or 2; 0 when no file is noted

std::atomic<RestoreStep> restore_step{nullptr};
static_assert(std::atomic<RestoreStep>::is_always_lock_free);

void RemoveNotedFile() noexcept {
  const int slot = noted_slot;
  std::atomic_signal_fence(std::memory_order_acquire);
  if (slot == 0) return;
  ::unlink(noted_paths[slot - 1]);
  noted_slot = 0;
}

// Async-signal-safe: unlink, write, tcsetattr, sigaction, raise and sigprocmask only.
extern "C" void OnFatalSignal(int signal_number) {
  const int saved_errno = errno;
  RemoveNotedFile();
  if (RestoreStep step = restore_step.load(std::memory_order_acquire); step != nullptr) step();
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal_number, &fallback, nullptr);
  // Raised while it is blocked for this handler, then let through alone: the program ends of
  // this signal, not of another one that came meanwhile and waits behind the mask.
  std::raise(signal_number);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  errno = saved_errno;
}

bool Replace(int signal_number, const struct sigaction& action) {
  if (signal_number <= 0 || signal_number >= SignalSlots) return false;
  struct sigaction current {};
  if (::sigaction(signal_number, nullptr, &current) != 0) return false;
  const bool has_handler = (current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL;
  if (action.sa_handler == OnFatalSignal && has_handler && !IsFaultSignal(signal_number)) {
    return false;
  }
  if (::sigaction(signal_number, &action, &previous[signal_number]) != 0) return false;
  replaced[signal_number] = true;
  return true;
}

void Install() {
  struct sigaction action {};
  // Nothing else runs while the handler does: a second signal waits until the first has ended
  // the program.
  sigfillset(&action.sa_mask);
  action.sa_flags = 0;
  action.sa_handler = OnFatalSignal;
  for (int signal_number : FatalSignals()) Replace(signal_number, action);
  struct sigaction ignore {};
  sigemptyset(&ignore.sa_mask);
  ignore.sa_handler = SIG_IGN;
  for (int signal_number : IgnoredSignals) Replace(signal_number, ignore);
}

void Remove() {
  for (int signal_number = 1; signal_number < SignalSlots; ++signal_number) {
    if (!replaced[signal_number]) continue;
    ::sigaction(signal_number, &previous[signal_number], nullptr);
    replaced[signal_number] = false;
  }
}

}  // namespace

FatalSignalHandlers::FatalSignalHandlers() {
  if (holders++ == 0) Install();
}

FatalSignalHandlers::~FatalSignalHandlers() {
  if (--holders == 0) Remove();
}

std::vector<int> FatalSignals() {
  std::vector<int> signals(std::begin(StandardFatalSignals), std::end(StandardFatalSignals));
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX && signal_number < SignalSlots;
       ++signal_number) {
    signals.push_back(signal_number);
  }
  return signals;
}

bool FatalSignalHandlersInstalled() noexcept { return holders > 0; }

bool NoteTemporaryFile(const char* path) noexcept {
  const std::size_t length = std::strlen(path);
  if (length >= PathCapacity) return false;
  const int slot = noted_slot == 1 ? 2 : 1;
  std::memcpy(noted_paths[slot - 1], path, length + 1);
  std::atomic_signal_fence(std::memory_order_release);
  noted_slot = slot;
  return true;
}

void ForgetTemporaryFile() noexcept { noted_slot = 0; }

void SetTerminalRestoreStep(RestoreStep step) noexcept {
  restore_step.store(step, std::memory_order_release);
}

SignalBlock::SignalBlock() noexcept {
  sigset_t all;
  sigfillset(&all);
  ::sigprocmask(SIG_BLOCK, &all, &previous_);
}

SignalBlock::~SignalBlock() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace dunexa
