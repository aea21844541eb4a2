// Drawing a scene's models with OpenGL: lit, textured triangle meshes in
// their entities' frames, through the view the device set up.
//
// One directional light plus ambient, worked in linear light: base colour
// textures are sRGB (decoded by GL when sampled), base colour factors linear,
// and the lit colour is encoded back to sRGB for the framebuffer. Opaque and
// masked primitives draw first, then blended ones from the farthest part to
// the nearest, without writing depth.
#pragma once

#include <array>
#include <vector>

#include "hy2/Hy2.h"
#include "player/model/Model.h"

class ModelDrawer {
 public:
  ModelDrawer() = default;
  // Frees the GL objects: the context they were made in must be current.
  ~ModelDrawer();
  ModelDrawer(const ModelDrawer&) = delete;
  ModelDrawer& operator=(const ModelDrawer&) = delete;

  // The models to draw from now on (null: none); textures are made again for new ones.
  void SetModels(const SceneModels* models);
  // Draws every part; view (column-major, GL) and the projection are loaded
  // already, eye is the camera's world position. Leaves lighting, textures,
  // blending and culling off and depth writes on.
  void Draw(const std::array<float, 16>& view, const LuVector& eye);

 private:
  bool MakeProgram();
  unsigned Texture(int index);
  void DrawPrimitive(const ModelPrimitive& primitive, const std::array<float, 16>& model);
  void FreeTextures();

  const SceneModels* models_ = nullptr;
  unsigned program_ = 0;
  bool program_tried_ = false;      // made once; a failure draws nothing
  std::vector<unsigned> textures_;  // by index in SceneModels::textures; 0: not made yet
};
