#include "movement/OrbitAim.h"

#include <cmath>

namespace {

// LookAt's bounds: beyond kNearVertical of |forward . Y| there is no horizon
// to keep, and a cosine below kBehind between the old and new forward axes is
// half a turn.
constexpr float kNearVertical = 0.9999f;
constexpr float kBehind = -0.999999f;

LuVector Cross(const LuVector& a, const LuVector& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// (a * b) for quaternions held as (x, y, z, w).
HyQuat Multiply(const HyQuat& a, const HyQuat& b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

}  // namespace

OrbitHalfAngles HalfAnglesOf(float h, float v) {
  return {std::sin(0.5f * h), std::cos(0.5f * h), std::sin(0.5f * v), std::cos(0.5f * v)};
}

LuVector DirectionOf(const OrbitHalfAngles& half) {
  const float sinV = 2.0f * half.sinV * half.cosV;
  const float cosV = (half.cosV - half.sinV) * (half.cosV + half.sinV);
  const float sinH = 2.0f * half.sinH * half.cosH;
  const float cosH = (half.cosH - half.sinH) * (half.cosH + half.sinH);
  return {sinV * cosH, cosV, sinV * sinH};
}

// Facing the centre along w = -DirectionOf(half), the camera's level
// orientation turns by psi = -H - pi/2 about Y after theta = pi/2 - V about X:
// (+Z turned so is w for every V; its up axis U points up while sin V > 0 and
// down beyond a pole, turning smoothly over it). Its half-angle factors are
// sums and differences of the half angles' sines and cosines over sqrt 2, so
// the level quaternion takes products only.
//
// LookAt's up axis, written in the level axes U and R (right), is
// s (a U - b R) / n with a and b the current up and right axes' heights (the
// roll it keeps), n = |(a, b)|, and s the sign that keeps the up axis's sense
// against the current up carried by the least turn. That is the level
// orientation turned about its forward axis by the roll phi, cos phi = s a / n,
// sin phi = s b / n; phi's half-angle quaternion depends on the current
// rotation alone, so its square roots need not wait on the new angles.
bool FacingTheCentre(const HyQuat& rotation, const OrbitHalfAngles& half, HyQuat& facing) {
  const HyQuat& q = rotation;
  const LuVector forward{2.0f * (q.x * q.z + q.w * q.y), 2.0f * (q.y * q.z - q.w * q.x),
                         1.0f - 2.0f * (q.x * q.x + q.y * q.y)};
  const LuVector up{2.0f * (q.x * q.y - q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z),
                    2.0f * (q.y * q.z + q.w * q.x)};
  const LuVector direction = DirectionOf(half);
  if (std::abs(forward.y) > kNearVertical || std::abs(direction.y) > kNearVertical) return false;

  // The roll as (cos, sin) of a half turn's multiple: (n + a, b), or (b, n - a)
  // (the same turn) where a < 0, so that no sum comes near 0.
  const float a = up.y;
  const float b = up.z * forward.x - up.x * forward.z;  // right = up x forward (left-handed)
  const float n = std::sqrt(a * a + b * b);
  const float scale = 1.0f / std::sqrt(2.0f * n * (n + std::abs(a)));
  float rollCos = (a >= 0.0f ? n + a : b) * scale;
  float rollSin = (a >= 0.0f ? b : n - a) * scale;

  // The sense: the new up against the current up carried by the least turn
  // from forward to w (u c + k x u + k (k . u) / (1 + c), times 1 + c > 0).
  const float sinV = 2.0f * half.sinV * half.cosV;
  const float sinH = 2.0f * half.sinH * half.cosH;
  const float cosH = (half.cosH - half.sinH) * (half.cosH + half.sinH);
  const LuVector wanted = -direction;
  const float cosine = Dot(forward, wanted);
  const LuVector axis = Cross(forward, wanted);
  const LuVector carried =
      cosine < kBehind ? up : (up * cosine + Cross(axis, up)) * (1.0f + cosine) + axis * Dot(axis, up);
  const LuVector levelUp{-cosH * direction.y, sinV, -sinH * direction.y};
  const LuVector levelRight{-sinH, 0.0f, cosH};
  if (Dot(levelUp * a - levelRight * b, carried) < 0.0f) {  // half a turn more: (cos, sin) to (-sin, cos)
    const float turned = -rollSin;
    rollSin = rollCos;
    rollCos = turned;
  }

  // The level orientation (psi about Y, then theta about X), then the roll about Z.
  const float yawCos = half.cosH - half.sinH, yawSin = -(half.sinH + half.cosH);    // sqrt 2 cos, sin of psi / 2
  const float pitchCos = half.cosV + half.sinV, pitchSin = half.cosV - half.sinV;  // sqrt 2 cos, sin of theta / 2
  const HyQuat level{0.5f * yawCos * pitchSin, 0.5f * yawSin * pitchCos, -0.5f * yawSin * pitchSin,
                     0.5f * yawCos * pitchCos};
  facing = Multiply(level, {0.0f, 0.0f, rollSin, rollCos});
  return true;
}
