// The scene as a block sees it: the queries it may ask (RayCast, SphereCast;
// HyContext::GetScene).
// A block reaches objects through its target, its parameters and the render
// context. The objects themselves live behind this class, in the host's own
// scene, so that a query the host gains later leaves this layout as it is.
#pragma once

#include <span>

#include "hy2/HyApi.h"
#include "hy2/HyObjects.h"

// What a ray cast passes through: each entity listed and every entity below it.
struct HyRayFilter {
  std::span<const Hy3dEntity* const> skip;
};

// The first thing a ray meets.
struct HyRayHit {
  Hy3dEntity* entity = nullptr;
  float distance = 0.0f;  // world units from the origin along the ray
  LuVector point;         // in the world
};

class HY_API HyScene {
 public:
  HyScene(const HyScene&) = delete;
  HyScene& operator=(const HyScene&) = delete;

  // [block] The nearest entity a ray from origin along direction (any
  // length but 0) meets within maxDistance world units, filling hit when it
  // is not null. A ray meets an entity's triangles where a model set them,
  // else its local box turned with the entity (one it starts inside at
  // distance 0); cameras and the filter's entities are passed through.
  // False, hit untouched, when it meets none or an argument is not finite.
  bool RayCast(const LuVector& origin, const LuVector& direction, float maxDistance, const HyRayFilter& filter,
               HyRayHit* hit) const;
  // [block] The same for a sphere of radius (0 or more) swept from origin
  // along direction over the same boxes and triangles: hit's distance is how
  // far its centre went before it touched, its point the nearest point of
  // what it touched. A sphere that starts touching or inside an entity meets
  // it at distance 0. False, hit untouched, when it meets none or an
  // argument is not finite.
  bool SphereCast(const LuVector& origin, const LuVector& direction, float radius, float maxDistance,
                  const HyRayFilter& filter, HyRayHit* hit) const;

 protected:
  HyScene() = default;  // only the host makes a scene
  ~HyScene() = default;
};
