// Where a point falls in a camera's picture, and back: the one projection the
// composing rigs share, so "inside the dead zone" means the same everywhere.
// Screen coordinates run from the picture's centre: x to the right and y up,
// -0.5 to 0.5 across its width and its height.
#pragma once

#include <algorithm>
#include <cmath>

#include "hy2/HyObjects.h"
#include "hy2/HyRender.h"

// Without a render context, or with a viewport of no area, the picture is taken to be 16:9.
inline constexpr float kFallbackAspect = 16.0f / 9.0f;

// Width over height of the picture the camera is drawn into.
inline float AspectOf(const HyRenderContext* render) {
  if (!render) return kFallbackAspect;
  HyViewRect rect;
  render->GetViewRect(rect);
  const float aspect = (rect.right - rect.left) / (rect.bottom - rect.top);
  return std::isfinite(aspect) && aspect > 0.0f ? aspect : kFallbackAspect;
}

// A perspective picture's spread: the tangents of half its horizontal and
// half its vertical field of view.
struct ViewSpread {
  float halfWidth, halfHeight;
};
inline ViewSpread SpreadOf(float horizontalFov, float aspect) {
  const float halfWidth = std::tan(0.5f * horizontalFov);
  return {halfWidth, halfWidth / aspect};
}

struct ScreenPoint {
  float x, y;
};

// The camera's frame as three unit axes in the world, and where it stands.
struct ViewFrame {
  LuVector position, forward, up, right;
};
inline ViewFrame FrameOf(const Hy3dEntity& camera) {
  ViewFrame frame;
  frame.position = camera.GetWorldPosition();
  camera.GetAxes(&frame.forward, &frame.up, &frame.right);
  return frame;
}

// The world point's place on the picture; false for a point not in front of
// the camera (nothing to place).
inline bool Project(const ViewFrame& frame, const ViewSpread& spread, const LuVector& point, ScreenPoint* screen) {
  const LuVector d = point - frame.position;
  const float depth = Dot(d, frame.forward);
  if (!(depth > 1e-6f * Magnitude(d))) return false;
  screen->x = Dot(d, frame.right) / (depth * 2.0f * spread.halfWidth);
  screen->y = Dot(d, frame.up) / (depth * 2.0f * spread.halfHeight);
  return std::isfinite(screen->x) && std::isfinite(screen->y);
}

// The way, in the camera's own frame (x right, y up, z forward, not unit),
// that the screen point shows.
inline LuVector Unproject(const ViewSpread& spread, const ScreenPoint& screen) {
  return {2.0f * screen.x * spread.halfWidth, 2.0f * screen.y * spread.halfHeight, 1.0f};
}

// The heading about the vertical (from +Z towards +X) and the pitch (up) of
// the level camera that shows the world direction (unit) at the screen
// point: the pitch that brings the direction's height to the screen point's,
// then the heading that brings it across. Past the vertical the pitch stops
// at straight up or down; a direction straight up or down keeps headingNow.
struct LevelAngles {
  float heading, pitch;
};
inline LevelAngles LevelAnglesShowing(const LuVector& direction, const ViewSpread& spread, const ScreenPoint& screen,
                                      float headingNow) {
  LuVector u = Unproject(spread, screen);
  u = u * (1.0f / Magnitude(u));
  // World height of u under pitch p: u.y cos p + u.z sin p = r sin(p + g).
  const float r = std::hypot(u.y, u.z);
  const float g = std::atan2(u.y, u.z);
  constexpr float kQuarterTurn = 1.57079633f;
  const float pitch = std::clamp(std::asin(std::clamp(direction.y / r, -1.0f, 1.0f)) - g, -kQuarterTurn, kQuarterTurn);
  if (!(std::hypot(direction.x, direction.z) > 1e-6f)) return {headingNow, pitch};
  // Along the heading once pitched; u's own heading off the forward axis is taken off the direction's.
  const float along = u.z * std::cos(pitch) - u.y * std::sin(pitch);
  return {std::atan2(direction.x, direction.z) - std::atan2(u.x, along), pitch};
}
