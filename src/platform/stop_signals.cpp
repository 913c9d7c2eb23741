// The stop signals: handlers that only set flags, and the signal raised again at the end.
#include "platform/stop_signals.h"

#include <csignal>

#include "platform/program_end.h"

namespace dunexa {

namespace {

volatile std::sig_atomic_t stop_signal = 0;

extern "C" void OnStopSignal(int signal_number) {
  stop_signal = signal_number;
  RequestBreak();
}

}  // namespace

void InstallStopSignals() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a read that waits sees EINTR and the break flag at once.
  action.sa_flags = 0;
  action.sa_handler = OnStopSignal;
  for (int signal_number : {SIGINT, SIGTERM}) {
    struct sigaction current {};
    sigaction(signal_number, nullptr, &current);
    if (current.sa_handler == SIG_IGN) continue;
    sigaction(signal_number, &action, nullptr);
  }
  std::signal(SIGPIPE, SIG_IGN);
}

int StopSignal() { return stop_signal; }

void EndByStopSignal() {
  const int signal_number = stop_signal;
  if (signal_number == 0) return;
  std::signal(signal_number, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  std::raise(signal_number);
}

}  // namespace dunexa
