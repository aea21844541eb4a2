/*
 * Starts off-screen rendering for tests and searches the resulting images for matching pixels.
 */
#include "tests/support/RenderRig.h"

#include <algorithm>

std::string RenderRig::Start(int width, int height) {
  // The context comes first; if it fails, device stays null.
  if (std::string error = gl.Create(width, height); !error.empty()) return error;
  device = std::make_unique<GlDevice>(width, height);
  return device->Open();
}

Rgb PixelAt(const RgbaImage& image, int x, int y) {
  const std::uint8_t* p = image.At(x, y);
  return {p[0], p[1], p[2]};
}

PixelBox FindPixels(const RgbaImage& image, const std::function<bool(const Rgb&)>& match) {
  PixelBox box;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (!match(PixelAt(image, x, y))) continue;
      // The count also marks the first match, so it is raised only after this check. A single
      // match at (3, 5) gives the box 3, 5, 4, 6.
      if (box.count == 0) {
        box = {x, y, x + 1, y + 1, 0};
      } else {
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x + 1);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y + 1);
      }
      ++box.count;
    }
  }
  return box;
}
