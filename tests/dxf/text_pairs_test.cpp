// Which lines the text pair reader takes as group codes, and the short form it tries first held
// to the general rule.
#include "dxf/text_pairs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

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

}  // namespace
}  // namespace dunexa
