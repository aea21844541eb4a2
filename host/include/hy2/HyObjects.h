// Scene objects: behavioural objects, 3D entities, cameras and target cameras.
//
// Frames are left-handed: +X right, +Y up, +Z forward; a camera looks along its
// own +Z. An entity's placement is a position and a rotation in its parent's
// frame (the world's when it has none). A referential argument names the
// entity in whose frame a vector is given; null means the world.
//
// The host's scene creates and owns every object; blocks only refer to them.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "hy2/HyApi.h"
#include "hy2/HyTypes.h"
#include "hy2/LuMath.h"

class HyLog;

class HY_API HyBeObject {
 public:
  HyBeObject(std::string name, HyLog* log) : HyBeObject(std::move(name), log, HYCID_BEOBJECT) {}
  virtual ~HyBeObject();
  HyBeObject(const HyBeObject&) = delete;
  HyBeObject& operator=(const HyBeObject&) = delete;

  // [any] The class is fixed at construction and kept as data: blocks test it
  // on every frame (HyIsChildClassOf), so it costs one load, not a virtual call.
  int GetClassId() const { return class_id_; }
  const std::string& GetName() const { return name_; }  // [any] the object's own string

 protected:
  HyBeObject(std::string name, HyLog* log, int classId);
  // Logs a refused operation (a non-finite vector, say) through the scene's log.
  void LogRefused(const char* operation) const;

 private:
  friend struct HyAbiLayout;  // pins this layout (host/src/HyAbiLayout.cpp)
  std::string name_;
  HyLog* log_;
  int class_id_;
};

class HY_API Hy3dEntity : public HyBeObject {
 public:
  Hy3dEntity(std::string name, HyLog* log);
  ~Hy3dEntity() override;

  // [block, post-render] Position of the entity's origin in ref's frame; a null position: nothing.
  void GetPosition(LuVector* position, const Hy3dEntity* ref = nullptr) const;
  // [block] Operations that place or turn the entity return HY_OK, or HY_ERR_REFUSED
  // (logged, nothing changed) when a vector is not finite or the result would
  // not be. With keepChildren the children stay where they are in the world;
  // without it they move with the entity.
  int SetPosition(const LuVector& position, const Hy3dEntity* ref = nullptr, bool keepChildren = false) {
    // In world coordinates, at the top with nothing below it (every frame of an
    // orbit about a point in the world): stored here, without a call. x * 0 is
    // 0 for every finite x and NaN otherwise: one test for the three.
    if (!ref && PlacedInline() && position.x * 0.0f + position.y * 0.0f + position.z * 0.0f == 0.0f) {
      // Float by float: see docs/performance.md.
      position_.x = position.x;
      position_.y = position.y;
      position_.z = position.z;
      return HY_OK;
    }
    return SetPositionThroughFrames(position, ref, keepChildren);
  }
  // Moves by a displacement given in ref's frame (its axes, not its origin).
  int Translate(const LuVector& displacement, const Hy3dEntity* ref = nullptr, bool keepChildren = false);
  int TranslateXYZ(float x, float y, float z, const Hy3dEntity* ref = nullptr, bool keepChildren = false);
  // Turns +Z towards the point with the least rotation from where it faces
  // now, keeping the entity's roll about its forward axis: a level camera stays
  // level, and over a pole it turns smoothly and comes out upside down rather
  // than flipping. A point on the entity's own position leaves it as it is.
  int LookAt(const LuVector& point, const Hy3dEntity* ref = nullptr, bool keepChildren = false);
  // Sets the orientation from a forward direction and an up hint, both in ref's
  // frame. An up hint parallel to the direction falls back to the nearest axis.
  int SetOrientation(const LuVector& direction, const LuVector& up, const Hy3dEntity* ref = nullptr,
                     bool keepChildren = false);
  // [block, post-render] The entity's unit axes (+Z direction, +Y up, +X
  // right) in ref's frame; any output may be null (not written).
  void GetAxes(LuVector* direction, LuVector* up, LuVector* right, const Hy3dEntity* ref = nullptr) const;
  // [block, post-render] The entity's rotation in ref's frame, a unit quaternion.
  HyQuat GetRotation(const Hy3dEntity* ref = nullptr) const {
    return ref ? RotationRelativeTo(*ref) : GetWorldRotation();
  }
  // [block] Turns the entity to a rotation given in ref's frame. One of unit
  // length within rounding is stored as it is, any other is normalised first;
  // one that is not finite, of length 0, or whose squared length is beyond a
  // float, is refused.
  int SetRotation(const HyQuat& rotation, const Hy3dEntity* ref = nullptr, bool keepChildren = false) {
    // In world coordinates, at the top with nothing below it (every aim of an
    // orbit about a point in the world): stored here, without a call. The
    // test also fails for NaN and infinities.
    const float squared =
        rotation.x * rotation.x + rotation.y * rotation.y + rotation.z * rotation.z + rotation.w * rotation.w;
    if (!ref && PlacedInline() && squared > 1.0f - kUnitRounding && squared < 1.0f + kUnitRounding) {
      rotation_ = rotation;
      return HY_OK;
    }
    return SetRotationThroughFrames(rotation, ref, keepChildren);
  }

