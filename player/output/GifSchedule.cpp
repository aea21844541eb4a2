#include "player/output/GifSchedule.h"

#include <algorithm>
#include <cmath>

namespace {

// Keeps frame n * (1 / k) from rounding down just below a whole count.
constexpr double kSlack = 1e-9;
// Past any frame a run reaches (and where steps of 1 are still exact).
constexpr double kFarFrame = 0x1p40;

}  // namespace

GifSchedule GifSchedule::Every(int every, float frameMs) { return {std::max(every, 1), 0.0, frameMs}; }

GifSchedule GifSchedule::PerSecond(double fps, float frameMs) {
  const double perFrame = static_cast<double>(frameMs) * fps / 1000.0;
  // No time passes (a frame time of 0): the first frame alone.
  return {0, perFrame > 0.0 ? std::min(perFrame, 1.0) : 0.0, frameMs};
}

GifSchedule& GifSchedule::ShownFor(std::optional<float> delayMs) {
  delay_ms_ = delayMs;
  return *this;
}

double GifSchedule::Count(double frame) const { return std::floor(frame * per_frame_ + kSlack); }

bool GifSchedule::Due(int frame) const {
  if (every_) return frame % every_ == 0;
  return frame == 0 || Count(frame) > Count(frame - 1.0);
}

double GifSchedule::Next(int frame) const {
  if (every_) return static_cast<double>(frame) + every_;
  if (per_frame_ <= 0.0) return frame + 1.0;  // no time passes: shown for no time
  // The first frame whose count passes this one's, found from the count and checked.
  const double count = Count(frame);
  double next = std::max(frame + 1.0, std::ceil((count + 1.0 - kSlack) / per_frame_));
  if (next > kFarFrame) return next;
  while (Count(next) <= count) ++next;
  while (next - 1.0 > frame && Count(next - 1.0) > count) --next;
  return next;
}

double GifSchedule::DelayMs(int frame) const {
  if (delay_ms_) return *delay_ms_;
  return (Next(frame) - frame) * static_cast<double>(frame_ms_);
}
