// The general ways of the text pair reader: group codes in any form and numbers that are not
// short and plain.
#include "dxf/text_pairs.h"

#include <string_view>

#include "platform/number_conversion.h"

namespace dunexa {

namespace {

// A code is an integer, and of an integer's run at most this many bytes may stand.
constexpr std::size_t CodeLength = TextPairs::IntegerRunLimit;

// The first run of bytes above 32 on the line, when it is there, is no longer than `limit`,
// and is known whole (a line copied in part may go on past the bytes kept).
bool FindNumberRun(const ByteRun& line, std::size_t limit, std::string_view& run) {
  const char* p = line.Text;
  const char* const end = p + line.Length;
  while (p < end && static_cast<unsigned char>(*p) <= 32) ++p;
  const char* const start = p;
  while (p<end&& static_cast<unsigned char>(*p)> 32) ++p;
  if (p == start) return false;  // an empty or blank line where a number is due
  if (p == end && line.Cut) return false;
  if (static_cast<std::size_t>(p - start) > limit) return false;
  run = std::string_view(start, static_cast<std::size_t>(p - start));
  return true;
}

}  // namespace

bool ReadsAsGroupCode(const ByteRun& line, std::int16_t& code) {
  // A line copied in part went on with more than blanks: more than any code holds.
  if (line.Cut) return false;
  std::size_t start = 0;
  std::size_t end = line.Length;
  while (start < end && line.Text[start] == ' ') ++start;
  while (end > start && line.Text[end - 1] == ' ') --end;
  if (start == end || end - start > CodeLength) return false;
  // The common three-character form is taken before this; a code in any other form (left-aligned,
  // with blanks after it, leading zeros or a sign) is judged by the integer grammar.
  std::int32_t value = 0;
  if (!ParseInteger(std::string_view(line.Text + start, end - start), value)) return false;
  code = static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
  return true;
}

TextPairs::CodeLine TextPairs::ReadCodeLine(ByteSource& bytes) {
  CodeLine found;
  ByteRun line;
  ByteRun value;
  if (bytes.TakeTwoLines(line, value)) {
    if ((line.Length == 3 && ReadsAsShortGroupCode(line.Text, found.Code)) ||
        ReadsAsGroupCode(line, found.Code)) {
      found.Read = CodeRead::Code;
      found.ValueTaken = true;
      found.Value = value;
      return found;
    }
    // The reading stops at the stray line: the failure's place is that line, not the next.
    bytes.Rewind(value.Text);
    found.Read = CodeRead::NotACode;
    return found;
  }
  if (bytes.AtEnd()) {
    found.Read = CodeRead::End;
    return found;
  }
  if (!bytes.TakeLine(line)) line = bytes.CopyLine(ByteSource::Leading::Blanks);
  found.Read = ReadsAsGroupCode(line, found.Code) ? CodeRead::Code : CodeRead::NotACode;
  return found;
}

TextPairs::ValueLine TextPairs::ReadValueLine(ByteSource& bytes, bool number) {
  ValueLine found;
  if (bytes.AtEnd()) return found;
  if (!bytes.TakeLine(found.Line)) {
    found.Line = bytes.CopyLine(number ? ByteSource::Leading::Controls : ByteSource::Leading::Kept);
  }
  found.Found = true;
  return found;
}

int TextPairs::TakeRealsInOrder(ByteSource& bytes, const std::int16_t* codes, int count,
                                double* const* targets) {
  // The reals are divided after the last is read, so that no read waits for a division.
  PendingReal taken[MaxRealsInOrder];
  int index = 0;
  for (; index < count && index < MaxRealsInOrder; ++index) {
    ShortPair pair;
    if (!bytes.TakeShortPair(pair)) break;
    if (ShortCodeBytes(pair.Code) != short_code::Text[static_cast<std::size_t>(codes[index])]) {
      bytes.Rewind(pair.Code);
      break;
    }
    if (ParseShortReal(pair.Value, pair.ValueEnd, taken[index])) continue;
    taken[index].Divisor = 1.0;
    if (!ParseLongReal(pair.Value, pair.ValueEnd, taken[index].Mantissa)) {
      bytes.Rewind(pair.Code);
      break;
    }
  }
  for (int i = 0; i < index; ++i) *targets[i] = taken[i].Value();
  return index;
}

ValueRead TextPairs::ParseRealValue(ByteRun line, double& value) {
  std::string_view run;
  if (!FindNumberRun(line, RealRunLimit, run)) return ValueRead::Malformed;
  // A plain number with blanks around it is read in place as well.
  const char* const end = run.data() + run.size();
  if (run.size() != line.Length &&
      (ParseShortReal(run.data(), end, value) || ParseLongReal(run.data(), end, value))) {
    return ValueRead::Value;
  }
  return ParseReal(run, /*allow_exponent=*/true, value) ? ValueRead::Value : ValueRead::Malformed;
}

ValueRead TextPairs::ParseIntegerValue(ByteRun line, std::int32_t& value) {
  std::string_view run;
  if (!FindNumberRun(line, IntegerRunLimit, run) || !ParseInteger(run, value)) {
    return ValueRead::Malformed;
  }
  return ValueRead::Value;
}

}  // namespace dunexa
