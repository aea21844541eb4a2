// Frames whose active camera holds values that show nothing: near and far
// both 0, near beyond far, an orthographic zoom of 0. The blocks may set such
// values, so they are allowed; the run's summary says how many frames had
// them and why.
#pragma once

#include <string>

#include "hy2/Hy2.h"

class BlankFrames {
 public:
  // Counts the frame when its active camera (null: none) shows nothing.
  void Add(const HyCamera* activeCamera);
  // "; 3 frames drew nothing (2 near and far both 0, 1 orthographic zoom 0)",
  // or empty when every frame could draw.
  std::string Summary() const;

 private:
  int counts_[3] = {};  // frames by reason, in the order of the reasons' table
};
