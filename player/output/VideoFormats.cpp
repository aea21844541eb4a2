/*
 * Turns a run's video settings into what the encoder needs, with kFormats as the one table behind
 * the name check, its error line and the CRF. The functions keep no state and can be called in any
 * order. A name or frame time that does not fit comes back as null or {0, 0}, for the caller to
 * refuse.
 */
#include "player/output/VideoFormats.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

constexpr VideoFormat kFormats[] = {
    {".mp4", "mp4", "libx264", "H.264", 51, true},
    {".webm", "webm", "libvpx-vp9", "VP9", 63, false},
};

// A frame duration's terms stay below this, as encoders and containers keep them.
constexpr long long kLargestTerm = 100000;

}  // namespace

const VideoFormat* VideoFormatOf(const std::string& path) {
  for (const VideoFormat& format : kFormats) {
    const std::size_t length = std::strlen(format.extension);
    // A bare ".mp4" is refused, as something must precede the ending. Just the path's letters are
    // lowered, so the table's extensions must be lower case.
    if (path.size() > length &&
        std::equal(path.end() - static_cast<std::ptrdiff_t>(length), path.end(), format.extension,
                   [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; }))
      return &format;
  }
  return nullptr;
}

std::string NotAVideoName(const std::string& path) {
  std::string endings;
  for (const VideoFormat& format : kFormats)
    endings += (endings.empty() ? "" : " or ") + std::string(format.extension) + " (" + format.codec + ")";
  return path + ": cannot write a video of this kind: the name must end in " + endings;
}

int CrfOf(const VideoFormat& format, int quality) {
  return static_cast<int>(std::lround(format.worstCrf * (100.0 - std::clamp(quality, 0, 100)) / 100.0));
}

FrameDuration FrameDurationOf(float frameMs) {
  // Written as a negated test so that NaN is refused too.
  if (!(frameMs >= kShortestFrameMs && frameMs <= kLongestFrameMs)) return {};
  const double seconds = static_cast<double>(frameMs) / 1000.0;
  // The continued fraction's convergents h/k, up to the first within a
  // millionth (a float's frame time is no nearer than that to what was meant).
  long long h0 = 0, h1 = 1, k0 = 1, k1 = 0;
  double x = seconds;
  for (int term = 0; term < 64; ++term) {
    const double a = std::floor(x);
    // Checked before the cast and the products, which therefore stay far inside a long long.
    if (a > static_cast<double>(kLargestTerm)) break;
    const long long h = static_cast<long long>(a) * h1 + h0, k = static_cast<long long>(a) * k1 + k0;
    if (h > kLargestTerm || k > kLargestTerm) break;
    h0 = std::exchange(h1, h);
    k0 = std::exchange(k1, k);
    // x == a means nothing is left over, and stopping here avoids dividing by zero below. 20 ms
    // goes from 0/1 to x = 50 and ends at 1/50.
    if (std::abs(seconds - static_cast<double>(h1) / static_cast<double>(k1)) <= seconds * 1e-6 || x == a) break;
    x = 1.0 / (x - a);
  }
  if (h1 <= 0 || k1 <= 0) return {};
  return {static_cast<int>(h1), static_cast<int>(k1)};
}
