// The correction on the screen: the tone comes before the warning, and rows 20 and 21 widen for
// values that need more room, an entry running on from row 21 into row 22.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "driver/program_driver.h"
#include "driver/run_state.h"
#include "support/memory_devices.h"
#include "platform/screen.h"
#include "tallies/tallies.h"

namespace dunexa {
namespace {

// A speaker that notes what row 20 held when each tone began.
class WatchingSpeaker final : public Speaker {
 public:
  explicit WatchingSpeaker(const Screen& screen) : screen_(screen) {}
  void StartTone(int) override { RowAtTone.push_back(screen_.RowText(20)); }
  void StopTone() override {}
  void Wait(int) override {}
  std::vector<std::string> RowAtTone;

 private:
  const Screen& screen_;
};

struct Correction {
  Screen screen;
  NullDisplay display;
  ScriptedKeyboard keys;
  WatchingSpeaker speaker{screen};
  Console console{screen, display, keys, speaker};
  RunState run;
  Tallies tallies;
};

std::string Row(const Screen& screen, int row) {
  std::string text = screen.RowText(row);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(Correction, TheToneSoundsBeforeTheWarningIsWritten) {
  Correction c;
  c.run.Datum = 0.0;
  c.run.LowestZ = -3.2;
  c.keys.Type("\r");
  CorrectDatum(c.console, c.run, c.tallies);
  ASSERT_EQ(c.speaker.RowAtTone.size(), 3u);
  for (const std::string& row : c.speaker.RowAtTone) EXPECT_EQ(row, std::string(80, ' '));
  EXPECT_EQ(Row(c.screen, 20), "ATENTION! Minimum Z read from file is :         -3.2000");
  EXPECT_EQ(c.run.Datum, -4.0);
}

TEST(Correction, RowsTwentyAndTwentyOneWidenForLongValuesAndEntries) {
  Correction c;
  c.run.Datum = 0.0;
  // Sixteen characters hold -99999999999.0000 no more: the warning and the marker widen.
  c.run.LowestZ = -123456789012.5;
  // An entry of twenty characters runs past column 80 of row 21 into row 22.
  c.keys.Type("-1234567890123.45678\r");
  CorrectDatum(c.console, c.run, c.tallies);
  EXPECT_EQ(Row(c.screen, 20), "ATENTION! Minimum Z read from file is :-123456789012.5000");
  const std::string marker = "Input the NEW minimum Z to compute volume <-123456789013.0000> ";
  const std::string entry = "-1234567890123.45678";
  const std::string row21 = c.screen.RowText(21);
  EXPECT_EQ(row21, marker + entry.substr(0, 80 - marker.size()));
  EXPECT_EQ(Row(c.screen, 22), entry.substr(80 - marker.size()));
  EXPECT_EQ(c.run.Datum, -1234567890123.45678);
}

}  // namespace
}  // namespace dunexa