  // [block, post-render] The entities directly below this one (the scene's),
  // in the order they were put there.
  const std::vector<Hy3dEntity*>& GetChildren() const { return children_; }
  // [block, post-render] The world's axis-aligned box (least and greatest
  // corners) around the entity and every entity below it; false, writing
  // nothing, when none of them has a box (cameras have none).
  bool GetWorldBox(LuVector* min, LuVector* max) const;
  // [block, post-render] The world transform: rotation and position of the
  // entity's frame. An entity at the top of the scene (every camera an orbit
  // moves) answers inline.
  HyQuat GetWorldRotation() const { return parent_ ? RotationThroughParents() : rotation_; }
  LuVector GetWorldPosition() const { return parent_ ? PositionThroughParents() : position_; }

 protected:
  Hy3dEntity(std::string name, HyLog* log, int classId);

 private:
  friend struct HyAbiLayout;      // pins this layout (host/src/HyAbiLayout.cpp)
  friend struct HyHierarchyWalk;  // world frames top-down (host/src/HyObjects.cpp)
  friend struct HyEntityHost;     // hierarchy and shape, the host's (host/src/HyEntityHost.h)
  // A camera at the top with nothing below it (every camera an orbit moves)
  // is placed here, inline: it has no box, so no cast meets it. Every other
  // entity is placed in HyObjects.cpp, which tells the scenes' casts it moved.
  bool PlacedInline() const { return !parent_ && children_.empty() && GetClassId() >= HYCID_CAMERA; }
  HyQuat RotationThroughParents() const;
  LuVector PositionThroughParents() const;
  // False (nothing changed) when the entity or one below it would land beyond a float.
  // An entity at the top with nothing below it stores its placement directly:
  // the caller has checked it finite, and it is its own world placement.
  bool SetWorld(const LuVector& position, const HyQuat& rotation, bool keepChildren) {
    if (!PlacedInline()) return SetWorldThroughFrames(position, rotation, keepChildren);
    position_ = position;
    rotation_ = rotation;
    return true;
  }
  // Moves that change only one of the two (every move and aim of a frame)
  // store only that one.
  // By value: see docs/performance.md.
  bool SetWorldPosition(LuVector position, bool keepChildren) {
    if (!PlacedInline()) return SetWorldThroughFrames(position, GetWorldRotation(), keepChildren);
    position_ = position;
    return true;
  }
  bool SetWorldRotation(HyQuat rotation, bool keepChildren) {
    if (!PlacedInline()) return SetWorldThroughFrames(GetWorldPosition(), rotation, keepChildren);
    rotation_ = rotation;
    return true;
  }
  bool SetWorldThroughFrames(LuVector position, HyQuat rotation, bool keepChildren);
  int SetPositionThroughFrames(const LuVector& position, const Hy3dEntity* ref, bool keepChildren);
  int SetRotationThroughFrames(const HyQuat& rotation, const Hy3dEntity* ref, bool keepChildren);
  HyQuat RotationRelativeTo(const Hy3dEntity& ref) const;
  // How far a squared length may stray from 1 for a quaternion built of unit
  // factors in floats (a few roundings) to count as unit.
  static constexpr float kUnitRounding = 1e-6f;

