// The rigs' aim: an entity turned to face a direction with its roll against
// the world vertical kept (a level camera stays level). Through the point
// straight above or below it turns about the vertical rather than over the
// top, so it never comes out upside down; the host's LookAt keeps the least
// rotation there instead, and the camera blocks of cameras.so keep that.
#pragma once

#include <cmath>

#include "hy2/HyObjects.h"

// A roll about the forward axis as the cosine and sine of its angle: 0 is
// level (up in the plane of world up and forward), positive leans up
// towards the right.
struct AimRoll {
  float cosine = 1.0f, sine = 0.0f;
};

// The entity's roll now; level when it looks (nearly) straight up or down,
// where no roll can be told.
inline AimRoll RollOf(const Hy3dEntity& entity) {
  LuVector up, right;
  entity.GetAxes(nullptr, &up, &right);
  // Up and right heights are the level frame's cos and -sin, times the forward's horizontal length.
  const float length = std::hypot(up.y, right.y);
  if (!(length > 1e-4f)) return {};
  return {up.y / length, -right.y / length};
}

// The level right axis for a unit forward: world up x forward made unit. For
// one straight up or down the entity's own heading gives it (its forward
// made horizontal, else its right), so the turn through the vertical goes on
// about the vertical.
inline LuVector LevelRight(const Hy3dEntity& entity, const LuVector& forward) {
  LuVector right{forward.z, 0.0f, -forward.x};
  float length = Magnitude(right);
  if (length > 1e-6f) return right * (1.0f / length);
  LuVector now, nowRight;
  entity.GetAxes(&now, nullptr, &nowRight);
  right = {now.z, 0.0f, -now.x};
  length = Magnitude(right);
  if (length > 1e-6f) return right * (1.0f / length);
  right = {nowRight.x, 0.0f, nowRight.z};
  length = Magnitude(right);
  return length > 1e-6f ? right * (1.0f / length) : LuVector(1.0f, 0.0f, 0.0f);
}

// Turns the entity to face along direction (any length but 0; none leaves it
// as it is) with the roll given. Returns the host's result.
inline int AimAlong(Hy3dEntity& entity, const LuVector& direction, AimRoll roll = {}) {
  const float length = Magnitude(direction);
  if (!(length > 0.0f) || !std::isfinite(length)) return HY_OK;
  const LuVector forward = direction * (1.0f / length);
  const LuVector right = LevelRight(entity, forward);
  const LuVector up = Cross(forward, right);  // left-handed: up = forward x right
  return entity.SetOrientation(forward, up * roll.cosine + right * roll.sine);
}

// The same towards a point in the world, keeping the roll the entity has.
inline int AimLevelAt(Hy3dEntity& entity, const LuVector& point) {
  return AimAlong(entity, point - entity.GetWorldPosition(), RollOf(entity));
}

// The heading of the entity's forward axis about the vertical (from +Z
// towards +X), or of its right axis when it looks straight up or down.
inline float HeadingOf(const Hy3dEntity& entity) {
  LuVector forward, right;
  entity.GetAxes(&forward, nullptr, &right);
  if (std::hypot(forward.x, forward.z) > 1e-6f) return std::atan2(forward.x, forward.z);
  return std::atan2(-right.z, right.x);
}

// Turns the entity level to a heading (as HeadingOf) and a pitch (up, within
// a quarter turn either way).
inline int AimLevel(Hy3dEntity& entity, float heading, float pitch) {
  const float ch = std::cos(heading), sh = std::sin(heading), cp = std::cos(pitch), sp = std::sin(pitch);
  const LuVector forward{sh * cp, sp, ch * cp};
  const LuVector right{ch, 0.0f, -sh};
  return entity.SetOrientation(forward, Cross(forward, right));
}
