#include "hy2/HyObjects.h"
#include "HyEntityHost.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

#define GLM_FORCE_XYZW_ONLY
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "HyLog.h"
#include "HyPlacementLog.h"

namespace {

glm::vec3 ToGlm(const LuVector& v) { return {v.x, v.y, v.z}; }
LuVector ToLu(const glm::vec3& v) { return {v.x, v.y, v.z}; }
glm::quat ToGlm(const HyQuat& q) { return glm::quat(q.w, q.x, q.y, q.z); }
HyQuat ToHy(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }

// x * 0 is 0 for every finite x and NaN for infinities and NaN: one test for all components.
// A non-finite point or direction stays non-finite through any frame (it is
// added to, and infinity times 0 is NaN), so testing the converted value
// covers the value given as well.
bool Finite(const glm::vec3& v) { return v.x * 0.0f + v.y * 0.0f + v.z * 0.0f == 0.0f; }
bool Finite(const LuVector& v) { return Finite(ToGlm(v)); }

// World frame of a referential (identity for none). The world's own frame is
// the common case of every per-frame move, so it skips the rotations.
struct Frame {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  bool world = true;

  glm::vec3 PointToWorld(const glm::vec3& p) const { return world ? p : position + rotation * p; }
  glm::vec3 PointFromWorld(const glm::vec3& p) const { return world ? p : glm::inverse(rotation) * (p - position); }
  glm::vec3 DirectionToWorld(const glm::vec3& d) const { return world ? d : rotation * d; }
  glm::quat RotationFromWorld(const glm::quat& q) const { return world ? q : glm::inverse(rotation) * q; }
};

void ForgetWorldPlacement(const void* entity);
void Moved();

Frame FrameOf(const Hy3dEntity* entity) {
  Frame frame;
  if (entity) {
    frame.position = ToGlm(entity->GetWorldPosition());
    frame.rotation = ToGlm(entity->GetWorldRotation());
    frame.world = false;
  }
  return frame;
}

}  // namespace

// --- HyBeObject ---

HyBeObject::HyBeObject(std::string name, HyLog* log, int classId)
    : name_(std::move(name)), log_(log), class_id_(classId) {}
HyBeObject::~HyBeObject() {
  // A kept world placement goes with its entity (the address may be reused).
  if (class_id_ >= HYCID_3DENTITY) ForgetWorldPlacement(this);
}

void HyBeObject::LogRefused(const char* operation) const {
  if (log_) log_->Error(name_ + ": " + operation + " refused: the value is not finite; the last good one is kept");
}

// --- Hy3dEntity: world placements ---
//
// An entity's world placement is its parent's composed with its own, from
// the top of the scene down. An entity close to the top composes the few
// levels above it on each query; one deeper keeps its placement between
// queries, so the trace, the renderer and the plot, reading every entity of a
// deep hierarchy after a frame's moves, compose each one once, from its
// parent's. Modules compile in the entity's layout, so the kept placements
// live here, by entity. Every change to the placement or the parent of an
// entity below the top or with something below it makes every kept placement
// stale at once (Moved), through one count of such changes.

struct HyWorldPlacement {
  glm::vec3 position;
  glm::quat rotation;
  std::uint64_t generation;  // the count of changes it was composed at
};

namespace {

std::uint64_t changes = 1;  // kept placements of an older count are stale

// Kept placements by entity, made with the first one kept (an entity's end,
// which may come while memory has run out, allocates nothing); never
// destroyed, as scenes that outlive it could be.
std::unordered_map<const void*, HyWorldPlacement>* keptPlacements = nullptr;

void ForgetWorldPlacement(const void* entity) {
  if (keptPlacements) keptPlacements->erase(entity);
}
void Moved() { ++changes; }

// An entity with at most this many levels above it composes them on each query.
constexpr int kComposedLevels = 8;

// One place for the step down a level, so every way to a placement rounds alike.
[[gnu::noinline]] void ComposeBelow(glm::vec3& position, glm::quat& rotation, const glm::vec3& local,
                                    const glm::quat& localRotation) {
  position = position + rotation * local;
  rotation = rotation * localRotation;
}

}  // namespace

