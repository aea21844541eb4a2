#include "movement/OrbitAim.h"

#include <cmath>

namespace {

// LookAt's bounds: beyond kNearVertical of |forward . Y| there is no horizon
// to keep, and a cosine below kBehind between the old and new forward axes is
// half a turn.
constexpr float kNearVertical = 0.9999f;
constexpr float kBehind = -0.999999f;

// q turned about its own Z axis by the half-angle quaternion (0, 0, sin, cos):
// the product q * (0, 0, sin, cos) without the terms that multiply its zeros.
HyQuat TurnedAboutZ(const HyQuat& q, float sin, float cos) {
  return {q.x * cos + q.y * sin, q.y * cos - q.x * sin, q.z * cos + q.w * sin, q.w * cos - q.z * sin};
}

}  // namespace

OrbitAngles OrbitAnglesOf(float h, float v) {
  const float sinHalfH = std::sin(0.5f * h), cosHalfH = std::cos(0.5f * h);
  const float sinHalfV = std::sin(0.5f * v), cosHalfV = std::cos(0.5f * v);
  return {sinHalfH,
          cosHalfH,
          sinHalfV,
          cosHalfV,
          2.0f * sinHalfH * cosHalfH,
          (cosHalfH - sinHalfH) * (cosHalfH + sinHalfH),
          2.0f * sinHalfV * cosHalfV,
          (cosHalfV - sinHalfV) * (cosHalfV + sinHalfV)};
}

// Facing the centre along w = -angles.Direction(), the camera's level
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
bool FacingTheCentre(const HyQuat& rotation, const OrbitAngles& angles, HyQuat& facing) {
  const HyQuat& q = rotation;
  const LuVector forward{2.0f * (q.x * q.z + q.w * q.y), 2.0f * (q.y * q.z - q.w * q.x),
                         1.0f - 2.0f * (q.x * q.x + q.y * q.y)};
  const LuVector up{2.0f * (q.x * q.y - q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z),
                    2.0f * (q.y * q.z + q.w * q.x)};
  const LuVector direction = angles.Direction();
  if (std::abs(forward.y) > kNearVertical || std::abs(direction.y) > kNearVertical) return false;

  // The roll as (cos, sin) of a half turn's multiple: (n + a, b), or (b, n - a)
  // (the same turn) where a < 0, so that no sum comes near 0.
  const float a = up.y;
  const float b = up.z * forward.x - up.x * forward.z;  // right = up x forward (left-handed)
  const float n = std::sqrt(a * a + b * b);
  // 1 / |(n + |a|, b)|, and the level quaternion's factor 1/2 (below) with it.
  const float scale = 0.5f / std::sqrt(2.0f * n * (n + std::abs(a)));
  float rollCos = (a >= 0.0f ? n + a : b) * scale;
  float rollSin = (a >= 0.0f ? b : n - a) * scale;

  // The sense: the new up against the current up carried by the least turn
  // from forward to w (u c + k x u + k (k . u) / (1 + c), times 1 + c > 0).
  const LuVector wanted = -direction;
  const float cosine = Dot(forward, wanted);
  const LuVector axis = Cross(forward, wanted);
  const LuVector carried =
      cosine < kBehind ? up : (up * cosine + Cross(axis, up)) * (1.0f + cosine) + axis * Dot(axis, up);
  const LuVector levelUp{-angles.cosH * angles.cosV, angles.sinV, -angles.sinH * angles.cosV};
  const LuVector levelRight{-angles.sinH, 0.0f, angles.cosH};
  if (Dot(levelUp * a - levelRight * b, carried) < 0.0f) {  // half a turn more: (cos, sin) to (-sin, cos)
    const float turned = -rollSin;
    rollSin = rollCos;
    rollCos = turned;
  }

  // The level orientation (psi about Y, then theta about X) from sqrt 2 times
  // the cosines and sines of psi / 2 and theta / 2, so twice its size; then
  // the roll about Z, halved above.
  const float yawCos = angles.cosHalfH - angles.sinHalfH, yawSin = -(angles.sinHalfH + angles.cosHalfH);
  const float pitchCos = angles.cosHalfV + angles.sinHalfV, pitchSin = angles.cosHalfV - angles.sinHalfV;
  const HyQuat level{yawCos * pitchSin, yawSin * pitchCos, -yawSin * pitchSin, yawCos * pitchCos};
  facing = TurnedAboutZ(level, rollSin, rollCos);
  return true;
}
