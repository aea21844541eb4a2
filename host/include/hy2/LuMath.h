// LuMath: the host's small math library as plug-ins see it. Every function
// here is [any]: it touches only its arguments.
#pragma once

#include <cstdint>

#include "hy2/HyApi.h"

// Three 32-bit floats. Plain data: safe to copy with memcpy.
struct LuVector {
  float x = 0.0f, y = 0.0f, z = 0.0f;

  constexpr LuVector() = default;
  constexpr LuVector(float ax, float ay, float az) : x(ax), y(ay), z(az) {}

  constexpr LuVector operator+(const LuVector& o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr LuVector operator-(const LuVector& o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr LuVector operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr LuVector operator-() const { return {-x, -y, -z}; }
  constexpr bool operator==(const LuVector&) const = default;
};

constexpr LuVector operator*(float s, const LuVector& v) { return v * s; }
constexpr float Dot(const LuVector& a, const LuVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// a x b by the usual component formula (which axis it points along follows the
// frame's handedness: in the host's left-handed frames Y x Z is +X).
constexpr LuVector Cross(const LuVector& a, const LuVector& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Four 32-bit floats, each 0 to 1 for an ordinary colour.
struct LuColor {
  float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
  constexpr bool operator==(const LuColor&) const = default;
};

// A unit quaternion (x, y, z, w), as stored by entities (Hy3dEntity::GetRotation).
struct HyQuat {
  float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
};

// The product a b: the rotation b, then the rotation a (a b turns v as a turns b's turn of v).
constexpr HyQuat operator*(const HyQuat& a, const HyQuat& b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// The unit axis vectors of a left-handed frame: +X right, +Y up, +Z forward.
inline constexpr LuVector axis0{0.0f, 0.0f, 0.0f};
inline constexpr LuVector axisX{1.0f, 0.0f, 0.0f};
inline constexpr LuVector axisY{0.0f, 1.0f, 0.0f};
inline constexpr LuVector axisZ{0.0f, 0.0f, 1.0f};

// Scales v to unit length in place. A zero (or non-finite) vector has no
// direction: it is left as it is, never turned into NaN.
HY_API void Normalize(LuVector& v);
HY_API float Magnitude(const LuVector& v);

// The rotation by angle radians about axis (any length; normalised here). In
// the host's left-handed frames a positive angle about +Y turns +Z towards +X
// (a turn to the right), about +X turns +Z towards -Y (a camera nods down). An axis
// of length 0 or one that is not finite, or an angle that is not finite,
// gives no rotation (the identity).
HY_API HyQuat LuQuatFromAxisAngle(const LuVector& axis, float angle);
// v turned by the rotation q (unit length; as Hy3dEntity stores them).
HY_API LuVector LuRotate(const HyQuat& q, const LuVector& v);

// Packs a colour into 32-bit ARGB (alpha in the top byte). Each component is
// clamped to [0, 1] first and rounded to the nearest of 0..255; NaN packs as 0.
HY_API std::uint32_t RGBAFTOCOLOR(const LuColor& c);

// Copies one element of elementSize bytes from source into count positions
// of destination, stride bytes apart. A null destination or source, or an
// elementSize below 1, copies nothing.
HY_API void LuFillStructure(int count, void* destination, int stride, int elementSize, const void* source);