std::uint64_t HyHierarchyChanges() { return changes; }

// World frames top-down, without recursion: of an entity and everything
// below it (each made once from its parent's on the way down), and of one
// entity.
struct HyHierarchyWalk {
  // visit(entity, frame) returns false to stop the walk; Below returns false when it did.
  template <class Visit>
  static bool Below(const Hy3dEntity& top, Visit&& visit) {
    std::vector<std::pair<const Hy3dEntity*, Frame>> pending{{&top, FrameOf(&top)}};
    while (!pending.empty()) {
      const auto [entity, frame] = pending.back();
      pending.pop_back();
      if (!visit(*entity, frame)) return false;
      for (const Hy3dEntity* child : entity->children_) {
        Frame below = frame;
        ComposeBelow(below.position, below.rotation, ToGlm(child->position_), ToGlm(child->rotation_));
        below.world = false;
        pending.emplace_back(child, below);
      }
    }
    return true;
  }

  // The entity's world placement, composed top-down: from the top of the
  // scene, or from the nearest kept placement above it.
  static void Of(const Hy3dEntity& entity, glm::vec3& position, glm::quat& rotation) {
    const Hy3dEntity* near[kComposedLevels + 1];
    int levels = 0;
    for (const Hy3dEntity* e = &entity; e && levels <= kComposedLevels; e = e->parent_) near[levels++] = e;
    if (!near[levels - 1]->parent_) {
      position = ToGlm(near[levels - 1]->position_);
      rotation = ToGlm(near[levels - 1]->rotation_);
      for (int i = levels - 2; i >= 0; --i)
        ComposeBelow(position, rotation, ToGlm(near[i]->position_), ToGlm(near[i]->rotation_));
      return;
    }
    // Deep: up to the top or to a placement kept since the last change, then
    // down again keeping each level's.
    try {
      if (!keptPlacements) keptPlacements = new std::unordered_map<const void*, HyWorldPlacement>;
      static std::vector<const Hy3dEntity*> above;  // reused: no allocation a query
      above.clear();
      const Hy3dEntity* e = &entity;
      for (; e->parent_; e = e->parent_) {
        const auto it = keptPlacements->find(e);
        if (it != keptPlacements->end() && it->second.generation == changes) {
          position = it->second.position;
          rotation = it->second.rotation;
          break;
        }
        above.push_back(e);
      }
      if (!e->parent_) {
        position = ToGlm(e->position_);
        rotation = ToGlm(e->rotation_);
      }
      for (auto level = above.rbegin(); level != above.rend(); ++level) {
        ComposeBelow(position, rotation, ToGlm((*level)->position_), ToGlm((*level)->rotation_));
        keptPlacements->insert_or_assign(*level, HyWorldPlacement{position, rotation, changes});
      }
    } catch (const std::bad_alloc&) {
      ComposeFromTheTop(entity, position, rotation);  // no memory to keep placements in
    }
  }

  // The same composition keeping nothing: each level found again from the
  // entity, so a query allocates nothing, in the square of the depth.
  static void ComposeFromTheTop(const Hy3dEntity& entity, glm::vec3& position, glm::quat& rotation) {
    int depth = 0;
    const Hy3dEntity* top = &entity;
    for (; top->parent_; top = top->parent_) ++depth;
    position = ToGlm(top->position_);
    rotation = ToGlm(top->rotation_);
    for (int level = depth - 1; level >= 0; --level) {
      const Hy3dEntity* e = &entity;
      for (int up = 0; up < level; ++up) e = e->parent_;
      ComposeBelow(position, rotation, ToGlm(e->position_), ToGlm(e->rotation_));
    }
  }
};

HyQuat Hy3dEntity::RotationThroughParents() const {
  glm::vec3 position;
  glm::quat rotation;
  HyHierarchyWalk::Of(*this, position, rotation);
  return ToHy(rotation);
}

LuVector Hy3dEntity::PositionThroughParents() const {
  glm::vec3 position;
  glm::quat rotation;
  HyHierarchyWalk::Of(*this, position, rotation);
  return ToLu(position);
}

