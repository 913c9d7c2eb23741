// Console primitives on the in-memory screen; the display is brought up to date before waits.
#include "console/console.h"

namespace dunexa {

void InitConsole(Console& console) {
  // The window is always the whole screen; making it so homes the cursor.
  console.screen.MoveTo(1, 1);
}

void ClearScreen(Console& console) { console.screen.Clear(); }

void GotoColumnRow(Console& console, int column, int row) { console.screen.MoveTo(column, row); }

int CurrentColumn(const Console& console) { return console.screen.Column(); }

int CurrentRow(const Console& console) { return console.screen.Row(); }

void ClearToLineEnd(Console& console) { console.screen.ClearToLineEnd(); }

void WriteText(Console& console, std::string_view text) { console.screen.Write(text); }

void WriteChar(Console& console, char ch) { console.screen.Put(static_cast<unsigned char>(ch)); }

void EraseCharBefore(Console& console) {
  console.screen.Put(8);
  console.screen.Put(' ');
  console.screen.Put(8);
}

void SetTextColour(Console& console, int colour) { console.screen.SetTextColour(colour); }

void SetBackground(Console& console, int colour) { console.screen.SetBackground(colour); }

void PresentScreen(Console& console) { console.display.Present(console.screen); }

int ReadKey(Console& console) {
  console.display.Present(console.screen);
  return console.keyboard.ReadKey();
}

bool KeyWaiting(Console& console) { return console.keyboard.KeyWaiting(); }

}  // namespace dunexa
