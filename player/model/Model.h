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
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hy2/Hy2.h"
#include "HyHostScene.h"

// A material's texture, decoded: 4 bytes a texel, top row first (a base colour
// or emissive texture holds sRGB colour and linear alpha, the others linear
// values), with its sampler's wrap modes and filters as GL values.
struct ModelTexture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
  int wrapS = 10497, wrapT = 10497;  // GL_REPEAT
  int magFilter = 9729;              // GL_LINEAR
  int minFilter = 9987;              // GL_LINEAR_MIPMAP_LINEAR
};

enum class ModelAlpha { Opaque, Mask, Blend };

// Indexed triangles with their metallic-roughness material, in their part's
// frame. Every texture reads the one set of texture coordinates the base
// colour texture names (or the first texture the material has).
struct ModelPrimitive {
  std::vector<float> positions;               // x, y, z a vertex
  std::vector<float> normals;                 // x, y, z a vertex, unit length
  std::vector<float> uvs;                     // u, v a vertex; empty without a texture
  std::vector<std::uint32_t> indices;         // three a triangle, clockwise seen from the front (the host's winding)
  LuColor baseColor{1.0f, 1.0f, 1.0f, 1.0f};  // linear, each 0 to 1
  int texture = -1;                           // base colour, in SceneModels::textures; -1: none
  float metallic = 1.0f, roughness = 1.0f;    // glTF's defaults
  int metallicRoughnessTexture = -1;          // roughness in green, metalness in blue
  int normalTexture = -1;                     // tangent space, in the texture coordinates' frame
  float normalScale = 1.0f;
  int occlusionTexture = -1;  // in red
  float occlusionStrength = 1.0f;
  LuColor emissive{0.0f, 0.0f, 0.0f, 1.0f};  // linear
  int emissiveTexture = -1;
  ModelAlpha alpha = ModelAlpha::Opaque;
  float alphaCutoff = 0.5f;  // with ModelAlpha::Mask
  bool doubleSided = false;
};

// A node's mesh, drawn in the frame of the entity made for the node.
struct ModelPart {
  Hy3dEntity* entity = nullptr;
  std::vector<ModelPrimitive> primitives;
  // Every primitive's triangles, three corners each in the part's frame: the
  // storage the entity's local triangles (the host's ray casts) refer to. A
  // part moved keeps it in place, as a vector's buffer moves with it.
  std::vector<LuVector> triangles;
};

struct ModelAnimation;  // player/model/ModelAnimation.h

// Everything a scene's models draw, and the animations that move them.
struct SceneModels {
  std::vector<ModelTexture> textures;
  std::vector<ModelPart> parts;
  std::vector<std::shared_ptr<ModelAnimation>> animations;
};

// One of an asset's animations: by name, or by index when the name is empty.
struct AnimationChoice {
  std::string name;
  int index = -1;
};

struct ModelOptions {
  LuVector scale{1.0f, 1.0f, 1.0f};          // along the entity's axes
  float aspect = 16.0f / 9.0f;               // width / height, for cameras whose asset gives none
  std::optional<AnimationChoice> animation;  // the one the entity plays
};

// Why an asset is refused, in one line, and the entity's key it is about.
struct ModelRefusal {
  const char* key = "model";  // or "animation"
  std::string message;        // empty: loaded
};

// Loads the asset at path below entity (which should stand at the origin,
// unturned: what is made is placed in its frame), making its entities in
// scene and adding what it draws (and the animation it plays) to models; each
// part's entity is given the part's triangles, so models must outlive the ray
// casts of scene. Returns an empty message, or why the asset is refused
// (nothing then draws; entities made before the refusal stay in the scene).
ModelRefusal LoadModel(const std::string& path, const ModelOptions& options, Hy3dEntity& entity, HyHostScene& scene,
                       SceneModels& models);
