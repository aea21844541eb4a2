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

// The unit axis vectors of a left-handed frame: +X right, +Y up, +Z forward.
inline constexpr LuVector axis0{0.0f, 0.0f, 0.0f};
inline constexpr LuVector axisX{1.0f, 0.0f, 0.0f};
inline constexpr LuVector axisY{0.0f, 1.0f, 0.0f};
inline constexpr LuVector axisZ{0.0f, 0.0f, 1.0f};

// Scales v to unit length in place. A zero (or non-finite) vector has no
// direction: it is left as it is, never turned into NaN.
HY_API void Normalize(LuVector& v);
HY_API float Magnitude(const LuVector& v);

// Packs a colour into 32-bit ARGB (alpha in the top byte). Each component is
// clamped to [0, 1] first and rounded to the nearest of 0..255; NaN packs as 0.
HY_API std::uint32_t RGBAFTOCOLOR(const LuColor& c);

// Copies one element of elementSize bytes from source into count positions
// of destination, stride bytes apart. A null destination or source, or an
// elementSize below 1, copies nothing.
HY_API void LuFillStructure(int count, void* destination, int stride, int elementSize, const void* source);
