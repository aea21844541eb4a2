// glTF 2.0 models in a scene: loading an asset (.gltf with its files beside
// it or embedded, or .glb) onto an entity, and the mesh data the device draws.
//
// The asset's node hierarchy (its default scene, or the first) becomes host
// entities below the entity, named "ENTITY/NODE" ("ENTITY/node3" for an
// unnamed node, "#2", "#3"... added to a name already taken); its cameras
// become host cameras. glTF is right-handed (+Y up, the asset's front along
// +Z, its right along -X); the host is left-handed with +X right, so X is
// mirrored and the triangles' winding reversed: the asset stands upright,
// faces +Z and is never drawn mirrored.
//
// Each entity's placement is a position and a rotation; what a node's
// transform holds beyond those (the scale, from the asset and from the
// entity's "scale") is baked into its vertices, so a part drawn in its
// entity's frame lands where the asset puts it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hy2/Hy2.h"

// A base colour texture, decoded: 4 bytes a texel (sRGB colour, linear alpha),
// top row first, with its sampler's wrap modes and filters as GL values.
struct ModelTexture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
  int wrap_s = 10497, wrap_t = 10497;  // GL_REPEAT
  int mag_filter = 9729;               // GL_LINEAR
  int min_filter = 9987;               // GL_LINEAR_MIPMAP_LINEAR
};

enum class ModelAlpha { Opaque, Mask, Blend };

// Indexed triangles with their material, in their part's frame.
struct ModelPrimitive {
  std::vector<float> positions;                // x, y, z a vertex
  std::vector<float> normals;                  // x, y, z a vertex, unit length
  std::vector<float> uvs;                      // u, v a vertex; empty without a texture
  std::vector<std::uint32_t> indices;          // three a triangle, clockwise seen from the front (the host's winding)
  LuColor base_color{1.0f, 1.0f, 1.0f, 1.0f};  // linear, each 0 to 1
  int texture = -1;                            // in SceneModels::textures; -1: none
  ModelAlpha alpha = ModelAlpha::Opaque;
  float alpha_cutoff = 0.5f;  // with ModelAlpha::Mask
  bool double_sided = false;
};

// A node's mesh, drawn in the frame of the entity made for the node.
struct ModelPart {
  const Hy3dEntity* entity = nullptr;
  std::vector<ModelPrimitive> primitives;
};

// Everything a scene's models draw.
struct SceneModels {
  std::vector<ModelTexture> textures;
  std::vector<ModelPart> parts;
};

struct ModelOptions {
  LuVector scale{1.0f, 1.0f, 1.0f};  // along the entity's axes
  float aspect = 16.0f / 9.0f;       // width / height, for cameras whose asset gives none
};

// Loads the asset at path below entity (which should stand at the origin,
// unturned: what is made is placed in its frame), making its entities in
// scene and adding what it draws to models. Returns an empty string, or
// why the asset is refused in one line (nothing then draws; entities made
// before the refusal stay in the scene).
std::string LoadModel(const std::string& path, const ModelOptions& options, Hy3dEntity& entity, HyScene& scene,
                      SceneModels& models);
