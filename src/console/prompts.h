// The keyboard filter, the two fields of the line editor (a 50-character name and a
// 20-character number), the numeric prompt with its default and range check, and the alert tone.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"

namespace dunexa {

// The name field is on row 5 from column 30: it ends in column 79, so the cursor after its last
// character stays on the row.
inline constexpr int NameFieldLength = 50;
inline constexpr int NumberFieldLength = 20;
inline constexpr int AlertHertz = 390;
inline constexpr int AlertMilliseconds = 75;
inline constexpr int BackspaceKey = 8;
inline constexpr int EnterKey = 13;

// A key with no character becomes one blank; capital letters become lower case.
int ReadFilteredKey(Console& console);
void AlertTone(Console& console);
// Gives the 50-character name: the typed characters (codes 33 to 122) followed by blanks;
// never all blanks.
std::string EditName(Console& console);
// Gives the accepted characters (0 to 20), commas stored as points.
std::string EditNumberText(Console& console);
bool InRange(double value, double low, double high);
std::string NumberToText(double value, int width, int decimals);
// The prompt's number grammar: sign, digits, optionally a point and digits; no exponent.
bool TextToNumber(std::string_view text, double& value);
// Writes the prompt and its default marker and insists, with the alert tone, until the entry is
// a number from low to high, or empty while the default is offered.
double PromptReal(Console& console, std::string_view prompt, double default_value, double low,
                  double high, bool offer_default);

}  // namespace dunexa
