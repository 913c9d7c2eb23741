// Key decoding for the terminal: ESC sequences of the common terminals (CSI "ESC [ ... final",
// SS3 "ESC O final", the Linux console's "ESC [ [ letter", and ESC before a character for the
// Alt key) become 0 and a second code; DEL and Ctrl+H are backspace.
#include "platform/key_decoder.h"

namespace dunexa {

namespace {

constexpr unsigned char DelByte = 127;
constexpr unsigned char CtrlHByte = 8;
// A NUL byte (Ctrl+Space, Ctrl+2) arrives as 0 and 3, as on the PC, so that a 0 always has its
// second code and never swallows the next key.
constexpr int NulSecondCode = 3;

// PC scan codes of the keys without a character.
constexpr int ScanUp = 72, ScanDown = 80, ScanLeft = 75, ScanRight = 77;
constexpr int ScanHome = 71, ScanEnd = 79, ScanCentre = 76, ScanInsert = 82, ScanDelete = 83;
constexpr int ScanPageUp = 73, ScanPageDown = 81, ScanShiftTab = 15;
constexpr int ScanF1 = 59, ScanF6 = 64, ScanF11 = 133, ScanF12 = 134;
// Alt with a letter or a digit: the scan code of that key.
constexpr unsigned char AltLetterCodes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                              49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
constexpr int ScanAlt1 = 120;  // Alt+1 to Alt+9 are 120 to 128, Alt+0 is 129

bool IsParameter(unsigned char b) { return b >= 0x30 && b <= 0x3F; }
bool IsIntermediate(unsigned char b) { return b >= 0x20 && b <= 0x2F; }
bool IsFinal(unsigned char b) { return b >= 0x40 && b <= 0x7E; }

DecodedKey Special(std::size_t length, int second) { return DecodedKey{true, length, 0, second}; }

// Cursor keys and the keys that share their finals in CSI and SS3 form.
int CodeForLetter(unsigned char final) {
  switch (final) {
    case 'A':
      return ScanUp;
    case 'B':
      return ScanDown;
    case 'C':
      return ScanRight;
    case 'D':
      return ScanLeft;
    case 'H':
      return ScanHome;
    case 'F':
      return ScanEnd;
    case 'E':
    case 'G':
      return ScanCentre;
    case 'Z':
      return ScanShiftTab;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return ScanF1 + (final - 'P');
    default:
      return UnknownKeyCode;
  }
}

// The editing and function keys of the "ESC [ number ~" form (and rxvt's ^, @ and $ finals).
int CodeForNumber(int number) {
  switch (number) {
    case 1:
    case 7:
      return ScanHome;
    case 2:
      return ScanInsert;
    case 3:
      return ScanDelete;
    case 4:
    case 8:
      return ScanEnd;
    case 5:
      return ScanPageUp;
    case 6:
      return ScanPageDown;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return ScanF1 + (number - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return ScanF6 + (number - 17);
    case 23:
      return ScanF11;
    case 24:
      return ScanF12;
    default:
      return UnknownKeyCode;
  }
}

int CodeForAlt(unsigned char b) {
  if (b >= 'a' && b <= 'z') return AltLetterCodes[b - 'a'];
  if (b >= 'A' && b <= 'Z') return AltLetterCodes[b - 'A'];
  if (b >= '1' && b <= '9') return ScanAlt1 + (b - '1');
  if (b == '0') return ScanAlt1 + 9;
  return UnknownKeyCode;
}

DecodedKey Incomplete() { return DecodedKey{}; }

// A sequence cut off by the end of the input: one key when nothing more will come.
DecodedKey CutOff(std::size_t size, bool more_may_follow) {
  return more_may_follow ? Incomplete() : Special(size, UnknownKeyCode);
}

// "ESC [" at `start` - 2; `start` is the first byte after the bracket.
DecodedKey DecodeCsi(std::span<const unsigned char> bytes, std::size_t start, bool more) {
  const std::size_t size = bytes.size();
  if (start < size && bytes[start] == '[') {
    // The Linux console's F1 to F5: ESC [ [ A to ESC [ [ E.
    if (start + 1 >= size) return CutOff(size, more);
    unsigned char letter = bytes[start + 1];
    int code = (letter >= 'A' && letter <= 'E') ? ScanF1 + (letter - 'A') : UnknownKeyCode;
    return Special(start + 2, code);
  }
  int number = 0;
  bool number_done = false;
  std::size_t i = start;
  while (i < size && IsParameter(bytes[i])) {
    unsigned char b = bytes[i];
    if (b >= '0' && b <= '9' && !number_done) {
      if (number < 1000) number = number * 10 + (b - '0');
    } else {
      number_done = true;  // the first parameter is the key; the others are modifiers
    }
    ++i;
  }
  // rxvt ends its shifted keys with '$', which is otherwise an intermediate byte.
  while (i < size && IsIntermediate(bytes[i]) && bytes[i] != '$') ++i;
  if (i >= size) return CutOff(size, more);
  unsigned char final = bytes[i];
  if (final == '$' || final == '~' || final == '^' || final == '@') {
    return Special(i + 1, CodeForNumber(number));
  }
  if (IsFinal(final)) return Special(i + 1, CodeForLetter(final));
  // Not a sequence after all: what came before the stray byte is one key, the byte is the next.
  return Special(i, UnknownKeyCode);
}

// "ESC O" at `start` - 2.
DecodedKey DecodeSs3(std::span<const unsigned char> bytes, std::size_t start, bool more) {
  const std::size_t size = bytes.size();
  std::size_t i = start;
  while (i < size && IsParameter(bytes[i])) ++i;  // old xterms put a modifier here
  if (i >= size) return CutOff(size, more);
  if (IsFinal(bytes[i])) return Special(i + 1, CodeForLetter(bytes[i]));
  return Special(i, UnknownKeyCode);
}

}  // namespace

DecodedKey DecodeKey(std::span<const unsigned char> bytes, bool more_may_follow) {
  const std::size_t size = bytes.size();
  if (size == 0) return Incomplete();
  const unsigned char first = bytes[0];
  if (first != EscapeByte) {
    if (first == DelByte || first == CtrlHByte) return DecodedKey{true, 1, BackspaceCode, -1};
    if (first == 0) return Special(1, NulSecondCode);
    return DecodedKey{true, 1, first, -1};
  }
  if (size == 1) {
    return more_may_follow ? Incomplete() : DecodedKey{true, 1, EscapeByte, -1};
  }
  const unsigned char second = bytes[1];
  if (second == '[') return DecodeCsi(bytes, 2, more_may_follow);
  if (second == 'O') return DecodeSs3(bytes, 2, more_may_follow);
  if (second == EscapeByte) {
    // ESC before a whole sequence is Alt with that key; two ESCs alone are two Escape keys.
    if (size == 2) {
      return more_may_follow ? Incomplete() : DecodedKey{true, 1, EscapeByte, -1};
    }
    if (bytes[2] == '[' || bytes[2] == 'O') {
      DecodedKey inner = DecodeKey(bytes.subspan(1), more_may_follow);
      if (!inner.Complete) return inner;
      inner.Length += 1;
      return inner;
    }
    return DecodedKey{true, 1, EscapeByte, -1};
  }
  return Special(2, CodeForAlt(second));
}

}  // namespace dunexa
