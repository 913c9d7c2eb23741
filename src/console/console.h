// The console: the screen, the display that shows it, the keyboard and the speaker, and the
// text primitives on them (clear, position, clear to line end, write, colours).
// Not doing: windows other than the full screen; the console keeps no state of its own.
#pragma once

#include <string_view>

#include "platform/devices.h"
#include "platform/screen.h"

namespace dunexa {

struct Console {
  Screen& screen;
  Display& display;
  Keyboard& keyboard;
  Speaker& speaker;
};

// Makes the full screen the console window; the cursor goes to column 1, row 1 and the screen
// keeps its contents.
void InitConsole(Console& console);
void ClearScreen(Console& console);
// A position outside the screen leaves the cursor where it is.
void GotoColumnRow(Console& console, int column, int row);
int CurrentColumn(const Console& console);
int CurrentRow(const Console& console);
void ClearToLineEnd(Console& console);
void WriteText(Console& console, std::string_view text);
void WriteChar(Console& console, char ch);
// Backspace, blank, backspace: the character left of the cursor becomes a blank and the cursor
// stands on it.
void EraseCharBefore(Console& console);
void SetTextColour(Console& console, int colour);
void SetBackground(Console& console, int colour);

// Shows the screen on the display now: before a pass and at the end.
void PresentScreen(Console& console);
// One raw key code, the screen shown first.
int ReadKey(Console& console);
bool KeyWaiting(Console& console);

}  // namespace dunexa
