// The keyboard filter, the line editor and its two fields, the numeric prompt and the alert tone.
#include "console/prompts.h"

#include "platform/number_conversion.h"

namespace dunexa {

namespace {

bool IsNameChar(int key) { return key >= 33 && key <= 122; }

bool IsRealChar(int key) {
  return key == '+' || key == ',' || key == '-' || key == '.' || (key >= '0' && key <= '9');
}

char AsTyped(int key) { return static_cast<char>(key); }

char CommaAsPoint(int key) { return key == ',' ? '.' : static_cast<char>(key); }

// What a field takes: which keys, how many, and what an accepted key is stored as.
struct FieldRules {
  int MaxLength;
  bool (*Accepts)(int key);
  char (*StoredAs)(int key);
};

constexpr FieldRules NameField{NameFieldLength, &IsNameChar, &AsTyped};
constexpr FieldRules NumberField{NumberFieldLength, &IsRealChar, &CommaAsPoint};

// The line editor: from the cursor, an accepted key is echoed as typed and stored, backspace
// erases the last character (never one left of the field), any other key is ignored. Enter
// ends the field, empty or not, and gives what is stored.
std::string EditLine(Console& console, const FieldRules& rules) {
  std::string text;
  text.reserve(static_cast<std::size_t>(rules.MaxLength));
  for (;;) {
    const int key = ReadFilteredKey(console);
    if (key == EnterKey) return text;
    if (key == BackspaceKey) {
      if (!text.empty()) {
        text.pop_back();
        EraseCharBefore(console);
      }
    } else if (rules.Accepts(key) && static_cast<int>(text.size()) < rules.MaxLength) {
      WriteChar(console, static_cast<char>(key));
      text.push_back(rules.StoredAs(key));
    }
  }
}

std::string DefaultMarker(double default_value, bool offered) {
  if (!offered) return " > ";
  return " <" + NumberToText(default_value, 12, 4) + "> ";
}

}  // namespace

int ReadFilteredKey(Console& console) {
  int key = ReadKey(console);
  if (key == 0 && KeyWaiting(console)) {
    // A key without a character: its second code is dropped and the key counts as a blank.
    console.keyboard.ReadKey();
    return ' ';
  }
  if (key >= 'A' && key <= 'Z') return key + 32;
  return key;
}

void AlertTone(Console& console) {
  PresentScreen(console);
  for (int i = 0; i < 3; ++i) {
    console.speaker.StartTone(AlertHertz);
    console.speaker.Wait(AlertMilliseconds);
    console.speaker.StopTone();
  }
}

std::string EditName(Console& console) {
  for (;;) {
    // Enter on an empty field is no answer; the cursor is still at the field's start.
    std::string name = EditLine(console, NameField);
    if (!name.empty()) {
      name.resize(NameFieldLength, ' ');
      return name;
    }
  }
}

std::string EditNumberText(Console& console) { return EditLine(console, NumberField); }

bool InRange(double value, double low, double high) { return low <= value && value <= high; }

std::string NumberToText(double value, int width, int decimals) {
  return FormatFixed(value, width, decimals);
}

bool TextToNumber(std::string_view text, double& value) {
  return ParseReal(text, /*allow_exponent=*/false, value);
}

double PromptReal(Console& console, std::string_view prompt, double default_value, double low,
                  double high, bool offer_default) {
  double value = default_value;
  WriteText(console, prompt);
  const int marker_column = CurrentColumn(console);
  const int marker_row = CurrentRow(console);
  const bool offered = offer_default && InRange(default_value, low, high);
  const std::string marker = DefaultMarker(default_value, offered);
  WriteText(console, marker);
  std::string entry = EditNumberText(console);
  for (;;) {
    if (entry.empty() && offered) return value;
    double number = 0.0;
    if (!entry.empty() && TextToNumber(entry, number) && InRange(number, low, high)) return number;
    AlertTone(console);
    GotoColumnRow(console, marker_column, marker_row);
    WriteText(console, marker);
    ClearToLineEnd(console);
    entry = EditNumberText(console);
  }
}

}  // namespace dunexa
