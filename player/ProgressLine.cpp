#include "player/ProgressLine.h"

#include <cmath>
#include <string>

namespace {
// A headless run shows its progress once it has taken this long, then updates
// the line at most this often.
constexpr auto kProgressAfter = std::chrono::milliseconds(500);
constexpr auto kProgressEvery = std::chrono::milliseconds(100);
// The bar's width in characters, narrow enough for an 80-column terminal with the rest of the line.
constexpr int kBarWidth = 30;

}  // namespace

void ProgressLine::Start(std::chrono::steady_clock::time_point started) {
  started_ = started;
  next_ = started + kProgressAfter;
}

void ProgressLine::Update(int done, int total) {
  const auto now = std::chrono::steady_clock::now();
  if (now < next_ || total <= 0) return;
  const double part = static_cast<double>(done) / total;
  const int filled = static_cast<int>(part * kBarWidth);
  // The time left at the pace so far.
  const double elapsed = std::chrono::duration<double>(now - started_).count();
  const double left = done > 0 ? elapsed * (total - done) / done : 0.0;
  err_ << "\rhyplay: [" << std::string(static_cast<std::size_t>(filled), '=')
       << std::string(static_cast<std::size_t>(kBarWidth - filled), ' ') << "] frame " << done << "/" << total << " "
       << (100LL * done) / total << "%";
  if (done > 0 && done < total) err_ << ", " << std::llround(left) << " s left";
  err_ << "\033[K" << std::flush;
  shown_ = true;
  next_ = now + kProgressEvery;
}

void ProgressLine::Clear() {
  if (shown_) err_ << "\r\033[K" << std::flush;
  shown_ = false;
}
