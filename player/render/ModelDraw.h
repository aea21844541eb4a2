// Drawing the scene's surfaces with OpenGL ES 3.0: the models' meshes with
// their metallic-roughness materials and the entities' boxes, lit by the key
// light and the fill (player/render/Lighting), and their depth for the key
// light's shadow map.
//
// Meshes go to GL once (vertex and index buffers in a vertex array each) and
// stay until the models change. Base colour and emissive textures are sRGB
// (decoded by GL when sampled), the others linear; normal maps are applied in
// a frame made from the screen-space derivatives of the position and texture
// coordinates, so no tangents are needed. Opaque and masked primitives draw
// first, then blended ones from the farthest part to the nearest, without
// writing depth.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "hy2/Hy2.h"
#include "player/model/Model.h"
#include "player/render/GlProgram.h"
#include "player/render/Lighting.h"

using GlMatrix = std::array<float, 16>;  // column-major, as GL takes it

// An entity drawn as a box: its frame scaled to its edge, and its colour (sRGB).
struct BoxSurface {
  GlMatrix model;
  LuColor color;
};

// An axis-aligned box holding what casts shadows, in world coordinates.
struct Bounds {
  LuVector lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
  bool Empty() const { return lo.x > hi.x; }
  void Add(const LuVector& centre, float radius);
};

class ModelDrawer {
 public:
  ModelDrawer();
  // Frees the GL objects: the context they were made in must be current.
  ~ModelDrawer();
  ModelDrawer(const ModelDrawer&) = delete;
  ModelDrawer& operator=(const ModelDrawer&) = delete;

  // The models to draw from now on (null: none); their meshes and textures are made again.
  void SetModels(const SceneModels* models);
  // Grows bounds by every part and box.
  void AddBounds(const std::vector<BoxSurface>& boxes, Bounds& bounds);
  // What the casters' shadows depend on (the models drawn, every part's and
  // box's frame): equal from frame to frame while the shadows stay the same.
  void Casters(const std::vector<BoxSurface>& boxes, std::vector<float>& out) const;
  // Depth only, through light (world to clip): the shadow casters.
  void DrawDepth(const GlMatrix& light, const std::vector<BoxSurface>& boxes);
  // The opaque and masked surfaces; then Blended() draws the rest.
  void DrawOpaque(const GlMatrix& viewProjection, const LuVector& eye, const LightSetup& light,
                  const std::vector<BoxSurface>& boxes);
  void DrawBlended(const GlMatrix& viewProjection, const LuVector& eye, const LightSetup& light);
  // Builds the shaders and the box; empty, or why the shaders did not build.
  std::string Check();

 private:
  struct Mesh {
    unsigned vertex_array = 0, buffer = 0, indices = 0;
    int count = 0;
    LuVector centre;  // the bounding sphere, in the part's frame
    float radius = 0.0f;
  };
  bool Prepare();
  const GlProgram& Surface(bool masked) const { return masked ? masked_ : surface_; }
  void Upload();
  void FreeMeshes();
  unsigned Texture(int index, bool srgb);
  void Begin(const GlMatrix& viewProjection, const LuVector& eye, const LightSetup& light);
  void DrawPrimitive(const ModelPrimitive& primitive, const Mesh& mesh, const GlMatrix& model);

  const SceneModels* models_ = nullptr;
  unsigned generation_ = 0;                // counts the models set
  std::vector<std::vector<Mesh>> meshes_;  // by part, by primitive
  Mesh cube_;                              // the unit box, centred on its origin
  bool uploaded_ = false;
  // Surfaces without a cutoff shade only what their depth test passes (a
  // shader that can discard is tested after it runs): two programs.
  GlProgram surface_, masked_, depth_;
  const GlProgram* current_ = nullptr;
  std::vector<unsigned> textures_[2];  // by index in SceneModels::textures: linear, sRGB; 0: not made yet
};
