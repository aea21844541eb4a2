#include "player/render/FrameCopy.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>

#include "player/render/FrameTargets.h"
#include "player/render/GlDevice.h"

FrameCopy::~FrameCopy() {
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  if (texture_) glDeleteTextures(1, &texture_);
}

void FrameCopy::Take(GlDevice& device) {
  const int width = device.Width(), height = device.Height();
  if (!framebuffer_) glGenFramebuffers(1, &framebuffer_);
  if (width != width_ || height != height_ || !texture_) {
    // Immutable storage: a new size needs a new texture.
    if (texture_) glDeleteTextures(1, &texture_);
    glGenTextures(1, &texture_);
    width_ = width;
    height_ = height;
    const int levels =
        levels_ ? 1 + static_cast<int>(std::floor(std::log2(static_cast<float>(std::max(width, height))))) : 1;
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexStorage2D(GL_TEXTURE_2D, levels, GL_RGBA8, width, height);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, levels_ ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
  }
  device.Targets().BindPicture();
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
  glDisable(GL_SCISSOR_TEST);
  glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  if (levels_) {
    glBindTexture(GL_TEXTURE_2D, texture_);
    glGenerateMipmap(GL_TEXTURE_2D);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  device.Targets().BindPicture();
}

bool FrameCopy::Restore(GlDevice& device) const {
  if (!texture_ || width_ != device.Width() || height_ != device.Height()) return false;
  device.Targets().BindPicture();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
  glDisable(GL_SCISSOR_TEST);
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  device.Targets().BindPicture();
  return true;
}
