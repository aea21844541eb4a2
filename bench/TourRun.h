// The tour loaded into a fresh host drawing into a device of the given size,
// started and played frame by frame as `hyplay run` plays it.
#pragma once

#include <cstddef>

#include "bench/BenchHost.h"
#include "player/render/GlDevice.h"
#include "player/scene/Scene.h"

struct TourRun {
  TourRun(GlDevice& device, int width, int height);
  // One frame; false once the tour has played all its frames.
  bool Frame();

  RigsBenchHost b;  // the tour uses both modules' blocks
  Scene scene;
  std::size_t next = 0;
};
