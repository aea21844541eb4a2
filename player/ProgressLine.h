// The line a headless run on a terminal shows its progress on.
#pragma once

#include <chrono>
#include <ostream>

// The "hyplay: [=====     ] frame 12/200 6%, 3 s left" line a headless run
// rewrites in place on a terminal. Clear() removes it, so any other line
// written to the stream starts clean.
class ProgressLine {
 public:
  explicit ProgressLine(std::ostream& err) : err_(err) {}

  void Start(std::chrono::steady_clock::time_point started);
  // Shows that `done` of `total` frames have run, when the line is due.
  void Update(int done, int total);
  void Clear();

 private:
  std::ostream& err_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point started_, next_;
};