namespace {
// The entity and everything below it stand at finite world positions.
bool WorldFinite(const Hy3dEntity& entity) {
  return HyHierarchyWalk::Below(entity, [](const Hy3dEntity&, const Frame& frame) { return Finite(frame.position); });
}
}  // namespace

bool Hy3dEntity::SetWorldThroughFrames(LuVector position, HyQuat rotation, bool keepChildren) {
  HyNotePlacement(this);
  // A finite world placement may still lie beyond a float in the parent's
  // frame, or carry a child there: such a move is undone and refused.
  const LuVector oldPosition = position_;
  const HyQuat oldRotation = rotation_;
  const auto place = [&] {
    const Frame parent = FrameOf(parent_);
    position_ = ToLu(parent.PointFromWorld(ToGlm(position)));
    rotation_ = ToHy(glm::normalize(parent.RotationFromWorld(ToGlm(rotation))));
    Moved();
  };
  // Nothing to put back (every per-frame move of a camera): no placements to build.
  if (!keepChildren || children_.empty()) {
    place();
    if (WorldFinite(*this)) return true;
    position_ = oldPosition;
    rotation_ = oldRotation;
    Moved();
    return false;
  }

  // With keepChildren, remember where the children are so they can be put back.
  struct Placement {
    Hy3dEntity* child;
    LuVector position, local;
    HyQuat rotation, localRotation;
  };
  Placement kept[16];
  std::vector<Placement> more;  // only for entities with many children
  const std::size_t count = children_.size();
  if (count > 16) more.resize(count);
  Placement* placements = count > 16 ? more.data() : kept;
  for (std::size_t i = 0; i < count; ++i) {
    Hy3dEntity* child = children_[i];
    placements[i] = {child, child->GetWorldPosition(), child->position_, child->GetWorldRotation(), child->rotation_};
  }
  place();
  bool ok = Finite(GetWorldPosition());
  for (std::size_t i = 0; i < count; ++i)
    ok = placements[i].child->SetWorld(placements[i].position, placements[i].rotation, false) && ok;
  if (ok) return true;
  position_ = oldPosition;
  rotation_ = oldRotation;
  for (std::size_t i = 0; i < count; ++i) {
    placements[i].child->position_ = placements[i].local;
    placements[i].child->rotation_ = placements[i].localRotation;
  }
  Moved();
  return false;
}

void Hy3dEntity::GetPosition(LuVector* position, const Hy3dEntity* ref) const {
  if (!position) return;
  *position = ToLu(FrameOf(ref).PointFromWorld(ToGlm(GetWorldPosition())));
}

int Hy3dEntity::SetPositionThroughFrames(const LuVector& position, const Hy3dEntity* ref, bool keepChildren) {
  const glm::vec3 world = FrameOf(ref).PointToWorld(ToGlm(position));
  if (!Finite(world)) {
    LogRefused("SetPosition");
    return HY_ERR_REFUSED;
  }
  if (!SetWorldPosition(ToLu(world), keepChildren)) return LogRefused("SetPosition"), HY_ERR_REFUSED;
  return HY_OK;
}

int Hy3dEntity::SetRotationThroughFrames(const HyQuat& rotation, const Hy3dEntity* ref, bool keepChildren) {
  const glm::quat q = ToGlm(rotation);
  const float squared = glm::dot(q, q);
  if (!(squared > 0.0f && squared <= std::numeric_limits<float>::max())) {
    LogRefused("SetRotation");
    return HY_ERR_REFUSED;
  }
  const glm::quat world = glm::normalize(FrameOf(ref).rotation * (q * (1.0f / std::sqrt(squared))));
  if (!SetWorldRotation(ToHy(world), keepChildren)) return LogRefused("SetRotation"), HY_ERR_REFUSED;
  return HY_OK;
}

HyQuat Hy3dEntity::RotationRelativeTo(const Hy3dEntity& ref) const {
  return ToHy(FrameOf(&ref).RotationFromWorld(ToGlm(GetWorldRotation())));
}

int Hy3dEntity::Translate(const LuVector& displacement, const Hy3dEntity* ref, bool keepChildren) {
  const glm::vec3 world = ToGlm(GetWorldPosition()) + FrameOf(ref).DirectionToWorld(ToGlm(displacement));
  if (!Finite(world)) {
    LogRefused("Translate");
    return HY_ERR_REFUSED;
  }
  if (!SetWorldPosition(ToLu(world), keepChildren)) return LogRefused("Translate"), HY_ERR_REFUSED;
  return HY_OK;
}

