#include "HyHostScene.h"

#include <algorithm>
#include <cmath>
#include <utility>

#define GLM_FORCE_XYZW_ONLY
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

template <class T>
T* HyHostScene::Add(const std::string& name) {
  if (name.empty() || Find(name)) return nullptr;
  auto object = std::make_unique<T>(name, log_);
  T* raw = object.get();
  objects_.push_back(std::move(object));
  by_name_.emplace(raw->GetName(), raw);
  if constexpr (std::is_same_v<T, HyTargetCamera>) target_cameras_.push_back(raw);
  return raw;
}

HyBeObject* HyHostScene::CreateObject(const std::string& name) { return Add<HyBeObject>(name); }
Hy3dEntity* HyHostScene::CreateEntity(const std::string& name) { return Add<Hy3dEntity>(name); }
HyCamera* HyHostScene::CreateCamera(const std::string& name) { return Add<HyCamera>(name); }
HyTargetCamera* HyHostScene::CreateTargetCamera(const std::string& name) { return Add<HyTargetCamera>(name); }

HyBeObject* HyHostScene::Find(std::string_view name) const {
  const auto it = by_name_.find(name);
  return it == by_name_.end() ? nullptr : it->second;
}

void HyHostScene::AimTargetCameras() {
  for (HyTargetCamera* camera : target_cameras_) {
    if (const Hy3dEntity* target = camera->GetCameraTarget(); target && target != camera)
      camera->LookAt(target->GetWorldPosition(), nullptr, false);
  }
}

// --- Ray casts ---

namespace {

glm::vec3 ToGlm(const LuVector& v) { return {v.x, v.y, v.z}; }
glm::quat ToGlm(const HyQuat& q) { return glm::quat(q.w, q.x, q.y, q.z); }

// The entity is one the filter lists, or lies below one.
bool Skipped(const Hy3dEntity& entity, const HyRayFilter& filter) {
  for (const Hy3dEntity* e = &entity; e; e = e->GetParent())
    if (std::find(filter.skip.begin(), filter.skip.end(), e) != filter.skip.end()) return true;
  return false;
}

// Where a ray (unit direction d from o) enters the box [lo, hi] within
// limit: 0 when it starts inside. The slab test, one pair of faces an axis.
bool RayBox(const glm::vec3& o, const glm::vec3& d, const glm::vec3& lo, const glm::vec3& hi, float limit, float& t) {
  float enter = 0.0f, leave = limit;
  for (int axis = 0; axis < 3; ++axis) {
    if (d[axis] == 0.0f) {  // along the faces: between them throughout, or never
      if (o[axis] < lo[axis] || o[axis] > hi[axis]) return false;
      continue;
    }
    float near = (lo[axis] - o[axis]) / d[axis];
    float far = (hi[axis] - o[axis]) / d[axis];
    if (near > far) std::swap(near, far);
    enter = std::max(enter, near);
    leave = std::min(leave, far);
    if (enter > leave) return false;
  }
  t = enter;
  return true;
}

// Where a ray meets the triangle (a, b, c) from either side within limit
// (Moller and Trumbore's test: the hit's barycentric coordinates u, v and its
// distance from one solve).
bool RayTriangle(const glm::vec3& o, const glm::vec3& d, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                 float limit, float& t) {
  const glm::vec3 e1 = b - a, e2 = c - a;
  const glm::vec3 p = glm::cross(d, e2);
  const float det = glm::dot(e1, p);
  if (std::abs(det) < 1e-12f) return false;  // along the triangle's plane, or no area
  const glm::vec3 s = o - a;
  const float u = glm::dot(s, p) / det;
  if (u < 0.0f || u > 1.0f) return false;
  const glm::vec3 q = glm::cross(s, e1);
  const float v = glm::dot(d, q) / det;
  if (v < 0.0f || u + v > 1.0f) return false;
  const float at = glm::dot(e2, q) / det;
  if (at < 0.0f || at > limit) return false;
  t = at;
  return true;
}

// Where a ray in the world meets the entity within limit. Its placement is a
// rotation and a position, so a ray taken into its frame keeps its distances.
// The local box comes first: a ray that misses it misses the triangles too.
bool RayEntity(const Hy3dEntity& entity, const glm::vec3& origin, const glm::vec3& direction, float limit, float& t) {
  LuVector min, max;
  if (!entity.GetLocalBox(&min, &max)) return false;
  const glm::quat to_local = glm::inverse(ToGlm(entity.GetWorldRotation()));
  const glm::vec3 o = to_local * (origin - ToGlm(entity.GetWorldPosition()));
  const glm::vec3 d = to_local * direction;
  float box = 0.0f;
  if (!RayBox(o, d, ToGlm(min), ToGlm(max), limit, box)) return false;
  const std::span<const LuVector> corners = entity.GetLocalTriangles();
  if (corners.size() < 3) {
    t = box;
    return true;
  }
  bool met = false;
  for (std::size_t k = 0; k + 2 < corners.size(); k += 3) {
    float at = 0.0f;
    if (RayTriangle(o, d, ToGlm(corners[k]), ToGlm(corners[k + 1]), ToGlm(corners[k + 2]), limit, at)) {
      limit = at;  // only nearer ones from here on
      met = true;
    }
  }
  if (met) t = limit;
  return met;
}

}  // namespace

bool HyScene::RayCast(const LuVector& origin, const LuVector& direction, float maxDistance, const HyRayFilter& filter,
                      HyRayHit* hit) const {
  const HyHostScene& scene = static_cast<const HyHostScene&>(*this);  // the host makes no other
  const glm::vec3 o = ToGlm(origin);
  const glm::vec3 d = ToGlm(direction);
  const float length = glm::length(d);
  if (!std::isfinite(o.x) || !std::isfinite(o.y) || !std::isfinite(o.z) || !(length > 0.0f) || !std::isfinite(length) ||
      !std::isfinite(maxDistance) || maxDistance < 0.0f)
    return false;
  const glm::vec3 unit = d / length;
  Hy3dEntity* nearest = nullptr;
  float limit = maxDistance;
  for (const std::unique_ptr<HyBeObject>& object : scene.Objects()) {
    if (!HyIsChildClassOf(object.get(), HYCID_3DENTITY)) continue;
    Hy3dEntity& entity = static_cast<Hy3dEntity&>(*object);
    float t = 0.0f;
    if (Skipped(entity, filter) || !RayEntity(entity, o, unit, limit, t)) continue;
    nearest = &entity;
    limit = t;
  }
  if (!nearest) return false;
  if (hit) {
    const glm::vec3 point = o + unit * limit;
    *hit = {nearest, limit, {point.x, point.y, point.z}};
  }
  return true;
}