  Hy3dEntity* parent_ = nullptr;
  std::vector<Hy3dEntity*> children_;
  LuVector position_;  // in the parent's frame
  HyQuat rotation_;    // in the parent's frame
  // What the host keeps of the entity's shape (its size and colour, its local
  // box and triangles), behind it: none until one is set.
  struct Shape;
  Shape& OwnShape();
  static const Shape& DefaultShape();
  std::unique_ptr<Shape> shape_;
};

inline constexpr int HY_PROJECTION_PERSPECTIVE = 1;
inline constexpr int HY_PROJECTION_ORTHOGRAPHIC = 2;

class HY_API HyCamera : public Hy3dEntity {
 public:
  HyCamera(std::string name, HyLog* log) : Hy3dEntity(std::move(name), log, HYCID_CAMERA) {}

  // [block, post-render] for the getters, [block] for the setters. Horizontal
  // field of view, radians. Setters return HY_OK, or refuse (HY_ERR_REFUSED,
  // logged, the old value kept) a value that is not finite.
  float GetFieldOfView() const { return fov_; }
  int SetFieldOfView(float radians);
  float GetNearClip() const { return near_; }
  int SetNearClip(float distance);
  float GetFarClip() const { return far_; }
  int SetFarClip(float distance);
  // 1 perspective, 2 orthographic; any other value is stored and drawn as perspective.
  int GetProjectionMode() const { return projection_; }
  void SetProjectionMode(int mode) { projection_ = mode; }
  // Orthographic zoom factor: an orthographic view spans 1 / factor world
  // units horizontally, so a larger factor shows less (zooms in).
  float GetOrthographicZoom() const { return ortho_zoom_; }
  int SetOrthographicZoom(float factor);

 protected:
  HyCamera(std::string name, HyLog* log, int classId) : Hy3dEntity(std::move(name), log, classId) {}

 private:
  friend struct HyAbiLayout;  // pins this layout (host/src/HyAbiLayout.cpp)
  float fov_ = 0.8726646f;    // 50 degrees
  float near_ = 0.1f;
  float far_ = 200.0f;
  int projection_ = HY_PROJECTION_PERSPECTIVE;
  float ortho_zoom_ = 0.05f;  // a 20-unit wide view
};

class HY_API HyTargetCamera : public HyCamera {
 public:
  HyTargetCamera(std::string name, HyLog* log) : HyCamera(std::move(name), log, HYCID_TARGETCAMERA) {}

  // [block, post-render] The entity the host aims the camera at after each
  // frame's behaviours (the scene's), or null for none.
  Hy3dEntity* GetCameraTarget() const { return target_; }
  // [block] An entity of the same scene, or null: the camera is not aimed.
  void SetCameraTarget(Hy3dEntity* target) { target_ = target; }

 private:
  friend struct HyAbiLayout;  // pins this layout (host/src/HyAbiLayout.cpp)
  Hy3dEntity* target_ = nullptr;
};

// [any] True when the object is of the class or derives from it (19 <- 33 <- 34 <- 35).
// A null object is of no class. The class chain is a line, so one comparison.
inline bool HyIsChildClassOf(const HyBeObject* object, int classId) {
  if (!object) return false;
  if (classId == HYCID_BEOBJECT) return true;
  return classId >= HYCID_3DENTITY && object->GetClassId() >= classId;
}

// [block, post-render] A count that grows whenever an entity below another, or
// with another below it, is placed, turned or re-parented: while it stays the
// same, every such entity is where it was, and has the children it had. A
// block that reads a hierarchy's world placements every frame can keep them
// and read them again only when it changed.
HY_API std::uint64_t HyHierarchyChanges();
