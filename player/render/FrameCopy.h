// Copies of a frame's picture in textures of their own: the whole frame, for
// drawing the overlays again over a paused window's last frame; and a part
// of it shrunk, for the director's inset.
#pragma once

#include <vector>

class GlDevice;

class FrameCopy {
 public:
  FrameCopy() = default;
  ~FrameCopy();
  FrameCopy(const FrameCopy&) = delete;
  FrameCopy& operator=(const FrameCopy&) = delete;

  // Copies the device's picture; the picture stays bound for drawing.
  void Take(GlDevice& device);
  // Puts the copy back as the device's picture; false when there is none of its size.
  bool Restore(GlDevice& device) const;
  // Holds no picture until the next Take (the texture is kept for it).
  void Forget() { held_ = false; }
  unsigned Texture() const { return texture_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  unsigned texture_ = 0, framebuffer_ = 0;
  int width_ = 0, height_ = 0;
  bool held_ = false;
};

// A part of the picture shrunk to a size, halved step by step first so that
// each step's bilinear filter averages every pixel it leaves out (one big
// step would skip most of them and shimmer); the steps are cheap blits.
class ShrunkFrame {
 public:
  ShrunkFrame() = default;
  ~ShrunkFrame();
  ShrunkFrame(const ShrunkFrame&) = delete;
  ShrunkFrame& operator=(const ShrunkFrame&) = delete;

  // The picture's pixels x, y (GL's numbers), width x height, into a texture
  // of outWidth x outHeight; the picture stays bound for drawing.
  void Take(GlDevice& device, int x, int y, int width, int height, int outWidth, int outHeight);
  // The last step's texture (0: none yet), the whole of it the part taken.
  unsigned Texture() const { return steps_.empty() ? 0 : steps_.back().texture; }

 private:
  struct Step {
    unsigned texture = 0, framebuffer = 0;
    int width = 0, height = 0;
  };
  void Free();
  std::vector<Step> steps_;
};
