// In-memory devices: replayed keys and recorded tones.
#include "support/memory_devices.h"

namespace dunexa {

// Replays queued key codes in order and logs finished tones, timed by a counter that Wait
// advances.
void ScriptedKeyboard::Type(std::string_view keys) {
  for (char c : keys) keys_.push_back(static_cast<unsigned char>(c));
}

int ScriptedKeyboard::ReadKey() {
  if (keys_.empty()) throw ScriptExhausted();
  int code = keys_.front();
  keys_.pop_front();
  return code;
}

void RecordingSpeaker::StartTone(int hertz) {
  // A tone still sounding is closed first; otherwise its record would be lost when sounding_ is
  // overwritten below.
  if (sounding_ != 0) StopTone();
  sounding_ = hertz;
  started_ = Elapsed;
}

void RecordingSpeaker::StopTone() {
  if (sounding_ == 0) return;
  Tones.push_back(Tone{sounding_, static_cast<int>(Elapsed - started_)});
  sounding_ = 0;
}

void RecordingSpeaker::Wait(int milliseconds) {
  if (sounding_ == 0) Silence += milliseconds;
  Elapsed += milliseconds;
}

}  // namespace dunexa
