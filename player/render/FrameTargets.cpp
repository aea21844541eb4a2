/*
 * Builds two sets of renderbuffers of one size and moves a frame through them: the scene is drawn
 * into the multisampled set, a blit resolves it into the single-sampled picture, and the picture
 * is then drawn on, read back or flipped onto the window. Fit must succeed first, since the other
 * methods work on the ids and size it stores. Resolve and ResolveDepth are separate steps, so the
 * depth blit is paid for only when a caller asks. Binding is global GL state, and most methods
 * leave their own target bound for whatever is drawn next.
 */
#include "player/render/FrameTargets.h"

#include <GLES3/gl3.h>

#include <algorithm>

namespace {

// An upper bound, not a promise: Fit takes the smaller of this and the driver's maximum, so a
// driver offering 8 gives 4 and one offering 2 gives 2.
constexpr int kSamples = 4;

}  // namespace

FrameTargets::~FrameTargets() { Free(); }

// Zeroing the ids and sizes makes a second call do nothing and forces the next Fit to build anew.
// It also cleans up a half-built set, since ids still 0 are skipped.
void FrameTargets::Free() {
  if (drawing_) glDeleteFramebuffers(1, &drawing_);
  if (picture_) glDeleteFramebuffers(1, &picture_);
  const GLuint buffers[] = {color_, depth_, picture_color_, picture_depth_};
  for (const GLuint b : buffers)
    if (b) glDeleteRenderbuffers(1, &b);
  drawing_ = color_ = depth_ = picture_ = picture_color_ = picture_depth_ = 0;
  width_ = height_ = 0;
}

bool FrameTargets::Fit(int width, int height) {
  // An unchanged size returns here without binding anything, so a caller about to draw the scene
  // calls BindDrawing itself, as GlDevice::BeginFrame does.
  if (drawing_ && width == width_ && height == height_) return true;
  Free();
  // A window's default framebuffer is complete; headless contexts draw without one.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  window_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  GLint most = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &most);
  samples_ = std::clamp(most, 0, kSamples);

  glGenRenderbuffers(1, &color_);
  glBindRenderbuffer(GL_RENDERBUFFER, color_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, width, height);
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  // Colour and depth must have the same sample count, or the framebuffer is incomplete.
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH_COMPONENT24, width, height);
  glGenFramebuffers(1, &drawing_);
  glBindFramebuffer(GL_FRAMEBUFFER, drawing_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

  glGenRenderbuffers(1, &picture_color_);
  glBindRenderbuffer(GL_RENDERBUFFER, picture_color_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glGenRenderbuffers(1, &picture_depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, picture_depth_);
  // The same depth format as the multisampled buffer: ResolveDepth's blit is an error between
  // different ones.
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glGenFramebuffers(1, &picture_);
  glBindFramebuffer(GL_FRAMEBUFFER, picture_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, picture_color_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, picture_depth_);
  complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (!complete) {
    Free();
    return false;
  }
  width_ = width;
  height_ = height;
  BindDrawing();
  return true;
}

void FrameTargets::BindDrawing() const { glBindFramebuffer(GL_FRAMEBUFFER, drawing_); }

void FrameTargets::Resolve() const {
  if (!drawing_) return;
  // A blit obeys the scissor test, so a rectangle left over from a viewport would cut the copy
  // down to that part.
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, drawing_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, picture_);
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, picture_);
}

void FrameTargets::ClearPictureDepth() const {
  if (!picture_) return;
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_FRAMEBUFFER, picture_);
  // glClear skips depth while depth writes are masked off, which a block's render states may have
  // left so.
  glDepthMask(GL_TRUE);
  glClearDepthf(1.0f);
  glClear(GL_DEPTH_BUFFER_BIT);
}

void FrameTargets::ResolveDepth() const {
  if (!drawing_) return;
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, drawing_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, picture_);
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, picture_);
}

void FrameTargets::BindPicture() const { glBindFramebuffer(GL_FRAMEBUFFER, picture_); }

void FrameTargets::Present() const {
  if (!picture_ || !window_) return;
  glDisable(GL_SCISSOR_TEST);
  // The window shows the picture the right way up.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, picture_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // The destination's y runs from height_ down to 0, so the picture's row 0, its top, lands on the
  // window's highest row. A multisampled source cannot be flipped in a blit, so this reads the
  // resolved picture.
  glBlitFramebuffer(0, 0, width_, height_, 0, height_, width_, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void FrameTargets::Read(unsigned char* pixels) const {
  GLint previous = 0;
  // The caller's read binding is put back at the end, so reading does not disturb a copy being set
  // up.
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, picture_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
}
