// From a glTF node's frame to its host entity's: glTF is right-handed, the
// host left-handed, so X is mirrored on the way in and out. A node's
// placement is the position and rotation of that transform; whatever else it
// holds (scale, shear, a mirror) is baked into the node's vertices. The model
// loader and its animations both place nodes through these, so a node an
// animation leaves at its rest pose lands where the loader put it.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "hy2/Hy2.h"
#include "player/model/Model.h"

// glTF to host: X mirrored.
inline constexpr glm::dmat4 kMirror(-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);

// A node's translation, rotation (unit) and scale, as glTF gives them.
struct NodeTrs {
  glm::dvec3 translation{0.0};
  glm::dquat rotation{1.0, 0.0, 0.0, 0.0};
  glm::dvec3 scale{1.0};
};
// translation * rotation * scale.
glm::dmat4 NodeMatrix(const NodeTrs& trs);

struct NodePlacement {
  glm::dvec3 position;  // in the model's root entity's frame
  glm::dmat3 rotation;  // columns: the entity's X, Y, Z
  glm::dmat3 baked;     // the rest of the transform, for the node's vertices
};
// transform takes the node's glTF frame into the root entity's frame, with X
// mirrored on its way in (the loader starts from kMirror).
NodePlacement PlacementOf(const glm::dmat4& transform);
// The frame of a node's entity in the model's root entity's frame: its
// position and axes (columns), a camera's turned half about Y (a glTF camera
// looks along its -Z, a host camera along +Z). The root's own is the identity.
struct EntityFrame {
  glm::dvec3 position{0.0};
  glm::dmat3 rotation{1.0};
};
EntityFrame FrameOf(const NodePlacement& placement, bool camera);
// Puts the entity below parent, whose frame is parentFrame, at frame, in
// parent's frame: placed top-down, no entity's world placement is walked up
// to. False (nothing changed) when the position is not finite, or it or its
// place in the world lies beyond the host's range.
bool PlaceNode(Hy3dEntity& entity, const EntityFrame& frame, Hy3dEntity& parent, const EntityFrame& parentFrame,
               const Hy3dEntity& root);

// A primitive's vertices as the asset gives them (one a drawn vertex, its
// normal given or its face's), and the box of their positions.
struct PrimitiveSource {
  std::vector<double> positions, normals;  // x, y, z a vertex, glTF's frame
  std::vector<std::uint32_t> indices;      // three a triangle, glTF's counter-clockwise winding
  glm::dvec3 lo{0.0}, hi{0.0};
};
// Writes the primitive's positions, normals and indices with the baked part
// of its node's transform, and grows the part's box lo..hi (empty while lo.x > hi.x).
void BakePrimitive(const PrimitiveSource& source, const glm::dmat3& baked, ModelPrimitive& primitive, glm::dvec3& lo,
                   glm::dvec3& hi);
