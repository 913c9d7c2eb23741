// The progress line against a clock the test moves: nothing for a short pass, then at most ten
// draws a second, each from the start of the line, the line kept shorter than the terminal and
// erased at the end of a pass only when it was shown.
#include "driver/progress_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/run_state.h"

namespace dunexa {
namespace {

struct Watched {
  double now = 100.0;
  int columns = 80;
  std::vector<std::string> writes;
  ProgressLine line{[this] { return now; }, [this](std::string_view text) { writes.emplace_back(text); },
                    [this] { return columns; }};
  RunState run;
};

constexpr std::string_view Erase = "\r\x1b[K";

TEST(ProgressLine, APassShorterThanHalfASecondShowsNothing) {
  Watched w;
  w.line.ForFile("site.dxf");
  w.line.PassBegins(w.run, 1);
  for (int i = 1; i <= 40; ++i) {
    w.now += 0.01;
    w.line.BlockRead(i * 1000, 40000);
  }
  w.line.PassEnds(w.run);
  EXPECT_TRUE(w.writes.empty());
}

TEST(ProgressLine, DrawnAtMostTenTimesASecondAndErasedAtTheEnd) {
  Watched w;
  w.line.ForFile("site.dxf");
  w.line.PassBegins(w.run, 2);
  // A block every 10 ms for two seconds: 1.5 s past the threshold.
  for (int i = 1; i <= 200; ++i) {
    w.now += 0.01;
    w.line.BlockRead(static_cast<std::uint64_t>(i) * 1'000'000, 200'000'000);
  }
  ASSERT_GE(w.writes.size(), 14u);
  EXPECT_LE(w.writes.size(), 16u);
  // The first draw at half a second: a quarter of the bytes at 100 MB/s.
  EXPECT_EQ(w.writes.front(), std::string(Erase) + "site.dxf:  25% read, 100 MB/s, pass 2");
  EXPECT_EQ(w.writes.back(), std::string(Erase) + "site.dxf: 100% read, 100 MB/s, pass 2");
  w.line.PassEnds(w.run);
  EXPECT_EQ(w.writes.back(), Erase);
  // Erased once only.
  const std::size_t count = w.writes.size();
  w.line.Erase();
  EXPECT_EQ(w.writes.size(), count);
}

TEST(ProgressLine, ALongNameLosesItsStartAndControlBytesShowAsQuestionMarks) {
  Watched w;
  w.columns = 40;
  w.line.ForFile("/a/very/long/folder/name/for/the/terrain\x1b[2J.dxf");
  w.line.PassBegins(w.run, 1);
  w.now += 1.0;
  w.line.BlockRead(50, 100);
  ASSERT_EQ(w.writes.size(), 1u);
  const std::string drawn = w.writes[0].substr(Erase.size());
  EXPECT_EQ(drawn.size(), 39u);
  EXPECT_EQ(drawn, "...e/terrain?[2J.dxf:  50% read, 0 MB/s");
}

}  // namespace
}  // namespace dunexa
