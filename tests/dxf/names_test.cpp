// The check for bytes below 32 in a name, its wide form held to its plain one at every length,
// every position of the byte and the bytes around the limit, with what lies around the name
// (readable, as a byte source's padding is) full of such bytes.
#include "dxf/names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace dunexa {
namespace {

TEST(NameBytes, TheWideCheckAgreesWithThePlainOne) {
  constexpr std::size_t Around = 16;
  for (std::size_t length = 0; length <= 70; ++length) {
    for (std::size_t at = 0; at <= length; ++at) {  // at == length: no such byte in the name
      for (int byte : {0, 1, 9, 10, 13, 26, 31, 32, 33, 127, 128, 200, 255}) {
        // A name of 'A's, one byte changed, within bytes that are all below 32.
        std::vector<char> buffer(Around + length + Around, '\x01');
        char* const name = buffer.data() + Around;
        std::memset(name, 'A', length);
        if (at < length) name[at] = static_cast<char>(byte);
        const bool want = HoldsByteBelow32Plain(name, length);
        EXPECT_EQ(want, at < length && byte < 32) << length << " " << at << " " << int{byte};
#if DUNEXA_WIDE
        EXPECT_EQ(HoldsByteBelow32Wide(name, length), want)
            << "length " << length << ", byte " << int{byte} << " at " << at;
#endif
      }
    }
  }
}

}  // namespace
}  // namespace dunexa