int Hy3dEntity::TranslateXYZ(float x, float y, float z, const Hy3dEntity* ref, bool keepChildren) {
  return Translate(LuVector{x, y, z}, ref, keepChildren);
}

namespace {

// The rotated unit axes of a unit quaternion in closed form (a general rotation
// of (0, 0, 1) still multiplies by the zeros: the compiler may not drop them).
glm::vec3 ForwardOf(const glm::quat& q) {
  return {2.0f * (q.x * q.z + q.w * q.y), 2.0f * (q.y * q.z - q.w * q.x), 1.0f - 2.0f * (q.x * q.x + q.y * q.y)};
}
glm::vec3 UpOf(const glm::quat& q) {
  return {2.0f * (q.x * q.y - q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z), 2.0f * (q.y * q.z + q.w * q.x)};
}
glm::vec3 RightOf(const glm::quat& q) {
  return {1.0f - 2.0f * (q.y * q.y + q.z * q.z), 2.0f * (q.x * q.y + q.w * q.z), 2.0f * (q.x * q.z - q.w * q.y)};
}

constexpr float kNearVertical = 0.9999f;  // |forward . Y| beyond this: no horizon to keep

// A positive multiple of the rotation whose axes, times scale, are right, up
// and forward: glm's quat_cast with scale in place of 1, so the axes need not
// be divided by their length first. The caller normalises.
glm::quat FromScaledAxes(const glm::vec3& right, const glm::vec3& up, const glm::vec3& forward, float scale) {
  const float fourX = right.x - up.y - forward.z;
  const float fourY = up.y - right.x - forward.z;
  const float fourZ = forward.z - right.x - up.y;
  const float fourW = right.x + up.y + forward.z;
  // (w, x, y, z); the largest component comes from the diagonal, the others
  // from sums and differences of the off-diagonal terms, as quat_cast chooses.
  if (fourW >= fourX && fourW >= fourY && fourW >= fourZ)
    return glm::quat(scale + fourW, up.z - forward.y, forward.x - right.z, right.y - up.x);
  if (fourX >= fourY && fourX >= fourZ)
    return glm::quat(up.z - forward.y, scale + fourX, right.y + up.x, forward.x + right.z);
  if (fourY >= fourZ) return glm::quat(forward.x - right.z, right.y + up.x, scale + fourY, up.z + forward.y);
  return glm::quat(right.y - up.x, forward.x + right.z, up.z + forward.y, scale + fourZ);
}

// The rotation that turns an entity from its frame (forward, up) to face
// wanted (a unit vector whose horizontal part has length horizontal), as a
// positive multiple: the caller normalises.
//
// The forward axis takes the least rotation. The up axis keeps the roll the
// entity had about its forward axis, measured against the world vertical, so a
// level camera orbiting a point stays level instead of slowly rolling. Over a
// pole the up axis keeps its sense rather than flipping: the entity comes out
// upside down, the way it was carried. Facing straight up or down there is no
// horizon to measure roll against, and the up axis follows the least rotation.
//
// This runs on every orbit frame, and the square roots and divisions that
// follow one another set its time, so none is taken that a later step can
// fold in. The roll's cosine and sine are the up and right axes' heights (u.y,
// r.y); the new up is u.y * level + r.y * across, where level (the vertical
// without its part along wanted) and across (wanted x Y) are perpendicular and
// both as long as horizontal. It is left that long times |(u.y, r.y)|, and
// the forward axis is scaled to match, so the orientation comes out of the
// scaled axes with no division. The least rotation's carried up decides only
// the new up's sense, so it is used times 1 + cosine, a positive factor.
glm::quat TurnToFace(const glm::quat& rotation, const glm::vec3& wanted, float horizontal) {
  const glm::vec3 forward = ForwardOf(rotation);
  const glm::vec3 up = UpOf(rotation);
  const float cosine = glm::dot(forward, wanted);
  const bool behind = cosine < -0.999999f;  // straight behind: half a turn about up
  const glm::vec3 axis = glm::cross(forward, wanted);
  if (std::abs(forward.y) > kNearVertical || std::abs(wanted.y) > kNearVertical) {
    const glm::quat least =
        behind ? glm::angleAxis(glm::pi<float>(), up) : glm::quat(1.0f + cosine, axis.x, axis.y, axis.z);
    return least * rotation;
  }
  // Up carried by the least rotation, u c + a x u + a (a . u) / (1 + c) with a = f x w, times 1 + c.
  const glm::vec3 carriedUp =
      behind ? up : (up * cosine + glm::cross(axis, up)) * (1.0f + cosine) + axis * glm::dot(axis, up);

  const float upHeight = up.y;
  const float rightHeight = up.z * forward.x - up.x * forward.z;  // r = u x f (left-handed)
  const glm::vec3 level(-wanted.y * wanted.x, 1.0f - wanted.y * wanted.y, -wanted.y * wanted.z);
  const glm::vec3 across(-wanted.z, 0.0f, wanted.x);
  const float scale = std::sqrt(upHeight * upHeight + rightHeight * rightHeight) * horizontal;
  glm::vec3 newUp = upHeight * level + rightHeight * across;
  if (glm::dot(newUp, carriedUp) < 0.0f) newUp = -newUp;  // keep its sense
  // Left-handed: right = up x forward.
  return FromScaledAxes(glm::cross(newUp, wanted), newUp, wanted * scale, scale);
}

}  // namespace

