// The scene: every object the host has, by name, and the queries blocks ask
// of it. A block reaches objects through its target, its parameters and the
// render context, and the scene itself through HyContext::GetScene for its
// queries (RayCast, SphereCast); the rest is what the host and its tools use.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "hy2/HyApi.h"
#include "hy2/HyObjects.h"

class HyLog;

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
  explicit HyScene(HyLog* log) : log_(log) {}
  ~HyScene();  // lets the host drop what it keeps for the scene's casts

  // Each returns null when the name is empty or already taken.
  HyBeObject* CreateObject(const std::string& name);
  Hy3dEntity* CreateEntity(const std::string& name);
  HyCamera* CreateCamera(const std::string& name);
  HyTargetCamera* CreateTargetCamera(const std::string& name);

  HyBeObject* Find(std::string_view name) const;
  const std::vector<std::unique_ptr<HyBeObject>>& Objects() const { return objects_; }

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

  // Turns every target camera that has a target entity to face it.
  void AimTargetCameras();

 private:
  friend struct HyAbiLayout;  // pins this layout (host/src/HyAbiLayout.cpp)
  template <class T>
  T* Add(const std::string& name);

  HyLog* log_;
  std::vector<std::unique_ptr<HyBeObject>> objects_;
  // By name, for Find and the uniqueness check; the keys view the objects' own names.
  std::unordered_map<std::string_view, HyBeObject*> by_name_;
  std::vector<HyTargetCamera*> target_cameras_;
};
