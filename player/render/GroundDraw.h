// The sky and the ground with OpenGL ES 3.0.
//
// The sky is a gradient over the view's directions, from the zenith down to
// the horizon, and below it a darker tone where the ground is not solid. The
// ground is a square on y = 0 under the eye, reaching the far clip plane,
// whose grid is worked out per pixel: lines a unit apart and stronger ones
// every ten, anti-aliased by their screen-space width and fading with
// distance (and where the cells grow too small to tell apart); the X axis is
// drawn red and the Z axis blue. A solid ground is lit like every surface and
// fades into the horizon's colour, so it reads as endless.
#pragma once

#include "player/render/GlProgram.h"
#include "player/render/Ground.h"
#include "player/render/Lighting.h"
#include "player/render/ModelDraw.h"

class GroundDrawer {
 public:
  GroundDrawer() = default;
  ~GroundDrawer();
  GroundDrawer(const GroundDrawer&) = delete;
  GroundDrawer& operator=(const GroundDrawer&) = delete;

  // The sky, behind everything (on the far plane, depth not written), after
  // the surfaces and the floor: over a solid floor, only where the floor may not reach.
  void DrawSky(const GlMatrix& inverseViewProjection, Ground ground, const LuVector& eye, float farClip,
               bool perspective);
  // A solid floor, after the scene's opaque surfaces (writing depth), so
  // that it shades only what they leave uncovered.
  void DrawFloor(const GlMatrix& viewProjection, const LuVector& eye, float farClip, const LightSetup& light);
  // The grid alone, after the opaque surfaces (blended, depth tested, not written).
  void DrawGrid(const GlMatrix& viewProjection, const LuVector& eye, float farClip);

  // Builds the shaders; empty, or why they did not build.
  std::string Check();

 private:
  bool Prepare();
  // The triangles count from first in the ground's indices.
  void DrawGround(const GlProgram& program, const GlMatrix& viewProjection, const LuVector& eye, float farClip,
                  const std::array<float, 4>& shadowArea, int first, int count);

  GlProgram sky_, floor_, shadowed_floor_, grid_;  // the floor out of the shadows' area, and in it
  unsigned vertex_array_ = 0, buffer_ = 0, indices_ = 0;
};
