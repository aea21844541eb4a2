// The framebuffers a frame is drawn in: a multisampled one (4 samples where
// the driver has them) with depth for the scene, resolved (colour and depth)
// into a single-sampled picture, on which the blocks' primitives draw pixel
// for pixel, and which read-back and the window take. The picture is kept upside down (its
// first row is the picture's top), so glReadPixels gives rows top first and a
// window shows it with a flipping blit.
#pragma once

#include <string>

class FrameTargets {
 public:
  FrameTargets() = default;
  // Frees the GL objects: the context they were made in must be current.
  ~FrameTargets();
  FrameTargets(const FrameTargets&) = delete;
  FrameTargets& operator=(const FrameTargets&) = delete;

  // Makes (or remakes, for a new size) the framebuffers; false when GL refuses them.
  bool Fit(int width, int height);
  // Draws into the multisampled framebuffer from now on.
  void BindDrawing() const;
  // Resolves the samples' colours into the picture, which is drawn into from
  // then on; its depth is left as it was (see ClearPictureDepth and ResolveDepth).
  void Resolve() const;
  // Clears the picture's depth, for what tests depth on it when no scene's is wanted.
  void ClearPictureDepth() const;
  // Resolves the samples' depth into the picture as well (costly: only for
  // what tests depth against the scene).
  void ResolveDepth() const;
  // Draws into the picture from now on.
  void BindPicture() const;
  // Shows the picture on the default framebuffer where there is one (a
  // window), which stays bound.
  void Present() const;
  // The picture, top row first, into pixels (width x height x 4 bytes).
  void Read(unsigned char* pixels) const;
  int Samples() const { return samples_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  void Free();

  int width_ = 0, height_ = 0, samples_ = 0;
  unsigned drawing_ = 0, color_ = 0, depth_ = 0;                  // multisampled
  unsigned picture_ = 0, picture_color_ = 0, picture_depth_ = 0;  // resolved
  bool window_ = false;                                           // the default framebuffer shows the picture
};
