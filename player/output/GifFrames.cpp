#include "player/output/GifFrames.h"

#include <algorithm>

#include "player/output/EncodeQueue.h"

namespace {

// The picture at width x height, each pixel the nearest of the source; the
// picture itself when it has that size already. scaled holds a new one.
const RgbaImage& ScaledTo(const RgbaImage& image, int width, int height, RgbaImage& scaled) {
  if (image.width == width && image.height == height) return image;
  scaled.width = width;
  scaled.height = height;
  scaled.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  std::uint8_t* out = scaled.pixels.data();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x, out += 4)
      std::copy_n(image.At(static_cast<int>(static_cast<long long>(x) * image.width / width),
                           static_cast<int>(static_cast<long long>(y) * image.height / height)),
                  4, out);
  return scaled;
}

}  // namespace

std::string GifFrames::Open(const std::string& path, int width, int height, const GifTiming& timing, float frameMs) {
  width_ = width;
  height_ = height;
  schedule_ = timing.every ? GifSchedule::Every(*timing.every, frameMs)
                           : GifSchedule::PerSecond(timing.fps.value_or(GifSchedule::kDefaultFps), frameMs);
  schedule_.ShownFor(timing.delayMs);
  return writer_.Open(path, width, height);
}

std::string GifFrames::Add(int frame, std::shared_ptr<const RgbaImage> image, EncodeQueue& queue) {
  // Quantised on any worker, appended in frame order.
  auto quantised = std::make_shared<GifFrame>();
  return queue.Submit(
      [quantised, image = std::move(image), width = width_, height = height_] {
        RgbaImage scaled;
        *quantised = QuantiseGifFrame(ScaledTo(*image, width, height, scaled));
        return std::string();
      },
      [this, quantised, delay = schedule_.DelayMs(frame)] { return writer_.AddFrame(*quantised, delay); });
}
