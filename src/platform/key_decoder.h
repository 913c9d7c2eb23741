// Turns the bytes a terminal sends for one key press into the console's key codes: an ordinary
// byte is one code; a cursor, function or editing key (a sequence that starts with ESC) is the
// code 0 followed by a second code, a PC scan code where one is known.
// Not doing: any reading or waiting; the terminal gathers the bytes and decides when no more
// will come.
#pragma once

#include <cstddef>
#include <span>

namespace dunexa {

inline constexpr unsigned char EscapeByte = 27;
inline constexpr int BackspaceCode = 8;
// The second code of a key sequence that has no PC scan code of its own.
inline constexpr int UnknownKeyCode = 255;

struct DecodedKey {
  // False when the bytes end inside an escape sequence that may still go on.
  bool Complete = false;
  // The bytes that the key takes from the start of the input.
  std::size_t Length = 0;
  int Code = 0;
  // The second code of a key without a character; -1 for an ordinary key.
  int Second = -1;
};

// Decodes the first key of `bytes`, which must not be empty. While `more_may_follow` is true,
// bytes that end inside an escape sequence give an incomplete result; when it is false, they
// are taken as they stand: a lone ESC is the ordinary key 27, a cut-off sequence one key.
DecodedKey DecodeKey(std::span<const unsigned char> bytes, bool more_may_follow);

}  // namespace dunexa
