// What the player draws over a finished frame, before it is read back for the
// pictures or shown in the window: the director's view, composition guides
// and captions (player/render/PictureOverlay). It only draws: nothing a
// camera or a block computes depends on it.
#pragma once

class GlDevice;

class FrameOverlay {
 public:
  virtual ~FrameOverlay() = default;
  // The frame's picture is resolved and bound for drawing.
  virtual void Draw(GlDevice& device) = 0;
};
