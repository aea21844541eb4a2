// A picture in memory: 8-bit RGBA, rows top to bottom.
#pragma once

#include <cstdint>
#include <vector>

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 4 bytes, row 0 at the top

  // The pixel at (x, y), x to the right and y down from the top-left corner.
  const std::uint8_t* At(int x, int y) const {
    return pixels.data() +
           (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
  }
};
