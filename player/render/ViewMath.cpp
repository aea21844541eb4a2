/*
 * Builds and combines 4x4 matrices stored column by column, so the element at a row and column
 * sits at index column * 4 + row. Each function relies on that layout and returns a new value,
 * with no shared state.
 */
#include "player/render/ViewMath.h"

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

GlMatrix ViewMatrix(const LuVector& position, const LuVector& right, const LuVector& up, const LuVector& forward) {
  GlMatrix m{};
  const LuVector rows[3] = {right, up, -forward};
  for (int row = 0; row < 3; ++row) {
    m[0 * 4 + row] = rows[row].x;
    m[1 * 4 + row] = rows[row].y;
    m[2 * 4 + row] = rows[row].z;
    // The shift that brings the eye to the origin, measured along this axis. The rows undo the
    // eye's rotation only when the axes are perpendicular and of unit length.
    m[3 * 4 + row] = -Dot(rows[row], position);
  }
  m[15] = 1.0f;
  return m;
}

GlMatrix PerspectiveMatrix(float fov, float aspect, float nearClip, float farClip) {
  GlMatrix m{};
  const float t = std::tan(0.5f * fov);  // half width at unit depth
  const float depth = farClip - nearClip;
  m[0] = 1.0f / t;
  m[5] = aspect / t;
  // After the divide by w, depth runs from -1 at nearClip to 1 at farClip: with clips 1 and 3,
  // m[10] is -2 and m[14] is -3, so eye z -3 gives 3 / 3 = 1.
  m[10] = -(farClip + nearClip) / depth;
  m[11] = -1.0f;
  m[14] = -2.0f * farClip * nearClip / depth;
  return m;
}

GlMatrix Flipped(GlMatrix m) {
  for (int column = 0; column < 4; ++column) m[column * 4 + 1] = -m[column * 4 + 1];
  return m;
}

// The product applies b to a point first, then a.
GlMatrix Multiply(const GlMatrix& a, const GlMatrix& b) {
  GlMatrix m{};
  for (int column = 0; column < 4; ++column)
    for (int row = 0; row < 4; ++row)
      for (int k = 0; k < 4; ++k) m[column * 4 + row] += a[k * 4 + row] * b[column * 4 + k];
  return m;
}

GlMatrix Inverse(const GlMatrix& m) {
  const glm::mat4 inverse = glm::inverse(glm::make_mat4(m.data()));
  GlMatrix out;
  const float* p = glm::value_ptr(inverse);
  std::copy(p, p + 16, out.begin());
  return out;
}

// Takes the point's own w as 1 and does not divide by the resulting w.
std::array<float, 4> Transform(const GlMatrix& m, const LuVector& p) {
  std::array<float, 4> out{};
  for (int row = 0; row < 4; ++row) out[row] = m[0 * 4 + row] * p.x + m[4 + row] * p.y + m[8 + row] * p.z + m[12 + row];
  return out;
}
