// The real terminal: puts the in-memory screen on a tty (raw mode, ANSI sequences, only the
// changed cells), reads and decodes keys, rings the bell for tones, and leaves the terminal as
// it found it on every way out.
#pragma once

#include "platform/devices.h"

namespace dunexa {

class Terminal final : public Display, public Keyboard, public Speaker {
 public:
  // Takes over standard input and output, which must be a terminal.
  Terminal();
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  void Present(const Screen& screen) override;
  int ReadKey() override;
  bool KeyWaiting() override;
  void StartTone(int hertz) override;
  void StopTone() override;
  void Wait(int milliseconds) override;

  // Shows the screen a last time (ignoring a failure to do so), puts the shell's cursor below
  // what the program showed and restores the terminal. Safe to call more than once.
  void Restore(const Screen& screen);
};

// True when standard input and standard output are both terminals.
bool StandardStreamsAreTerminals();

}  // namespace dunexa
