// The small interfaces behind which the console's devices sit: the display that shows the
// in-memory screen, the keyboard, and the speaker with its clock. The terminal backend
// implements all three; the tests have in-memory ones of their own.
#pragma once

#include "platform/screen.h"

namespace dunexa {

class Display {
 public:
  virtual ~Display() = default;
  // Brings the real display up to date with the screen. Called whenever the program is about
  // to wait or to work for a while: before a key is read, before a tone, when a pass begins,
  // and at the end.
  virtual void Present(const Screen& screen) = 0;
};

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // One key code (0 to 255), without echo, waiting for it. A key without a character arrives
  // as 0 followed by a second code, which is then already waiting.
  virtual int ReadKey() = 0;
  // True when a key code can be read at once.
  virtual bool KeyWaiting() = 0;
};

class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void StartTone(int hertz) = 0;
  virtual void StopTone() = 0;
  // The clock: returns after the given number of milliseconds.
  virtual void Wait(int milliseconds) = 0;
};

}  // namespace dunexa
