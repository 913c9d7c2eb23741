// Decoding of terminal key bytes: ordinary bytes, the escape sequences of the common terminals,
// cut-off sequences and the lone Escape key.
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dunexa {
namespace {

std::span<const unsigned char> Bytes(const std::string& text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

struct KeyCase {
  std::string bytes;
  std::size_t length;
  int code;
  int second;
};

TEST(KeyDecoder, DecodesOrdinaryBytesAndKeySequences) {
  const std::vector<KeyCase> cases = {
      {"a", 1, 'a', -1},
      {"A", 1, 'A', -1},
      {"\r", 1, 13, -1},
      {"\x7f", 1, 8, -1},     // DEL is backspace
      {"\x08", 1, 8, -1},     // so is Ctrl+H
      {"\xc4", 1, 0xC4, -1},  // bytes above 127 are ordinary keys
      {std::string(1, '\0'), 1, 0, 3},
      {"\x1b[A", 3, 0, 72},
      {"\x1b[B", 3, 0, 80},
      {"\x1b[C", 3, 0, 77},
      {"\x1b[D", 3, 0, 75},
      {"\x1b[H", 3, 0, 71},
      {"\x1b[F", 3, 0, 79},
      {"\x1bOA", 3, 0, 72},  // application cursor mode
      {"\x1bOH", 3, 0, 71},
      {"\x1bOP", 3, 0, 59},  // F1 to F4 in SS3 form
      {"\x1bOS", 3, 0, 62},
      {"\x1b[1;5A", 6, 0, 72},  // Ctrl+Up: the modifier does not change the key
      {"\x1b[1;2P", 6, 0, 59},
      {"\x1bO2Q", 4, 0, 60},
      {"\x1b[1~", 4, 0, 71},
      {"\x1b[2~", 4, 0, 82},
      {"\x1b[3~", 4, 0, 83},
      {"\x1b[4~", 4, 0, 79},
      {"\x1b[5~", 4, 0, 73},
      {"\x1b[6~", 4, 0, 81},
      {"\x1b[7~", 4, 0, 71},  // rxvt Home and End
      {"\x1b[8~", 4, 0, 79},
      {"\x1b[11~", 5, 0, 59},
      {"\x1b[15~", 5, 0, 63},
      {"\x1b[17~", 5, 0, 64},
      {"\x1b[21~", 5, 0, 68},
      {"\x1b[23~", 5, 0, 133},
      {"\x1b[24~", 5, 0, 134},
      {"\x1b[3;5~", 6, 0, 83},
      {"\x1b[2$", 4, 0, 82},  // rxvt shifted Insert
      {"\x1b[5^", 4, 0, 73},
      {"\x1b[[A", 4, 0, 59},  // the Linux console's F1 to F5
      {"\x1b[[E", 4, 0, 63},
      {"\x1b[Z", 3, 0, 15},
      {"\x1b[29~", 5, 0, UnknownKeyCode},
      {"\x1b[X", 3, 0, UnknownKeyCode},
      {"\x1bx", 2, 0, 45},  // Alt+x
      {"\x1b"
       "1",
       2, 0, 120},
      {"\x1b.", 2, 0, UnknownKeyCode},
      {"\x1b\x1b[A", 4, 0, 72},  // Alt+Up
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    DecodedKey key = DecodeKey(Bytes(c.bytes), true);
    EXPECT_TRUE(key.Complete);
    EXPECT_EQ(key.Length, c.length);
    EXPECT_EQ(key.Code, c.code);
    EXPECT_EQ(key.Second, c.second);
  }
}

TEST(KeyDecoder, TakesOnlyTheFirstKeyOfTheInput) {
  DecodedKey key = DecodeKey(Bytes("\x1b[Aab"), true);
  EXPECT_EQ(key.Length, 3u);
  key = DecodeKey(Bytes("ab"), true);
  EXPECT_EQ(key.Length, 1u);
  EXPECT_EQ(key.Code, 'a');
  // A byte that cannot belong to a sequence ends it; the byte is the next key.
  key = DecodeKey(Bytes("\x1b[1\r"), true);
  EXPECT_TRUE(key.Complete);
  EXPECT_EQ(key.Length, 3u);
  EXPECT_EQ(key.Code, 0);
  EXPECT_NE(key.Second, 0);
}

TEST(KeyDecoder, WaitsForTheRestOfACutOffSequence) {
  for (const std::string bytes :
       {"\x1b", "\x1b[", "\x1b[1", "\x1b[1;5", "\x1bO", "\x1b[[", "\x1b\x1b", "\x1b\x1b["}) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    EXPECT_FALSE(DecodeKey(Bytes(bytes), true).Complete);
  }
}

TEST(KeyDecoder, TakesACutOffSequenceAsItStandsWhenNothingMoreComes) {
  DecodedKey key = DecodeKey(Bytes("\x1b"), false);
  EXPECT_TRUE(key.Complete);
  EXPECT_EQ(key.Length, 1u);
  EXPECT_EQ(key.Code, 27);
  EXPECT_EQ(key.Second, -1);

  // Two Escape presses are two keys.
  key = DecodeKey(Bytes("\x1b\x1b"), false);
  EXPECT_EQ(key.Length, 1u);
  EXPECT_EQ(key.Code, 27);

  for (const std::string bytes : {"\x1b[", "\x1b[1;5", "\x1bO", "\x1b[["}) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    key = DecodeKey(Bytes(bytes), false);
    EXPECT_TRUE(key.Complete);
    EXPECT_EQ(key.Length, bytes.size());
    EXPECT_EQ(key.Code, 0);
    EXPECT_NE(key.Second, 0);
  }
}

}  // namespace
}  // namespace dunexa
