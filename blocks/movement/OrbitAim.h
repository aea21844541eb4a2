// The place of an orbiting camera on its sphere and its aim at the centre,
// both from the sines and cosines of the half angles: the aim needs no square
// root or division that waits on the new angles (docs/performance.md).
#pragma once

#include "hy2/HyObjects.h"
#include "hy2/LuMath.h"

// The sines and cosines of H / 2 and V / 2 (angles as OrbitCore.h defines
// them), and those of H and V taken from them.
struct OrbitAngles {
  float sinHalfH, cosHalfH, sinHalfV, cosHalfV;
  float sinH, cosH, sinV, cosV;

  // The unit direction from the centre to the camera.
  LuVector Direction() const { return {sinV * cosH, cosV, sinV * sinH}; }
};

OrbitAngles OrbitAnglesOf(float h, float v);

// The rotation Hy3dEntity::LookAt turns rotation to for a camera standing in
// angles.Direction() from the point it looks at: the forward axis towards the
// point, the roll kept against the world vertical, the up axis's sense kept
// over a pole. False where LookAt has no horizon to keep the roll against
// (the current or the new forward axis within its near-vertical bound): the
// caller then calls LookAt.
bool FacingTheCentre(const HyQuat& rotation, const OrbitAngles& angles, HyQuat& facing);
