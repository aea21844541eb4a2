#include "player/ProgressLine.h"

namespace {
// A headless run shows its progress once it has taken this long, then updates
// the line at most this often.
constexpr auto kProgressAfter = std::chrono::milliseconds(500);
constexpr auto kProgressEvery = std::chrono::milliseconds(100);

}  // namespace

void ProgressLine::Start(std::chrono::steady_clock::time_point started) { next_ = started + kProgressAfter; }

void ProgressLine::Update(int done, int total) {
  const auto now = std::chrono::steady_clock::now();
  if (now < next_) return;
  err_ << "\rhyplay: frame " << done << "/" << total << " (" << (100LL * done) / total << "%)" << std::flush;
  shown_ = true;
  next_ = now + kProgressEvery;
}

void ProgressLine::Clear() {
  if (shown_) err_ << "\r\033[K" << std::flush;
  shown_ = false;
}
