// Writing pictures: PNG through libpng, animated GIF through giflib. Every
// file goes through OutputFile: streamed when its destination is a pipe or a
// device, otherwise written under a temporary name beside its destination and
// renamed when complete, so a failed write leaves no partial file behind.
#pragma once

#include <memory>
#include <string>

#include "player/Image.h"

// Writes the image as an 8-bit RGB PNG (alpha dropped: frames are opaque).
// Returns an empty string on success, otherwise one line naming the path and
// the problem.
std::string WritePng(const std::string& path, const RgbaImage& image);
// The same into an open file (the descriptor stays open); name is the file's
// name for messages.
std::string WritePng(int fd, const std::string& name, const RgbaImage& image);

// An animated GIF built frame by frame, looping forever. Colours map to a fixed
// 256-entry palette (a 6x6x6 cube and a 40-step grey ramp), so every frame
// shares one global palette and the file is the same from run to run.
class GifWriter {
 public:
  GifWriter();
  ~GifWriter();  // an unfinished file is discarded
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;

  // Starts the file; frameDelayMs is the time each frame shows (GIF keeps
  // hundredths of a second; at least 2 are written, as viewers slow shorter
  // delays down). Returns an empty string or the error line.
  std::string Open(const std::string& path, int width, int height, float frameDelayMs);
  // Appends a frame of the size given to Open. Returns an empty string or the error line.
  std::string AddFrame(const RgbaImage& image);
  // Closes the file and renames it onto its destination. Returns an empty
  // string or the error line; either way the writer is no longer open.
  std::string Finish();
  bool IsOpen() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};
