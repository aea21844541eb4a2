// An off-screen OpenGL target with the player's device on it, and helpers to
// find things in the pictures it reads back.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "player/output/Image.h"
#include "player/render/GlContext.h"
#include "player/render/GlDevice.h"

struct RenderRig {
  HeadlessGlContext gl;
  std::unique_ptr<GlDevice> device;

  // Creates the context and the device; empty on success, else the error.
  std::string Start(int width, int height);
};

struct Rgb {
  int r, g, b;
};
Rgb PixelAt(const RgbaImage& image, int x, int y);

// The bounding box of the pixels that match; right and bottom are one past
// the last matching column and row. count 0: nothing matched.
struct PixelBox {
  int left = 0, top = 0, right = 0, bottom = 0;
  int count = 0;
  double CentreX() const { return 0.5 * (left + right); }
  double CentreY() const { return 0.5 * (top + bottom); }
};
PixelBox FindPixels(const RgbaImage& image, const std::function<bool(const Rgb&)>& match);

// Pixels of a saturated green box (the grid and background are grey).
inline bool IsGreen(const Rgb& p) { return p.g > p.r + 40 && p.g > p.b + 40; }
