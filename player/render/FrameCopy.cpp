/*
 * Copies the device's picture on the GPU, either at full size to be put back later, or shrunk
 * through a chain of ever smaller textures whose last one holds the result. Both classes keep
 * their textures between calls, rebuild them when the sizes change, and leave the device's picture
 * bound when a copy is done. The destructors call GL too, so the context must still be current
 * when they run.
 */
#include "player/render/FrameCopy.h"

#include <GLES3/gl3.h>

#include <utility>
#include <vector>

#include "player/render/FrameTargets.h"
#include "player/render/GlDevice.h"

namespace {

// A texture of the size with a framebuffer drawing into it.
void MakeTarget(unsigned& texture, unsigned& framebuffer, int width, int height) {
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, width, height);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenFramebuffers(1, &framebuffer);
  // Leaves the new framebuffer bound for both reading and drawing, so callers bind the picture
  // again before they blit.
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
}

}  // namespace

FrameCopy::~FrameCopy() {
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  if (texture_) glDeleteTextures(1, &texture_);
}

void FrameCopy::Take(GlDevice& device) {
  const int width = device.Width(), height = device.Height();
  if (width != width_ || height != height_ || !texture_) {
    // Immutable storage: a new size needs a new texture.
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (texture_) glDeleteTextures(1, &texture_);
    MakeTarget(texture_, framebuffer_, width, height);
    width_ = width;
    height_ = height;
  }
  device.Targets().BindPicture();
  // Replaces the draw side alone, so the blit still reads the picture. Binding the picture after
  // this would undo it.
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
  // The scissor box would clip the blit. The test stays off afterwards.
  glDisable(GL_SCISSOR_TEST);
  glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  device.Targets().BindPicture();
  held_ = true;
}

bool FrameCopy::Restore(GlDevice& device) const {
  // Without a copy, or with one of another size than the device's frame, the picture is left
  // untouched.
  if (!held_ || width_ != device.Width() || height_ != device.Height()) return false;
  device.Targets().BindPicture();
  // The reverse of Take: the read side is replaced and the picture stays the draw target.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
  glDisable(GL_SCISSOR_TEST);
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  device.Targets().BindPicture();
  return true;
}

ShrunkFrame::~ShrunkFrame() { Free(); }

void ShrunkFrame::Free() {
  for (Step& step : steps_) {
    glDeleteFramebuffers(1, &step.framebuffer);
    glDeleteTextures(1, &step.texture);
  }
  steps_.clear();
}

void ShrunkFrame::Take(GlDevice& device, int x, int y, int width, int height, int outWidth, int outHeight) {
  if (width < 1 || height < 1 || outWidth < 1 || outHeight < 1) return;
  // The sizes: halves while the next one is still at least twice the result, then the result.
  std::vector<std::pair<int, int>> sizes;
  // From 1920 x 1080 to 240 x 135 this gives 960 x 540 and 480 x 270, then the result is added. A
  // linear blit blends only the nearest 2 x 2 pixels, so shrinking much further in one step would
  // skip some of the source.
  for (int w = width, h = height; w >= 4 * outWidth && h >= 4 * outHeight;) {
    w /= 2;
    h /= 2;
    sizes.emplace_back(w, h);
  }
  sizes.emplace_back(outWidth, outHeight);
  // An unchanged list of sizes reuses the textures, so repeated calls with the same sizes allocate
  // nothing.
  bool same = sizes.size() == steps_.size();
  for (std::size_t i = 0; same && i < sizes.size(); ++i)
    same = steps_[i].width == sizes[i].first && steps_[i].height == sizes[i].second;
  if (!same) {
    Free();
    for (const auto& [w, h] : sizes) {
      Step step{0, 0, w, h};
      MakeTarget(step.texture, step.framebuffer, w, h);
      steps_.push_back(step);
    }
  }
  glDisable(GL_SCISSOR_TEST);
  device.Targets().BindPicture();
  int fromX = x, fromY = y, fromWidth = width, fromHeight = height;
  for (const Step& step : steps_) {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, step.framebuffer);
    glBlitFramebuffer(fromX, fromY, fromX + fromWidth, fromY + fromHeight, 0, 0, step.width, step.height,
                      GL_COLOR_BUFFER_BIT, GL_LINEAR);
    // The step just drawn becomes the source of the next. The caller's x and y apply to the first
    // read alone; later reads start at the origin and take the whole step.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, step.framebuffer);
    fromX = fromY = 0;
    fromWidth = step.width;
    fromHeight = step.height;
  }
  device.Targets().BindPicture();
}
