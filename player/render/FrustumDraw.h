// A camera's frustum as the director's view draws it: the rectangle of its
// near clip plane, a rectangle further along at a distance chosen for
// showing (its far plane is often hundreds of units away), the edges joining
// their corners, and a small triangle on the far rectangle's top edge telling
// up from down. An orthographic camera's is a box.
#pragma once

#include <array>

#include "hy2/Hy2.h"
#include "player/render/OverlayPainter.h"

struct FrustumShape {
  std::array<LuVector, 4> nearCorners, farCorners;  // top left, top right, bottom right, bottom left
  std::array<LuVector, 3> upMark;                   // the triangle over the far rectangle's top edge
  LuVector eye;
};

// Where a view is from and its lens: a camera's, or a pose a block set for
// the picture (a blend's) with its camera's clip planes.
struct FrustumLens {
  LuVector eye, forward, up, right;
  float fov = 1.0f, nearClip = 0.1f, farClip = 100.0f, zoom = 1.0f;
  bool orthographic = false;
};
FrustumLens LensOf(const HyCamera& camera);
FrustumLens LensOf(const HyViewPose& pose, const HyCamera& camera);

// The frustum of a lens for a picture of the given aspect (width / height),
// its far rectangle at depth (clamped to the clip planes); false for a
// place, axes or lens that cannot be drawn.
bool FrustumOf(const FrustumLens& lens, float aspect, float depth, FrustumShape& shape);

// Its lines through viewProjection, width pixels wide.
void AddFrustum(OverlayPainter& painter, const GlMatrix& viewProjection, const FrustumShape& shape, float width,
                const Rgba& color);
