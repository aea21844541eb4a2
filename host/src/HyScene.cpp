#include "HyHostScene.h"
#include "HyEntityHost.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "HyCastTree.h"
#include "HyTestSwitches.h"

HyHostScene::HyHostScene(HyLog* log) : log_(log), cast_tree_(std::make_unique<HyCastTree>()) {}
HyHostScene::~HyHostScene() = default;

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
  for (const Hy3dEntity* e = &entity; e; e = HyEntityHost::GetParent(*e))
    if (std::find(filter.skip.begin(), filter.skip.end(), e) != filter.skip.end()) return true;
  return false;
}

using HyCast::RayBox;

// A box met at any distance: the entity tests below cull by it, then keep
// only hits within the limit, so a test's answer never depends on which
// limit it was given beyond that (the cast tree gives them in another order).
constexpr float kAnyDistance = std::numeric_limits<float>::infinity();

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
  if (!HyEntityHost::GetLocalBox(entity, &min, &max)) return false;
  const glm::quat toLocal = glm::inverse(ToGlm(entity.GetWorldRotation()));
  const glm::vec3 o = toLocal * (origin - ToGlm(entity.GetWorldPosition()));
  const glm::vec3 d = toLocal * direction;
  float box = 0.0f;
  if (!RayBox(o, d, ToGlm(min), ToGlm(max), kAnyDistance, box)) return false;
  const std::span<const LuVector> corners = HyEntityHost::GetLocalTriangles(entity);
  if (corners.size() < 3) {
    if (box > limit) return false;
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

// --- Sphere casts: a ray against each shape grown by the radius (its faces
// pushed out, its edges rounded into cylinders, its corners into spheres) ---

// Where a ray first meets the side of the cylinder of radius r about the
// segment from a to b, within limit; its ends are left to the spheres there.
bool RayCylinder(const glm::vec3& o, const glm::vec3& d, const glm::vec3& a, const glm::vec3& b, float r, float limit,
                 float& t) {
  const glm::vec3 axis = b - a;
  const float length = glm::length(axis);
  if (!(length > 0.0f)) return false;
  const glm::vec3 u = axis / length;
  const glm::vec3 m = o - a;
  const float dAlong = glm::dot(d, u), mAlong = glm::dot(m, u);
  const glm::vec3 dAcross = d - u * dAlong, mAcross = m - u * mAlong;
  const float qa = glm::dot(dAcross, dAcross);
  if (qa < 1e-12f) return false;  // along the axis: only the end spheres can meet it
  const float qb = glm::dot(mAcross, dAcross);
  const float disc = qb * qb - qa * (glm::dot(mAcross, mAcross) - r * r);
  if (disc < 0.0f) return false;
  const float at = (-qb - std::sqrt(disc)) / qa;
  if (at < 0.0f || at > limit) return false;
  const float along = mAlong + at * dAlong;
  if (along < 0.0f || along > length) return false;
  t = at;
  return true;
}

// Where a ray first meets the sphere of radius r about c, within limit.
bool RaySphere(const glm::vec3& o, const glm::vec3& d, const glm::vec3& c, float r, float limit, float& t) {
  const glm::vec3 m = o - c;
  const float b = glm::dot(m, d);
  const float disc = b * b - (glm::dot(m, m) - r * r);
  if (disc < 0.0f) return false;
  const float at = -b - std::sqrt(disc);
  if (at < 0.0f || at > limit) return false;
  t = at;
  return true;
}

// The point of the triangle (a, b, c) nearest p, by the region p lies in.
glm::vec3 NearestOnTriangle(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
  const glm::vec3 ab = b - a, ac = c - a, ap = p - a;
  const float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
  if (d1 <= 0.0f && d2 <= 0.0f) return a;
  const glm::vec3 bp = p - b;
  const float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
  if (d3 >= 0.0f && d4 <= d3) return b;
  const float vc = d1 * d4 - d3 * d2;
  if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) return a + ab * (d1 / (d1 - d3));
  const glm::vec3 cp = p - c;
  const float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
  if (d6 >= 0.0f && d5 <= d6) return c;
  const float vb = d5 * d2 - d1 * d6;
  if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) return a + ac * (d2 / (d2 - d6));
  const float va = d3 * d6 - d5 * d4;
  if (va <= 0.0f && d4 - d3 >= 0.0f && d5 - d6 >= 0.0f) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  const float sum = va + vb + vc;
  if (!(std::abs(sum) > 0.0f)) return a;  // no area: any corner is as near as the segment's ends
  return a + ab * (vb / sum) + ac * (vc / sum);
}