int Hy3dEntity::LookAt(const LuVector& point, const Hy3dEntity* ref, bool keepChildren) {
  const glm::vec3 target = FrameOf(ref).PointToWorld(ToGlm(point));
  if (!Finite(target)) {
    LogRefused("LookAt");
    return HY_ERR_REFUSED;
  }
  const LuVector position = GetWorldPosition();
  const glm::vec3 from = ToGlm(position);
  const glm::vec3 offset = target - from;
  // Nowhere to turn to: the point within a millionth of the distance from the origin (at least 1).
  const float squared = glm::dot(offset, offset);
  if (!(squared > 1e-12f * std::max(1.0f, glm::dot(from, from)))) return HY_OK;
  // The length and the horizontal length side by side, then one division for both.
  const float inverse = 1.0f / std::sqrt(squared);
  const float horizontal = std::sqrt(offset.x * offset.x + offset.z * offset.z) * inverse;
  const glm::quat turned = TurnToFace(ToGlm(GetWorldRotation()), offset * inverse, horizontal);
  // A positive, finite squared length bounds every component, so the
  // normalised rotation is finite exactly when it is: one test for the four.
  const float lengthSquared = glm::dot(turned, turned);
  if (!(lengthSquared > 0.0f && lengthSquared <= std::numeric_limits<float>::max())) {
    LogRefused("LookAt");
    return HY_ERR_REFUSED;
  }
  const glm::quat result = turned * (1.0f / std::sqrt(lengthSquared));
  if (!SetWorldRotation(ToHy(result), keepChildren)) return LogRefused("LookAt"), HY_ERR_REFUSED;
  return HY_OK;
}

int Hy3dEntity::SetOrientation(const LuVector& direction, const LuVector& up, const Hy3dEntity* ref,
                               bool keepChildren) {
  const Frame frame = FrameOf(ref);
  glm::vec3 z = frame.rotation * ToGlm(direction);
  glm::vec3 hint = frame.rotation * ToGlm(up);
  if (!Finite(z) || !Finite(hint) || glm::length(z) < 1e-12f) {
    LogRefused("SetOrientation");
    return HY_ERR_REFUSED;
  }
  z = glm::normalize(z);
  if (glm::length(hint) < 1e-12f || glm::length(glm::cross(hint, z)) < 1e-6f * glm::length(hint))
    hint = std::abs(z.y) < 0.99f ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, 1);
  // Left-handed: right = up x forward, up = forward x right.
  const glm::vec3 x = glm::normalize(glm::cross(hint, z));
  const glm::vec3 y = glm::cross(z, x);
  const glm::quat rotation = glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
  if (!SetWorldRotation(ToHy(rotation), keepChildren)) return LogRefused("SetOrientation"), HY_ERR_REFUSED;
  return HY_OK;
}

