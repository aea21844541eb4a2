// Which frames of a run go into the GIF, and how long each is shown: by
// default the GIF plays in scene time, each frame shown until the next one's
// scene time.
#pragma once

#include <optional>

class GifSchedule {
 public:
  // GIF frames chosen without --gif-every or --gif-fps: this many a second of scene time.
  static constexpr double kDefaultFps = 25.0;

  // A GIF frame every `every` frames (at least 1) of frameMs milliseconds.
  static GifSchedule Every(int every, float frameMs);
  // fps GIF frames a second of scene time (at most one a frame): frame n goes
  // in when its start, n * frameMs, reaches the next multiple of 1000 / fps.
  static GifSchedule PerSecond(double fps, float frameMs);
  // Every frame is shown for delayMs instead of its scene time.
  GifSchedule& ShownFor(std::optional<float> delayMs);

  bool Due(int frame) const;
  // How long the GIF frame made at this frame is shown (ms): the scene time to
  // the next frame that is due, or the fixed delay.
  double DelayMs(int frame) const;

 private:
  GifSchedule(int every, double perFrame, float frameMs) : every_(every), per_frame_(perFrame), frame_ms_(frameMs) {}
  // With per_frame_: how many GIF frames are due by the start of the frame.
  double Count(double frame) const;
  double Next(int frame) const;  // the next frame that is due after this one

  int every_;         // 0: chosen by per_frame_
  double per_frame_;  // GIF frames per frame, 0 to 1
  float frame_ms_;
  std::optional<float> delay_ms_;
};
