// A run's animated GIF: which frames go in and how long each is shown (see
// GifSchedule), each scaled to the size the GIF started with (a resized
// window's frames), quantised on workers and appended in frame order through GifWriter.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "player/output/GifSchedule.h"
#include "player/output/GifWriter.h"
#include "player/output/Image.h"

class EncodeQueue;

struct GifTiming {
  std::optional<int> every;      // a GIF frame every K frames
  std::optional<double> fps;     // GIF frames a second of scene time (none of both: the default rate)
  std::optional<float> delayMs;  // each frame shown this long (none: its scene time)
};

class GifFrames {
 public:
  // Starts the GIF at path, width x height, for frames of frameMs. Returns an
  // empty string or the error line.
  std::string Open(const std::string& path, int width, int height, const GifTiming& timing, float frameMs);
  bool IsOpen() const { return writer_.IsOpen(); }
  bool Due(int frame) const { return IsOpen() && schedule_.Due(frame); }
  // Hands the picture of a frame that is due to the queue; an empty string or
  // the error line (as the queue reports them, an earlier job's).
  std::string Add(int frame, std::shared_ptr<const RgbaImage> image, EncodeQueue& queue);
  // Finishes the file; an empty string or the error line.
  std::string Finish() { return writer_.Finish(); }

 private:
  GifWriter writer_;
  GifSchedule schedule_ = GifSchedule::Every(1, 0.0f);
  int width_ = 0, height_ = 0;
};