// The nearest of the shapes a sweep meets, and where.
struct Sweep {
  float limit;
  bool met = false;
  void Take(float at) {
    if (at <= limit) limit = at, met = true;
  }
};

// A sphere of radius r swept from o along d against the box [lo, hi], within
// limit: t and the box's point nearest the sphere there.
bool SphereBox(const glm::vec3& o, const glm::vec3& d, float r, const glm::vec3& lo, const glm::vec3& hi, float limit,
               float& t, glm::vec3& point) {
  const glm::vec3 nearest = glm::clamp(o, lo, hi);
  if (glm::dot(o - nearest, o - nearest) <= r * r) {
    t = 0.0f, point = nearest;
    return true;
  }
  Sweep sweep{limit};
  float at = 0.0f;
  for (int axis = 0; axis < 3; ++axis) {  // each pair of faces pushed out by r
    glm::vec3 grownLo = lo, grownHi = hi;
    grownLo[axis] -= r, grownHi[axis] += r;
    if (RayBox(o, d, grownLo, grownHi, sweep.limit, at)) sweep.Take(at);
  }
  for (int corner = 0; corner < 8; ++corner) {
    const glm::vec3 p(corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z);
    if (RaySphere(o, d, p, r, sweep.limit, at)) sweep.Take(at);
    for (int axis = 0; axis < 3; ++axis) {  // the edges leaving the corner towards lo's side's opposite
      if (corner & (1 << axis)) continue;
      glm::vec3 q = p;
      q[axis] = hi[axis];
      if (RayCylinder(o, d, p, q, r, sweep.limit, at)) sweep.Take(at);
    }
  }
  if (!sweep.met) return false;
  t = sweep.limit;
  point = glm::clamp(o + d * t, lo, hi);
  return true;
}

// The same against the triangle (a, b, c): its two faces pushed out by r,
// its edges and its corners.
bool SphereTriangle(const glm::vec3& o, const glm::vec3& d, float r, const glm::vec3& a, const glm::vec3& b,
                    const glm::vec3& c, float limit, float& t, glm::vec3& point) {
  const glm::vec3 nearest = NearestOnTriangle(o, a, b, c);
  if (glm::dot(o - nearest, o - nearest) <= r * r) {
    t = 0.0f, point = nearest;
    return true;
  }
  Sweep sweep{limit};
  float at = 0.0f;
  const glm::vec3 normal = glm::cross(b - a, c - a);
  const float area = glm::length(normal);
  if (area > 0.0f) {
    const glm::vec3 out = normal * (r / area);
    if (RayTriangle(o, d, a + out, b + out, c + out, sweep.limit, at)) sweep.Take(at);
    if (RayTriangle(o, d, a - out, b - out, c - out, sweep.limit, at)) sweep.Take(at);
  }
  const glm::vec3 corners[3] = {a, b, c};
  for (int k = 0; k < 3; ++k) {
    if (RaySphere(o, d, corners[k], r, sweep.limit, at)) sweep.Take(at);
    if (RayCylinder(o, d, corners[k], corners[(k + 1) % 3], r, sweep.limit, at)) sweep.Take(at);
  }
  if (!sweep.met) return false;
  t = sweep.limit;
  point = NearestOnTriangle(o + d * t, a, b, c);
  return true;
}

// The sphere cast's RayEntity: in the entity's frame, the box grown by the
// radius first, then the triangles or the box itself. point is in the world.
bool SphereEntity(const Hy3dEntity& entity, const glm::vec3& origin, const glm::vec3& direction, float r, float limit,
                  float& t, glm::vec3& point) {
  LuVector min, max;
  if (!HyEntityHost::GetLocalBox(entity, &min, &max)) return false;
  const glm::quat toWorld = ToGlm(entity.GetWorldRotation());
  const glm::vec3 position = ToGlm(entity.GetWorldPosition());
  const glm::quat toLocal = glm::inverse(toWorld);
  const glm::vec3 o = toLocal * (origin - position);
  const glm::vec3 d = toLocal * direction;
  const glm::vec3 lo = ToGlm(min), hi = ToGlm(max);
  float grown = 0.0f;
  if (!RayBox(o, d, lo - glm::vec3(r), hi + glm::vec3(r), kAnyDistance, grown)) return false;
  glm::vec3 local;
  const std::span<const LuVector> corners = HyEntityHost::GetLocalTriangles(entity);
  bool met = false;
  if (corners.size() < 3) {
    met = SphereBox(o, d, r, lo, hi, limit, t, local);
  } else {
    for (std::size_t k = 0; k + 2 < corners.size(); k += 3) {
      float at = 0.0f;
      glm::vec3 p;
      if (SphereTriangle(o, d, r, ToGlm(corners[k]), ToGlm(corners[k + 1]), ToGlm(corners[k + 2]), limit, at, p)) {
        limit = at, t = at, local = p, met = true;
      }
    }
  }
  if (met) point = toWorld * local + position;
  return met;
}

