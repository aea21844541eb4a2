// Writing an animated GIF through giflib, under a temporary name beside its
// destination (see OutputFile), renamed onto it when finished.
#pragma once

#include <memory>
#include <string>

#include "player/output/Image.h"

// An animated GIF built frame by frame, looping forever. Each frame gets the
// 256 colours that suit it best (libimagequant), dithered, in a palette of its
// own, so a tinted or dark picture keeps its colours.
class GifWriter {
 public:
  GifWriter();
  ~GifWriter();  // an unfinished file is discarded
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;

  // Starts the file. Returns an empty string or the error line.
  std::string Open(const std::string& path, int width, int height);
  // Appends a frame of the size given to Open, shown for delayMs. GIF keeps
  // hundredths of a second: each delay is rounded so that the frames so far
  // add up to the sum of their delays, and is at least 2, as viewers slow
  // shorter delays down. Returns an empty string or the error line.
  std::string AddFrame(const RgbaImage& image, double delayMs);
  // Closes the file and renames it onto its destination. Returns an empty
  // string or the error line; either way the writer is no longer open.
  std::string Finish();
  bool IsOpen() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};
