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

// The frustum of camera for a picture of the given aspect (width / height),
// its far rectangle at depth (clamped to the camera's clip planes); false for
// a camera whose place, axes or lens cannot be drawn.
bool FrustumOf(const HyCamera& camera, float aspect, float depth, FrustumShape& shape);

// Its lines through viewProjection, width pixels wide.
void AddFrustum(OverlayPainter& painter, const GlMatrix& viewProjection, const FrustumShape& shape, float width,
                const Rgba& color);
