// A copy of a frame's picture in a texture of its own: for the director's
// inset (with its smaller levels, so that it shrinks smoothly), and for
// drawing the overlays again over a paused window's last frame.
#pragma once

class GlDevice;

class FrameCopy {
 public:
  explicit FrameCopy(bool levels) : levels_(levels) {}
  ~FrameCopy();
  FrameCopy(const FrameCopy&) = delete;
  FrameCopy& operator=(const FrameCopy&) = delete;

  // Copies the device's picture; the picture stays bound for drawing.
  void Take(GlDevice& device);
  // Puts the copy back as the device's picture; false when there is none of its size.
  bool Restore(GlDevice& device) const;
  unsigned Texture() const { return texture_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  bool levels_;
  unsigned texture_ = 0, framebuffer_ = 0;
  int width_ = 0, height_ = 0;
};
