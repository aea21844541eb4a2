// Exponential smoothing in scene time, shared by the rigs that ease towards a
// goal: the share of the remaining gap closed over a frame.
#pragma once

#include <cmath>

// 1 - exp(-dt / tau) with dt the frame time in milliseconds and tau the time
// constant in seconds: after tau seconds the gap is 1/e of what it was,
// whatever the frame time. A time constant of 0 or less is rigid (the whole
// gap closes at once); so is one that leaves no finite share.
inline float SmoothingShare(float frameTimeMs, float tauS) {
  if (!(tauS > 0.0f)) return 1.0f;
  const float share = 1.0f - std::exp(-(frameTimeMs * 0.001f) / tauS);
  return std::isfinite(share) ? share : 1.0f;
}
