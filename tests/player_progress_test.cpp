// The progress line of a headless run on a terminal: a bar, the frames run
// and the time left at the pace so far, rewritten in place.
#include <gtest/gtest.h>

#include <sstream>

#include "player/ProgressLine.h"

namespace {

TEST(PlayerProgressLine, ShowsABarTheFramesAndTheTimeLeft) {
  std::ostringstream err;
  ProgressLine line(err);
  line.Start(std::chrono::steady_clock::now() - std::chrono::seconds(10));
  // 50 of 200 frames in 10 s: a quarter of the 30-character bar, 30 s for the 150 left.
  line.Update(50, 200);
  EXPECT_EQ(err.str(), "\rhyplay: [=======                       ] frame 50/200 25%, 30 s left\033[K");
  err.str("");
  line.Update(60, 200);  // not yet due again: written at most every 100 ms
  EXPECT_EQ(err.str(), "");
  line.Clear();
  EXPECT_EQ(err.str(), "\r\033[K");
}

TEST(PlayerProgressLine, WaitsHalfASecondBeforeShowing) {
  std::ostringstream err;
  ProgressLine line(err);
  line.Start(std::chrono::steady_clock::now());
  line.Update(1, 200);
  line.Clear();  // nothing shown, nothing to clear
  EXPECT_EQ(err.str(), "");
}

}  // namespace