void Hy3dEntity::GetAxes(LuVector* direction, LuVector* up, LuVector* right, const Hy3dEntity* ref) const {
  const glm::quat relative = FrameOf(ref).RotationFromWorld(ToGlm(GetWorldRotation()));
  if (direction) *direction = ToLu(ForwardOf(relative));
  if (up) *up = ToLu(UpOf(relative));
  if (right) *right = ToLu(RightOf(relative));
}

int HyEntityHost::SetParent(Hy3dEntity& e, Hy3dEntity* parent) {
  HyNotePlacement(&e);
  for (const Hy3dEntity* p = parent; p; p = p->parent_)
    if (p == &e) return HY_ERR_REFUSED;
  const LuVector position = e.GetWorldPosition();
  const HyQuat rotation = ToHy(glm::normalize(ToGlm(e.GetWorldRotation())));
  Hy3dEntity* const oldParent = e.parent_;
  std::ptrdiff_t oldIndex = 0;
  if (e.parent_) {
    auto& siblings = e.parent_->children_;
    oldIndex = std::find(siblings.begin(), siblings.end(), &e) - siblings.begin();
    siblings.erase(siblings.begin() + oldIndex);
  }
  e.parent_ = parent;
  if (e.parent_) e.parent_->children_.push_back(&e);
  Moved();
  if (e.SetWorld(position, rotation, false)) return HY_OK;
  // Its world position lies beyond a float in the new parent's frame: back where it was.
  if (e.parent_) e.parent_->children_.pop_back();
  e.parent_ = oldParent;
  if (e.parent_) e.parent_->children_.insert(e.parent_->children_.begin() + oldIndex, &e);
  Moved();
  e.LogRefused("SetParent");
  return HY_ERR_REFUSED;
}

int HyEntityHost::SetLocalPlacement(Hy3dEntity& e, Hy3dEntity* parent, const LuVector& position,
                                    const HyQuat& rotation) {
  HyNotePlacement(&e);
  const glm::quat q = ToGlm(rotation);
  const float squared = glm::dot(q, q);
  if (!Finite(position) || !(squared > 0.0f && squared <= std::numeric_limits<float>::max())) {
    e.LogRefused("SetLocalPlacement");
    return HY_ERR_REFUSED;
  }
  if (parent != e.parent_) {
    // Only an entity with something below it can be above its new parent.
    if (parent == &e) return HY_ERR_REFUSED;
    if (!e.children_.empty())
      for (const Hy3dEntity* p = parent; p; p = p->parent_)
        if (p == &e) return HY_ERR_REFUSED;
    if (e.parent_) std::erase(e.parent_->children_, &e);
    e.parent_ = parent;
    if (e.parent_) e.parent_->children_.push_back(&e);
  }
  e.position_ = position;
  e.rotation_ = ToHy(q * (1.0f / std::sqrt(squared)));
  Moved();
  return HY_OK;
}

// --- HyCamera ---

int HyCamera::SetFieldOfView(float radians) {
  if (!std::isfinite(radians)) return LogRefused("SetFieldOfView"), HY_ERR_REFUSED;
  fov_ = radians;
  return HY_OK;
}

int HyCamera::SetNearClip(float distance) {
  if (!std::isfinite(distance)) return LogRefused("SetNearClip"), HY_ERR_REFUSED;
  near_ = distance;
  return HY_OK;
}

int HyCamera::SetFarClip(float distance) {
  if (!std::isfinite(distance)) return LogRefused("SetFarClip"), HY_ERR_REFUSED;
  far_ = distance;
  return HY_OK;
}

int HyCamera::SetOrthographicZoom(float factor) {
  if (!std::isfinite(factor)) return LogRefused("SetOrthographicZoom"), HY_ERR_REFUSED;
  ortho_zoom_ = factor;
  return HY_OK;
}

// --- Shape: size, colour, boxes, triangles ---

struct Hy3dEntity::Shape {
  float size = 1.0f;
  LuColor color{0.7f, 0.7f, 0.7f, 1.0f};
  LuVector boxMin, boxMax;              // the local box when ownBox
  std::span<const LuVector> triangles;  // the caller's storage
  bool ownBox = false;
};

