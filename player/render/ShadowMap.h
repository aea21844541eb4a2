// The key light's shadow map: the casters' depth seen along the light, in an
// orthographic view fitted around their bounds, so the whole of what can cast
// a shadow is in it whatever the camera sees. It is drawn again only when a
// caster moved: a camera moving through a still scene costs nothing here.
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

  // Draws the casters' depth (when they moved) and returns the light for the
  // scene pass (no shadow map when nothing casts one). May leave the depth
  // framebuffer bound.
  LightSetup Draw(ModelDrawer& surfaces, const std::vector<BoxSurface>& boxes);

 private:
  bool Make();

  unsigned framebuffer_ = 0, depth_ = 0;
  bool tried_ = false;
  std::vector<float> casters_, drawn_;  // this frame's casters, and those the map holds
  LightSetup light_;                    // the light of the map as drawn
};
