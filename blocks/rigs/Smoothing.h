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

// The same lag over one frame of ms milliseconds, towards a goal that moved
// evenly during it, solved exactly (so a goal moving at a steady speed is
// trailed by its speed times tau at any frame time): of the gap at the
// frame's start, closed is closed; of the goal's move over the frame, behind
// is still behind. Rigid, {1, 0}, for a time constant of 0 or less or one
// that leaves no finite share; {0, 1} for a frame of no time.
struct FrameLag {
  float closed, behind;
};
inline FrameLag FrameLagOf(float ms, float tauS) {
  if (!(tauS > 0.0f)) return {1.0f, 0.0f};
  const float x = ms * 0.001f / tauS;  // frames of tau
  const float closed = -std::expm1(-x);
  if (!std::isfinite(closed) || closed >= 1.0f) return {1.0f, 0.0f};
  if (!(closed > 0.0f)) return {0.0f, 1.0f};
  return {closed, closed / x};
}
