// In-memory devices for the tests: a display that shows nothing, a keyboard
// that replays a script, and a speaker that records its tones against a fake clock.
// Not doing: any real waiting; a script that runs dry is an error, never a hang.
#pragma once

#include <deque>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "platform/devices.h"

namespace dunexa {

class NullDisplay final : public Display {
 public:
  void Present(const Screen&) override { ++Presents; }
  int Presents = 0;
};

// Thrown when the program asks for a key that the script does not hold.
struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("the key script ran out") {}
};

class ScriptedKeyboard final : public Keyboard {
 public:
  ScriptedKeyboard() = default;
  explicit ScriptedKeyboard(std::string_view keys) { Type(keys); }
  // Queues the bytes of the text as key codes.
  void Type(std::string_view keys);
  // Queues one key code, 0 to 255.
  void Press(int code) { keys_.push_back(code); }
  // Queues a key without a character: 0 and its second code.
  void PressSpecial(int second) {
    keys_.push_back(0);
    keys_.push_back(second);
  }
  int ReadKey() override;
  bool KeyWaiting() override { return !keys_.empty(); }
  std::size_t Left() const { return keys_.size(); }

 private:
  std::deque<int> keys_;
};

class RecordingSpeaker final : public Speaker {
 public:
  struct Tone {
    int Hertz;
    int Milliseconds;
    bool operator==(const Tone&) const = default;
  };
  void StartTone(int hertz) override;
  void StopTone() override;
  void Wait(int milliseconds) override;

  std::vector<Tone> Tones;  // each tone with the time it sounded
  long Elapsed = 0;         // the fake clock, in ms
  long Silence = 0;         // ms waited with no tone sounding

 private:
  int sounding_ = 0;
  long started_ = 0;
};

}  // namespace dunexa
