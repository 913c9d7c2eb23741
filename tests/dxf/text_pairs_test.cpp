// Which lines the text pair reader takes as group codes, and the short form it tries first held
// to the general rule; reals of every form read as std::from_chars reads them, at every block
// size.
#include "dxf/text_pairs.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "platform/text_file.h"
#include "support/test_support.h"

namespace dunexa {
namespace {

std::optional<std::int16_t> GroupCode(const std::string& line) {
  std::int16_t code = 0;
  if (!ReadsAsGroupCode(ByteRun{line.data(), line.size(), false}, code)) return std::nullopt;
  return code;
}

TEST(GroupCodeLine, IsAWholeIntegerBetweenBlanks) {
  const struct {
    const char* line;
    std::optional<std::int16_t> code;
  } cases[] = {
      {"  0", 0},
      {"0", 0},
      {"  8", 8},
      {"330", 330},
      {"    10", 10},
      {"  1001", 1001},
      // The whole line counts, however long, and blanks may stand after the code.
      {"     10", 10},
      {"99999999", static_cast<std::int16_t>(99999999 & 0xFFFF)},
      {"3DFACE", std::nullopt},
      {"      8", 8},
      {"  10 ", 10},
      {"8 ", 8},
      {"  8        ", 8},
      {"+0000000000000000000000000000008", 8},
      {"+00000000000000000000000000000008", std::nullopt},  // 33 bytes: more than a number holds
      {"1 0", std::nullopt},
      // The integer grammar: sign, leading zeros, hexadecimal; 16 bits kept.
      {"+008", 8},
      {"-1", -1},
      {"$3E", 62},
      {"0010", 10},
      {"65544", 8},
      {"65598", 62},
      {"$FFFF", -1},
      // Nothing but blanks around the integer: only code 32 counts as a blank.
      {" 8\t", std::nullopt},
      {"\t8", std::nullopt},
      {"8a", std::nullopt},
      {"1.0", std::nullopt},
      {"1e2", std::nullopt},
      {"", std::nullopt},
      {"      ", std::nullopt},
      {"+", std::nullopt},
      {"--1", std::nullopt},
      {"$", std::nullopt},
      {"$G", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(GroupCode(c.line), c.code) << '"' << c.line << '"';
  // A line copied in part went on past what was kept with more than blanks.
  std::int16_t code = 0;
  EXPECT_FALSE(ReadsAsGroupCode(ByteRun{"  8", 3, true}, code));
}

// Every three-byte line over digits, blanks and the bytes around them: the short form never
// takes a line the general rule refuses or reads it otherwise, and of blanks and digits it takes
// exactly what the general rule takes, but for codes written with leading zeros, which it leaves
// to the general way, and codes with blanks after them.
TEST(GroupCodeLine, TheShortFormAgreesWithTheGeneralRule) {
  static constexpr char alphabet[] = " 0159+-$A\t./:";
  for (char a : std::string(alphabet)) {
    for (char b : std::string(alphabet)) {
      for (char c : std::string(alphabet)) {
        const std::string line{a, b, c};
        std::int16_t code = 0;
        const bool short_form = ReadsAsShortGroupCode(line.data(), code);
        const std::optional<std::int16_t> general = GroupCode(line);
        if (short_form) {
          EXPECT_EQ(general, code) << '"' << line << '"';
        }
        const std::size_t digits = line.find_first_not_of(' ');
        const bool leading_zero = digits != std::string::npos && digits < 2 && line[digits] == '0';
        const bool right_aligned = line.back() != ' ';
        if (line.find_first_not_of(" 0123456789") == std::string::npos && !leading_zero &&
            right_aligned) {
          EXPECT_EQ(short_form, general.has_value()) << '"' << line << '"';
        }
      }
    }
  }
  // Only the three bytes count: what follows them is the line end, which the caller has found.
  std::int16_t code = 0;
  EXPECT_TRUE(ReadsAsShortGroupCode("  10", code));
  EXPECT_EQ(code, 1);
  EXPECT_FALSE(ReadsAsShortGroupCode(" 8\r", code));
}

// Each value line holds one real in a form of its own: short, at full precision, or one only the
// general way takes (an exponent, blanks around it, more digits than any fast way holds). Each
// is read where it lies in the block or copied across blocks, and must be the double
// std::from_chars gives for its digits, bit for bit.
TEST(TextPairReals, EveryFormIsTheDoubleOfItsDigitsAtEveryBlockSize) {
  const struct {
    const char* line;
    const char* digits;
  } values[] = {
      {"512345.1234", "512345.1234"},
      {"-250.0000", "-250.0000"},
      {"512345.12339999998", "512345.12339999998"},
      {"4123456.5677999998", "4123456.5677999998"},
      {"-251.12345678901234", "-251.12345678901234"},
      {"4123456.567800000", "4123456.567800000"},
      {"0.00012345678901234567", "0.00012345678901234567"},
      {"1.5E+3", "1.5E+3"},
      {"2.5e-7", "2.5e-7"},
      {"  4123456.5677999998  rest of the line", "4123456.5677999998"},
      {"\t-7.25", "-7.25"},
      {"12345678901234567890123.5", "12345678901234567890123.5"},
      {"0.1000000000000000055511151231257827", "0.1000000000000000055511151231257827"},
      {"9007199254740993", "9007199254740993"},
  };
  for (const char* end : {"\r\n", "\n"}) {
    std::string text;
    for (const auto& v : values) text += std::string(" 10") + end + v.line + end;
    text += std::string("  0") + end + "EOF" + end;
    test::ScratchDir dir;
    test::WriteFile("reals.dxf", text);
    for (std::size_t block : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7},
                              std::size_t{29}, ByteSource::DefaultBlockSize}) {
      SCOPED_TRACE(testing::Message() << "block " << block << (end[0] == '\r' ? ", CR LF" : ", LF"));
      TextFile file;
      file.OpenRead("reals.dxf");
      ByteSource bytes(block);
      bytes.Start(file);
      bytes.EndAtCtrlZ();
      TextPairs pairs(bytes);
      for (const auto& v : values) {
        std::int16_t code = 0;
        ASSERT_EQ(pairs.ReadCode(code), CodeRead::Code);
        ASSERT_EQ(code, 10);
        double value = 0;
        ASSERT_EQ(pairs.ReadReal(value), ValueRead::Value) << v.line;
        double wanted = 0;
        std::from_chars(v.digits, v.digits + std::strlen(v.digits), wanted);
        EXPECT_EQ(std::memcmp(&value, &wanted, sizeof value), 0)
            << v.line << ": " << value << " wanted " << wanted;
      }
    }
  }
}

}  // namespace
}  // namespace dunexa
