// A glTF asset's animation, played by the entity that holds the model: its
// channels move the nodes' translation, rotation and scale in scene time,
// looping over the animation's duration (its latest key time). Each node is
// posed through the same chain of transforms as the loader places it (X
// mirrored, so a translation (x, y, z) moves the node by (-x, y, z) in the
// host and a rotation (x, y, z, w) turns it by (x, -y, -z, w)), and a node
// whose baked scale changes (a scale channel, or a rotation below a
// non-uniform scale) has its vertices baked again. Channels on morph target
// weights, and on targets other than nodes, are not played.
#pragma once

#include <cstddef>
#include <vector>

#include "player/model/Model.h"
#include "player/model/ModelFrames.h"

namespace tinygltf {
class Model;
}

// A node the loader made, as an animation poses it.
struct AnimatedNode {
  Hy3dEntity* entity = nullptr;  // null: not in the scene the loader made
  int parent = -1;               // its parent node; -1: it is a root, below the model's entity
  bool camera = false;
  bool hasMatrix = false;                // its transform is given as a matrix, which no channel may move
  glm::dmat4 matrix{1.0};                // that matrix
  NodeTrs rest;                          // else its translation, rotation and scale
  int part = -1;                         // its mesh in SceneModels::parts; -1: none
  std::vector<PrimitiveSource> sources;  // that part's primitives, to bake again
  glm::dmat3 baked{1.0};                 // what the part's vertices hold now
};

struct AnimationChannel {
  enum class Path { Translation, Rotation, Scale };
  enum class Interpolation { Linear, Step, CubicSpline };
  std::size_t node = 0;
  Path path = Path::Translation;
  Interpolation interpolation = Interpolation::Linear;
  std::vector<double> times;   // seconds, increasing
  std::vector<double> values;  // 3 a key (rotations: x, y, z, w); CUBICSPLINE: in-tangent, value, out-tangent
};

struct ModelAnimation {
  Hy3dEntity* root = nullptr;       // the entity that holds the model
  glm::dmat4 toHost{1.0};           // the roots' parent frame: the entity's scale and X's mirror
  std::vector<AnimatedNode> nodes;  // by glTF node index
  std::vector<std::size_t> order;   // the nodes made, each after its parent
  std::vector<AnimationChannel> channels;
  std::vector<bool> moves;  // by node: a channel moves it or a node above it
  double duration = 0.0;    // seconds
};

// Reads the chosen animation's channels into animation, whose nodes the
// loader has filled in. Throws a GltfRefusal naming the animation and what is
// wrong: no such animation, a bad sampler or accessor, a channel on a node
// given as a matrix.
void ReadAnimation(const tinygltf::Model& asset, const AnimationChoice& choice, ModelAnimation& animation);

// Poses every animated model of the scene for the scene time, in milliseconds.
void ApplyModelAnimations(SceneModels& models, double timeMs);
