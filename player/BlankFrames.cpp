/*
 * Maps each frame's camera to a place in kReasons and counts it in counts_, which Summary reads
 * back through the same table, so table and array must keep one order and one length.
 */
#include "player/BlankFrames.h"

#include <iterator>

namespace {

constexpr const char* kReasons[] = {"near and far both 0", "near beyond far", "orthographic zoom 0"};

// The reason's place in kReasons, or -1 when the camera may show something.
int Reason(const HyCamera& camera) {
  const float nearClip = camera.GetNearClip(), farClip = camera.GetFarClip();
  // The first match wins, so near 10, far 5 and an orthographic zoom of 0 count once, as near
  // beyond far.
  if (nearClip == 0.0f && farClip == 0.0f) return 0;
  if (nearClip > farClip) return 1;
  if (camera.GetProjectionMode() == HY_PROJECTION_ORTHOGRAPHIC && camera.GetOrthographicZoom() == 0.0f) return 2;
  return -1;
}

}  // namespace

void BlankFrames::Add(const HyCamera* activeCamera) {
  static_assert(std::size(kReasons) == sizeof counts_ / sizeof counts_[0]);
  if (const int reason = activeCamera ? Reason(*activeCamera) : -1; reason >= 0) ++counts_[reason];
}

std::string BlankFrames::Summary() const {
  int total = 0;
  std::string reasons;
  for (std::size_t i = 0; i < std::size(kReasons); ++i) {
    if (counts_[i] == 0) continue;
    total += counts_[i];
    reasons.append(reasons.empty() ? "" : ", ").append(std::to_string(counts_[i])).append(" ").append(kReasons[i]);
  }
  if (total == 0) return {};
  return "; " + std::to_string(total) + (total == 1 ? " frame" : " frames") + " drew nothing (" + reasons + ")";
}
