#include "rigs/BlendMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "rigs/Pose.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

LuVector Unit(const LuVector& v, const LuVector& fallback) {
  const float length = Magnitude(v);
  return length > 1e-6f ? v * (1.0f / length) : fallback;
}

// An angle in (-pi, pi].
float Wrap(float angle) {
  angle = std::remainder(angle, 2.0f * kPi);
  return angle <= -kPi ? angle + 2.0f * kPi : angle;
}

float Lerp(float a, float b, float w) { return a + (b - a) * w; }

// The quaternion product a b (b first, then a).
RigQuat Multiply(const RigQuat& a, const RigQuat& b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// The turn by |v| radians about v's direction.
RigQuat FromRotationVector(const LuVector& v) {
  const float angle = Magnitude(v);
  if (!(angle > 1e-9f)) return {0.0f, 0.0f, 0.0f, 1.0f};
  const float s = std::sin(0.5f * angle) / angle;
  return {v.x * s, v.y * s, v.z * s, std::cos(0.5f * angle)};
}

// The rotation vector of a unit quaternion, the short way round.
LuVector ToRotationVector(RigQuat q) {
  if (q.w < 0.0f) q = {-q.x, -q.y, -q.z, -q.w};
  const LuVector axis{q.x, q.y, q.z};
  const float s = Magnitude(axis);
  if (!(s > 1e-9f)) return axis * 2.0f;
  return axis * (2.0f * std::atan2(s, q.w) / s);
}

// a turned towards b by weight of the angle between them; unit vectors. Two
// opposite directions turn about the vertical (about X when they are vertical).
LuVector TurnTowards(const LuVector& a, const LuVector& b, float weight) {
  const float c = std::clamp(Dot(a, b), -1.0f, 1.0f);
  LuVector axis = Cross(a, b);
  float s = Magnitude(axis);
  if (s < 1e-6f) {
    if (c > 0.0f) return a;
    const LuVector up{0.0f, 1.0f, 0.0f};
    axis = Unit(up - a * Dot(a, up), {1.0f, 0.0f, 0.0f});
    s = 0.0f;
  } else {
    axis = axis * (1.0f / s);
  }
  const float angle = std::atan2(s, c) * weight;
  // Rodrigues' rotation with axis perpendicular to a.
  return a * std::cos(angle) + Cross(axis, a) * std::sin(angle);
}

// A direction as the turn about the vertical (from +Z towards +X) and the
// pitch (up positive). A vertical direction takes fallbackYaw.
float YawOf(const LuVector& v, float fallbackYaw) {
  const float horizontal = std::sqrt(v.x * v.x + v.z * v.z);
  return horizontal > 1e-5f ? std::atan2(v.x, v.z) : fallbackYaw;
}
float PitchOf(const LuVector& v) { return std::asin(std::clamp(v.y, -1.0f, 1.0f)); }

// A pose's aim as yaw, pitch and roll: the roll is the up's turn from the
// level up about the forward. A pose looking straight up or down takes its
// yaw from its up (looking down, up points the way it would face).
struct Aim {
  float yaw, pitch, roll;
};
LuVector ForwardOf(float yaw, float pitch) {
  return {std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
}
LuVector LevelUpOf(float yaw, float pitch) {
  return {-std::sin(yaw) * std::sin(pitch), std::cos(pitch), -std::cos(yaw) * std::sin(pitch)};
}
LuVector LevelRightOf(float yaw) { return {std::cos(yaw), 0.0f, -std::sin(yaw)}; }
Aim AimOf(const HyViewPose& pose) {
  const LuVector& f = pose.forward;
  const float upYaw = f.y < 0.0f ? std::atan2(pose.up.x, pose.up.z) : std::atan2(-pose.up.x, -pose.up.z);
  const float yaw = YawOf(f, upYaw);
  const float pitch = PitchOf(f);
  const float roll = std::atan2(Dot(pose.up, LevelRightOf(yaw)), Dot(pose.up, LevelUpOf(yaw, pitch)));
  return {yaw, pitch, roll};
}

// The position part of a curved blend.
LuVector CurvedPosition(const LuVector& from, const LuVector& to, float w, int style, const LuVector& pivot) {
  const LuVector u0 = from - pivot, u1 = to - pivot;
  if (style == kBlendCylindrical) {
    const float r0 = std::sqrt(u0.x * u0.x + u0.z * u0.z), r1 = std::sqrt(u1.x * u1.x + u1.z * u1.z);
    const float a1 = std::atan2(u1.x, u1.z);
    const float a0 = r0 > 1e-6f ? std::atan2(u0.x, u0.z) : a1;
    const float a = a0 + Wrap((r1 > 1e-6f ? a1 : a0) - a0) * w;
    const float r = Lerp(r0, r1, w);
    return pivot + LuVector(std::sin(a) * r, Lerp(u0.y, u1.y, w), std::cos(a) * r);
  }
  const float d0 = Magnitude(u0), d1 = Magnitude(u1);
  if (d0 < 1e-6f || d1 < 1e-6f) return from + (to - from) * w;  // on the pivot: no direction to turn
  return pivot + TurnTowards(u0 * (1.0f / d0), u1 * (1.0f / d1), w) * Lerp(d0, d1, w);
}

}  // namespace

HyViewPose Coast(const MovingView& view, float tS, float durationS) {
  const float t = std::clamp(tS, 0.0f, std::max(durationS, 0.0f));
  const float g = durationS > 0.0f ? t - t * t / (2.0f * durationS) : 0.0f;
  HyViewPose pose = view.pose;
  pose.position = view.pose.position + view.velocity * g;
  const RigQuat q = Multiply(FromRotationVector(view.turn * g), QuatFromAxes(view.pose.forward, view.pose.up));
  pose.forward = Rotate(q, {0.0f, 0.0f, 1.0f});
  pose.up = Rotate(q, {0.0f, 1.0f, 0.0f});
  pose.fov = view.pose.fov + view.fovRate * g;
  return pose;
}

MovingView Moved(const MovingView& before, const HyViewPose& now, float ms) {
  MovingView moved = before;
  moved.pose = now;
  if (!(ms > 0.0f)) return moved;
  const float perSecond = 1000.0f / ms;
  moved.velocity = (now.position - before.pose.position) * perSecond;
  const RigQuat q0 = QuatFromAxes(before.pose.forward, before.pose.up);
  const RigQuat q1 = QuatFromAxes(now.forward, now.up);
  moved.turn = ToRotationVector(Multiply(q1, {-q0.x, -q0.y, -q0.z, q0.w})) * perSecond;
  moved.fovRate = (now.fov - before.pose.fov) * perSecond;
  return moved;
}

LuVector DefaultPivot(const HyViewPose& a, const HyViewPose& b) {
  const LuVector w0 = a.position - b.position;
  const float ab = Dot(a.forward, b.forward), d = Dot(a.forward, w0), e = Dot(b.forward, w0);
  const float denominator = 1.0f - ab * ab;  // unit forwards
  if (denominator > 1e-4f) {
    const float s = (ab * e - d) / denominator, t = (e - ab * d) / denominator;
    if (s > 0.0f && t > 0.0f) return (a.position + a.forward * s + b.position + b.forward * t) * 0.5f;
  }
  const float apart = Magnitude(w0);
  const float ahead = apart > 1e-6f ? apart : 1.0f;
  return (a.position + a.forward * ahead + b.position + b.forward * ahead) * 0.5f;
}

HyViewPose BlendStyled(const HyViewPose& from, const HyViewPose& to, float weight, int style, const LuVector& pivot,
                       bool blendFov) {
  if (style != kBlendSpherical && style != kBlendCylindrical) return BlendPoses(from, to, weight, blendFov);
  HyViewPose pose;
  pose.position = CurvedPosition(from.position, to.position, weight, style, pivot);
  pose.fov = blendFov ? Lerp(from.fov, to.fov, weight) : to.fov;

  // Each pose's aim relative to its line to the pivot, interpolated, on top of
  // the blended line to the pivot.
  const Aim a0 = AimOf(from), a1 = AimOf(to);
  const LuVector look0 = Unit(pivot - from.position, from.forward), look1 = Unit(pivot - to.position, to.forward);
  const LuVector look = Unit(pivot - pose.position, TurnTowards(look0, look1, weight));
  const float yaw0 = YawOf(look0, a0.yaw), yaw1 = YawOf(look1, a1.yaw);
  const float lookYaw = YawOf(look, yaw0 + Wrap(yaw1 - yaw0) * weight);
  const float yaw = lookYaw + Lerp(Wrap(a0.yaw - yaw0), Wrap(a1.yaw - yaw1), weight);
  const float pitch = std::clamp(PitchOf(look) + Lerp(a0.pitch - PitchOf(look0), a1.pitch - PitchOf(look1), weight),
                                 -0.5f * kPi, 0.5f * kPi);
  const float roll = Lerp(a0.roll, a0.roll + Wrap(a1.roll - a0.roll), weight);
  pose.forward = ForwardOf(yaw, pitch);
  pose.up = LevelUpOf(yaw, pitch) * std::cos(roll) + LevelRightOf(yaw) * std::sin(roll);
  return pose;
}
