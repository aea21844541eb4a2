// The key light's shadow map: the casters' depth seen along the light, in an
// orthographic view fitted around their bounds, so the whole of what can cast
// a shadow is in it whatever the camera sees.
#pragma once

#include "player/render/Lighting.h"
#include "player/render/ModelDraw.h"

class ShadowMap {
 public:
  ShadowMap() = default;
  // Frees the GL objects: the context they were made in must be current.
  ~ShadowMap();
  ShadowMap(const ShadowMap&) = delete;
  ShadowMap& operator=(const ShadowMap&) = delete;

  // Draws the casters' depth and returns the light for the scene pass (no
  // shadow map when nothing casts one). Leaves the depth framebuffer bound.
  LightSetup Draw(ModelDrawer& surfaces, const std::vector<BoxSurface>& boxes);

 private:
  bool Make();

  unsigned framebuffer_ = 0, depth_ = 0;
  bool tried_ = false;
};
