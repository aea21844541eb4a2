/*
 * Renders the casters' depth along the key light and hands out the light setup that goes with it.
 * Draw() compares this frame's casters with those the map holds and returns the remembered light
 * when they match; otherwise it fits an orthographic view round their bounds and draws again. The
 * GL objects are made at the first need, and when they cannot be made, or there is nothing to
 * cast, the light goes out without a shadow map.
 */
#include "player/render/ShadowMap.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace {

constexpr int kSize = 2048;  // texels a side
// 16-bit depth: far finer than the look-up's bias over the casters' depth, half
// the memory of 24 bits, and what llvmpipe samples fastest (24 bits took about
// a third longer over the whole tour frame).
constexpr GLenum kFormat = GL_DEPTH_COMPONENT16;

// The ground under the casters' bounds along the key light: every corner at
// or above the ground carried down the light's direction to y = 0, with a
// margin of a few texels for the map's filtering.
std::array<float, 4> GroundShadow(const Bounds& bounds, float radius) {
  const std::array<float, 3> key = KeyLightDirection();
  std::array<float, 4> area{1e30f, 1e30f, -1e30f, -1e30f};
  for (int corner = 0; corner < 8; ++corner) {
    const float x = corner & 1 ? bounds.hi.x : bounds.lo.x;
    // Corners below the ground are lifted to it, as what lies there throws no shadow on it.
    const float y = std::max(corner & 2 ? bounds.hi.y : bounds.lo.y, 0.0f);
    const float z = corner & 4 ? bounds.hi.z : bounds.lo.z;
    // Follows the light's line through the corner down to y = 0. With a key direction of (0.6,
    // 0.8, 0), a corner at x = 2, y = 4 lands at 2 - 0.6 * 4 / 0.8 = -1. This needs a key light
    // above the horizon, key[1] > 0.
    const float gx = x - key[0] * y / key[1], gz = z - key[2] * y / key[1];
    area = {std::min(area[0], gx), std::min(area[1], gz), std::max(area[2], gx), std::max(area[3], gz)};
  }
  // The map spans 2 * radius, so a texel is 2 * radius / kSize and this margin is four texels.
  const float margin = 8.0f * radius / kSize;
  return {area[0] - margin, area[1] - margin, area[2] + margin, area[3] + margin};
}

}  // namespace

ShadowMap::~ShadowMap() {
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  if (depth_) glDeleteTextures(1, &depth_);
}

bool ShadowMap::Make() {
  // One try: after a failure later calls answer false without asking GL again.
  if (tried_) return framebuffer_ != 0;
  tried_ = true;
  glGenTextures(1, &depth_);
  glBindTexture(GL_TEXTURE_2D, depth_);
  glTexStorage2D(GL_TEXTURE_2D, 1, kFormat, kSize, kSize);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // A shadow sampler then gets the outcome of the depth comparison instead of the depth, and
  // linear filtering can soften it between texels.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenFramebuffers(1, &framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth_, 0);
  const GLenum none = GL_NONE;
  // There is no colour attachment, so colour output and reading are turned off.
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteTextures(1, &depth_);
    framebuffer_ = depth_ = 0;
  }
  return framebuffer_ != 0;
}

LightSetup ShadowMap::Draw(ModelDrawer& surfaces, const std::vector<BoxSurface>& boxes) {
  surfaces.Casters(boxes, casters_);
  if (light_.shadowMap && casters_ == drawn_) return light_;
  // The old result is forgotten before the early returns below, so that a frame without a map
  // cannot leave a stale light for the next one to match.
  drawn_.clear();
  light_ = {};
  LightSetup light;
  Bounds bounds;
  surfaces.AddBounds(boxes, bounds);
  if (bounds.Empty() || !Make()) return light;
  const LuVector mid = (bounds.lo + bounds.hi) * 0.5f;
  const LuVector half = (bounds.hi - bounds.lo) * 0.5f;
  // Half the box's diagonal: a sphere of this radius holds the box whichever way the light points.
  // The lower limit keeps the projection from collapsing when the casters shrink to a point.
  const float radius = std::max(std::sqrt(Dot(half, half)), 1e-3f);
  // A caster's frame with NaN or infinity in it ends here, before it reaches the matrices.
  if (!std::isfinite(radius)) return light;

  const std::array<float, 3> key = KeyLightDirection();
  const glm::vec3 centre(mid.x, mid.y, mid.z), toward(key[0], key[1], key[2]);
  // The eye stands two radii from the centre, so the sphere fills depths from one radius to three,
  // the near and far planes below. For radius 5 it is 10 away and sees from 5 to 15. Up is z
  // because a light overhead would be parallel to y.
  const glm::mat4 view = glm::lookAt(centre + toward * (2.0f * radius), centre, glm::vec3(0.0f, 0.0f, 1.0f));
  const glm::mat4 projection = glm::ortho(-radius, radius, -radius, radius, radius, 3.0f * radius);
  const glm::mat4 world = projection * view;
  // Clip space to the texture's [0, 1] cube.
  const glm::mat4 texture =
      glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) * glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));

  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glViewport(0, 0, kSize, kSize);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  // Must come before the clear, which leaves depth alone while the mask is off.
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes the stored depth a little away from the light, so that lit surfaces do not shadow
  // themselves.
  glPolygonOffset(1.5f, 2.0f);
  GlMatrix matrix;
  const float* w = glm::value_ptr(world);
  std::copy(w, w + 16, matrix.begin());
  surfaces.DrawDepth(matrix, boxes);
  glDisable(GL_POLYGON_OFFSET_FILL);

  const glm::mat4 shadow = texture * world;
  const float* s = glm::value_ptr(shadow);
  std::copy(s, s + 16, light.shadowMatrix.begin());
  light.shadowMap = depth_;
  light.groundShadow = GroundShadow(bounds, radius);
  // Remembered together, after the map is drawn: the test at the top relies on both describing
  // what the texture holds.
  light_ = light;
  drawn_ = casters_;
  return light;
}