const Hy3dEntity::Shape& Hy3dEntity::DefaultShape() {
  static const Shape shape;
  return shape;
}

Hy3dEntity::Hy3dEntity(std::string name, HyLog* log) : Hy3dEntity(std::move(name), log, HYCID_3DENTITY) {}
Hy3dEntity::Hy3dEntity(std::string name, HyLog* log, int classId) : HyBeObject(std::move(name), log, classId) {}
Hy3dEntity::~Hy3dEntity() = default;

Hy3dEntity::Shape& Hy3dEntity::OwnShape() {
  if (!shape_) shape_ = std::make_unique<Shape>();
  return *shape_;
}

float HyEntityHost::GetSize(const Hy3dEntity& e) { return (e.shape_ ? *e.shape_ : Hy3dEntity::DefaultShape()).size; }
void HyEntityHost::SetSize(Hy3dEntity& e, float size) {
  HyNotePlacement(&e);
  e.OwnShape().size = size;
}
LuColor HyEntityHost::GetColor(const Hy3dEntity& e) {
  return (e.shape_ ? *e.shape_ : Hy3dEntity::DefaultShape()).color;
}
void HyEntityHost::SetColor(Hy3dEntity& e, const LuColor& color) { e.OwnShape().color = color; }
bool HyEntityHost::HasBoxOfItsOwn(const Hy3dEntity& e) { return e.shape_ && e.shape_->ownBox; }
void HyEntityHost::SetLocalTriangles(Hy3dEntity& e, std::span<const LuVector> corners) {
  HyNotePlacement(&e);
  e.OwnShape().triangles = corners;
}
std::span<const LuVector> HyEntityHost::GetLocalTriangles(const Hy3dEntity& e) {
  return e.shape_ ? e.shape_->triangles : std::span<const LuVector>{};
}

void HyEntityHost::SetLocalBox(Hy3dEntity& e, const LuVector& min, const LuVector& max) {
  HyNotePlacement(&e);
  Hy3dEntity::Shape& shape = e.OwnShape();
  shape.boxMin = min;
  shape.boxMax = max;
  shape.ownBox = true;
}

bool HyEntityHost::GetLocalBox(const Hy3dEntity& e, LuVector* min, LuVector* max) {
  if (HyIsChildClassOf(&e, HYCID_CAMERA)) return false;
  const Hy3dEntity::Shape& shape = e.shape_ ? *e.shape_ : Hy3dEntity::DefaultShape();
  LuVector lo = shape.boxMin, hi = shape.boxMax;
  if (!shape.ownBox) {
    const float half = 0.5f * shape.size;
    lo = {-half, -half, -half};
    hi = {half, half, half};
  }
  if (!(lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z)) return false;
  if (min) *min = lo;
  if (max) *max = hi;
  return true;
}

namespace {
// Grows [lo, hi] by the local boxes of the entity and those below it, turned into the world.
void GrowWorldBox(const Hy3dEntity& top, glm::vec3& lo, glm::vec3& hi, bool& any) {
  HyHierarchyWalk::Below(top, [&](const Hy3dEntity& entity, const Frame& frame) {
    LuVector min, max;
    if (!HyEntityHost::GetLocalBox(entity, &min, &max)) return true;
    for (int corner = 0; corner < 8; ++corner) {
      const glm::vec3 local(corner & 1 ? max.x : min.x, corner & 2 ? max.y : min.y, corner & 4 ? max.z : min.z);
      const glm::vec3 world = frame.PointToWorld(local);
      lo = any ? glm::min(lo, world) : world;
      hi = any ? glm::max(hi, world) : world;
      any = true;
    }
    return true;
  });
}
}  // namespace

bool Hy3dEntity::GetWorldBox(LuVector* min, LuVector* max) const {
  glm::vec3 lo(0.0f), hi(0.0f);
  bool any = false;
  GrowWorldBox(*this, lo, hi, any);
  if (!any) return false;
  if (min) *min = ToLu(lo);
  if (max) *max = ToLu(hi);
  return true;
}