// The nearest hit of a cast through the tree, which meets entities out of
// the scene's order: a tie goes to the entity later in the scene, as it does
// when every entity is tested in order.
struct Nearest {
  float distance;
  std::int64_t order = -1;
  bool Take(float t, std::uint32_t at) {
    if (t > distance || (t == distance && at < order)) return false;
    distance = t, order = at;
    return true;
  }
};

// Set by tests, to compare the tree with a test of every entity.
bool bruteForceCasts = false;

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

void HySetBruteForceCasts(bool on) { bruteForceCasts = on; }

bool HyScene::SphereCast(const LuVector& origin, const LuVector& direction, float radius, float maxDistance,
                         const HyRayFilter& filter, HyRayHit* hit) const {
  const HyHostScene& scene = static_cast<const HyHostScene&>(*this);  // the host makes no other
  const glm::vec3 o = ToGlm(origin);
  const glm::vec3 d = ToGlm(direction);
  const float length = glm::length(d);
  if (!Finite(o) || !(length > 0.0f) || !std::isfinite(length) || !std::isfinite(maxDistance) || maxDistance < 0.0f ||
      !std::isfinite(radius) || radius < 0.0f)
    return false;
  const glm::vec3 unit = d / length;
  Hy3dEntity* nearest = nullptr;
  float limit = maxDistance;
  glm::vec3 point(0.0f);
  if (bruteForceCasts) {
    for (const std::unique_ptr<HyBeObject>& object : scene.Objects()) {
      if (!HyIsChildClassOf(object.get(), HYCID_3DENTITY)) continue;
      Hy3dEntity& entity = static_cast<Hy3dEntity&>(*object);
      float t = 0.0f;
      glm::vec3 p;
      if (Skipped(entity, filter) || !SphereEntity(entity, o, unit, radius, limit, t, p)) continue;
      nearest = &entity;
      limit = t;
      point = p;
    }
  } else {
    HyCastTree& tree = *scene.cast_tree_;
    tree.Update(scene.Objects());
    Nearest best{maxDistance};
    tree.Cast(o, unit, radius, maxDistance, [&](Hy3dEntity& entity, std::uint32_t order, float within) {
      float t = 0.0f;
      glm::vec3 p;
      if (!Skipped(entity, filter) && SphereEntity(entity, o, unit, radius, within, t, p) && best.Take(t, order))
        nearest = &entity, point = p;
      return best.distance;
    });
    limit = best.distance;
  }
  if (!nearest) return false;
  if (hit) *hit = {nearest, limit, {point.x, point.y, point.z}};
  return true;
}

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
  if (bruteForceCasts) {
    for (const std::unique_ptr<HyBeObject>& object : scene.Objects()) {
      if (!HyIsChildClassOf(object.get(), HYCID_3DENTITY)) continue;
      Hy3dEntity& entity = static_cast<Hy3dEntity&>(*object);
      float t = 0.0f;
      if (Skipped(entity, filter) || !RayEntity(entity, o, unit, limit, t)) continue;
      nearest = &entity;
      limit = t;
    }
  } else {
    HyCastTree& tree = *scene.cast_tree_;
    tree.Update(scene.Objects());
    Nearest best{maxDistance};
    tree.Cast(o, unit, 0.0f, maxDistance, [&](Hy3dEntity& entity, std::uint32_t order, float within) {
      float t = 0.0f;
      if (!Skipped(entity, filter) && RayEntity(entity, o, unit, within, t) && best.Take(t, order)) nearest = &entity;
      return best.distance;
    });
    limit = best.distance;
  }
  if (!nearest) return false;
  if (hit) {
    const glm::vec3 point = o + unit * limit;
    *hit = {nearest, limit, {point.x, point.y, point.z}};
  }
  return true;
}
