/*
 * Turns a camera into the corner points of its visible volume, then draws those points as lines.
 * FrustumOf works in world space and replaces unusable lens values with drawable ones, refusing
 * only a bad position, axes or aspect. AddFrustum takes the finished shape and hands its edges to
 * the painter with the viewer's own matrix, so one shape can be drawn through different views.
 */
#include "player/render/FrustumDraw.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

bool Finite(const LuVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

bool FrustumOf(const HyCamera& camera, float aspect, float depth, FrustumShape& shape) {
  LuVector forward, up, right;
  camera.GetAxes(&forward, &up, &right, nullptr);
  const LuVector eye = camera.GetWorldPosition();
  // Written as a negated comparison so that a NaN aspect is refused along with zero and negative
  // ones.
  if (!Finite(eye) || !Finite(forward) || !Finite(up) || !Finite(right) || !(aspect > 0.0f)) return false;
  const bool ortho = camera.GetProjectionMode() == HY_PROJECTION_ORTHOGRAPHIC;
  float nearClip = camera.GetNearClip(), farClip = camera.GetFarClip();
  if (!std::isfinite(nearClip) || nearClip < 0.0f) nearClip = 0.0f;
  if (!std::isfinite(farClip) || farClip <= nearClip) farClip = nearClip + depth;
  // The lower bound keeps the far rectangle off the near one, and its inner min keeps the bounds
  // in the order std::clamp requires. With clips 1 and 1000, a depth of 0.5 becomes 2; with clips
  // 10 and 15, the bound 20 drops to 15, so the result is 15.
  const float farDepth = std::clamp(depth, std::min(nearClip * 2.0f, farClip), farClip);
  // Half the width at a depth: widening with it through the field of view, or the orthographic span.
  float fov = camera.GetFieldOfView(), zoom = camera.GetOrthographicZoom();
  if (!std::isfinite(fov)) fov = 1.0f;
  fov = std::clamp(fov, 1e-3f, std::numbers::pi_v<float> - 1e-2f);
  if (!std::isfinite(zoom) || zoom < 1e-6f) zoom = 1e-6f;
  // A zoom of 0.1 gives 5 units at every distance, which makes the box; a 90 degree field of view
  // gives 10 units at distance 10. A perspective near clip of 0 shrinks the near rectangle to the
  // eye.
  const auto halfWidth = [&](float at) { return ortho ? 0.5f / zoom : at * std::tan(0.5f * fov); };
  const auto rectangle = [&](float at, std::array<LuVector, 4>& corners) {
    const float w = halfWidth(at), h = w / aspect;
    const LuVector centre = eye + forward * at;
    corners = {centre - right * w + up * h, centre + right * w + up * h, centre + right * w - up * h,
               centre - right * w - up * h};
  };
  rectangle(nearClip, shape.nearCorners);
  rectangle(farDepth, shape.farCorners);
  const float w = halfWidth(farDepth), h = w / aspect;
  const LuVector top = eye + forward * farDepth + up * h;
  shape.upMark = {top - right * (0.3f * w), top + right * (0.3f * w), top + up * (0.35f * w)};
  shape.eye = eye;
  return true;
}

void AddFrustum(OverlayPainter& painter, const GlMatrix& viewProjection, const FrustumShape& shape, float width,
                const Rgba& color) {
  // Each turn adds one near edge, one far edge and the edge joining their corners, twelve lines in
  // all; the modulo closes each rectangle from corner 3 back to corner 0.
  for (int i = 0; i < 4; ++i) {
    const int next = (i + 1) % 4;
    painter.Line(viewProjection, shape.nearCorners[i], shape.nearCorners[next], width, color);
    painter.Line(viewProjection, shape.farCorners[i], shape.farCorners[next], width, color);
    painter.Line(viewProjection, shape.nearCorners[i], shape.farCorners[i], width, color);
  }
  for (int i = 0; i < 3; ++i) painter.Line(viewProjection, shape.upMark[i], shape.upMark[(i + 1) % 3], width, color);
}
