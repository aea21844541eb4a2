// Writing an animated GIF through giflib, under a temporary name beside its
// destination (see OutputFile), renamed onto it when finished.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "player/output/Image.h"
#include "player/output/PaletteDither.h"

// A frame reduced to a palette of its own: what the GIF stores of it.
struct GifFrame {
  int width = 0, height = 0;
  bool quantised = false;              // false: the quantiser failed
  std::vector<PaletteColour> palette;  // a power of two entries, 2 to 256
  std::vector<std::uint8_t> indices;   // one palette index a pixel, rows top to bottom
};

// The 256 colours that suit the picture best (chosen by libimagequant), with
// the pixels dithered onto them (DitherToPalette). It
// depends on the picture alone, so frames may be quantised at once on many
// threads.
GifFrame QuantiseGifFrame(const RgbaImage& image);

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
  // The same for a frame quantised already.
  std::string AddFrame(const GifFrame& frame, double delayMs);
  // Closes the file and renames it onto its destination. Returns an empty
  // string or the error line; either way the writer is no longer open.
  std::string Finish();
  bool IsOpen() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};
