// Camera poses for the rigs that blend between them: a pose from a camera,
// and the blend of two poses (position and field of view interpolated, the
// orientation turned along the shortest rotation).
#pragma once

#include <cmath>

#include "hy2/HyObjects.h"
#include "hy2/HyRender.h"

struct RigQuat {
  float x, y, z, w;
};

// The rotation that takes +X, +Y and +Z to right, up and forward (an
// orthonormal frame; right = up x forward in the host's left-handed frames).
inline RigQuat QuatFromAxes(const LuVector& forward, const LuVector& up) {
  const LuVector r = Cross(up, forward);
  const LuVector& u = up;
  const LuVector& f = forward;
  // The rotation matrix has the columns r, u, f; the largest of the four
  // candidates keeps the square root away from zero.
  const float trace = r.x + u.y + f.z;
  if (trace > 0.0f) {
    const float s = 2.0f * std::sqrt(1.0f + trace);
    return {(u.z - f.y) / s, (f.x - r.z) / s, (r.y - u.x) / s, 0.25f * s};
  }
  if (r.x > u.y && r.x > f.z) {
    const float s = 2.0f * std::sqrt(1.0f + r.x - u.y - f.z);
    return {0.25f * s, (u.x + r.y) / s, (f.x + r.z) / s, (u.z - f.y) / s};
  }
  if (u.y > f.z) {
    const float s = 2.0f * std::sqrt(1.0f + u.y - r.x - f.z);
    return {(u.x + r.y) / s, 0.25f * s, (f.y + u.z) / s, (f.x - r.z) / s};
  }
  const float s = 2.0f * std::sqrt(1.0f + f.z - r.x - u.y);
  return {(f.x + r.z) / s, (f.y + u.z) / s, 0.25f * s, (r.y - u.x) / s};
}

// v turned by the unit quaternion q.
inline LuVector Rotate(const RigQuat& q, const LuVector& v) {
  const LuVector axis{q.x, q.y, q.z};
  const LuVector t = Cross(axis, v) * 2.0f;
  return v + t * q.w + Cross(axis, t);
}

// From a towards b by weight along the shortest rotation (a quaternion and its
// negation are the same rotation: the one nearer a is taken).
inline RigQuat Slerp(RigQuat a, RigQuat b, float weight) {
  float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  if (dot < 0.0f) {
    b = {-b.x, -b.y, -b.z, -b.w};
    dot = -dot;
  }
  float wa = 1.0f - weight, wb = weight;
  // Nearly the same rotation: the straight blend, normalised below, is exact enough.
  if (dot < 0.9995f) {
    const float angle = std::acos(dot);
    const float sine = std::sin(angle);
    wa = std::sin((1.0f - weight) * angle) / sine;
    wb = std::sin(weight * angle) / sine;
  }
  RigQuat q{wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
  const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  return {q.x / length, q.y / length, q.z / length, q.w / length};
}

// Where the camera stands and looks now, in the world.
inline HyViewPose PoseOf(const HyCamera& camera) {
  HyViewPose pose;
  pose.position = camera.GetWorldPosition();
  camera.GetAxes(&pose.forward, &pose.up, nullptr);
  pose.fov = camera.GetFieldOfView();
  return pose;
}

// The pose at weight between from (0) and to (1); the field of view is to's
// unless blendFov.
inline HyViewPose BlendPoses(const HyViewPose& from, const HyViewPose& to, float weight, bool blendFov) {
  HyViewPose pose;
  pose.position = from.position + (to.position - from.position) * weight;
  const RigQuat q = Slerp(QuatFromAxes(from.forward, from.up), QuatFromAxes(to.forward, to.up), weight);
  pose.forward = Rotate(q, {0.0f, 0.0f, 1.0f});
  pose.up = Rotate(q, {0.0f, 1.0f, 0.0f});
  pose.fov = blendFov ? from.fov + (to.fov - from.fov) * weight : to.fov;
  return pose;
}
