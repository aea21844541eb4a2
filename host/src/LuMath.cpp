#include "hy2/LuMath.h"

#include <cmath>
#include <cstring>

float Magnitude(const LuVector& v) { return std::sqrt(Dot(v, v)); }

void Normalize(LuVector& v) {
  const float length = Magnitude(v);
  if (!(length > 0.0f) || !std::isfinite(length)) return;  // no direction to keep
  v = v * (1.0f / length);
}

HyQuat LuQuatFromAxisAngle(const LuVector& axis, float angle) {
  const float length = Magnitude(axis);
  if (!(length > 0.0f) || !std::isfinite(length) || !std::isfinite(angle)) return HyQuat{};
  const float s = std::sin(0.5f * angle) / length;
  return {axis.x * s, axis.y * s, axis.z * s, std::cos(0.5f * angle)};
}

LuVector LuRotate(const HyQuat& q, const LuVector& v) {
  // v + 2w (u x v) + 2 u x (u x v), u the vector part: two cross products
  // instead of two quaternion products.
  const LuVector u{q.x, q.y, q.z};
  const LuVector t = 2.0f * Cross(u, v);
  return v + q.w * t + Cross(u, t);
}

namespace {
std::uint32_t ToByte(float component) {
  if (!(component > 0.0f)) return 0;  // also NaN
  if (component >= 1.0f) return 255;
  return static_cast<std::uint32_t>(std::lround(component * 255.0f));
}
}  // namespace

std::uint32_t RGBAFTOCOLOR(const LuColor& c) {
  return (ToByte(c.a) << 24) | (ToByte(c.r) << 16) | (ToByte(c.g) << 8) | ToByte(c.b);
}

void LuFillStructure(int count, void* destination, int stride, int elementSize, const void* source) {
  if (!destination || !source || elementSize <= 0) return;
  auto* out = static_cast<unsigned char*>(destination);
  for (int i = 0; i < count; ++i)
    std::memcpy(out + static_cast<std::ptrdiff_t>(i) * stride, source, static_cast<std::size_t>(elementSize));
}
