// A bounding volume hierarchy over the scene's entities, so a ray or sphere
// cast visits the few entities near its path rather than every one. Each leaf
// holds an entity's world box (its local box and triangles, turned and moved
// with it, padded for rounding). Before each cast the tree reads the host's
// log of entities that moved (HyPlacementLog.h): the boxes of those and of
// what lies below them are recomputed and the nodes above them refitted; the
// whole tree is rebuilt when entities were added or after many moves. The
// entity tests stay the scene's, so a cast through the tree meets exactly
// what a test of every entity meets.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#define GLM_FORCE_XYZW_ONLY
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "hy2/HyObjects.h"

class HyCastTree {
 public:
  // Brings the leaves and nodes in line with objects (the scene's, in order).
  void Update(const std::vector<std::unique_ptr<HyBeObject>>& objects);

  // Calls test(entity, order) for every entity whose box, grown by radius,
  // the ray from o along the unit d enters within limit, nearer nodes first;
  // order is the entity's place in the scene. test returns the limit from
  // then on (the nearest hit so far): nodes beyond it are not entered.
  template <class Test>
  void Cast(const glm::vec3& o, const glm::vec3& d, float radius, float limit, Test test) const;

 private:
  struct Leaf {
    Hy3dEntity* entity;
    std::uint32_t order;  // the entity's place among the scene's objects
    // What the world box was computed from: a change in any is a move.
    glm::vec3 position;
    glm::quat rotation;
    glm::vec3 boxLo, boxHi;  // the local box
    const LuVector* triangles;
    std::size_t triangleCount;
    glm::vec3 trianglesLo, trianglesHi;  // the triangles' local bounds, when there are any
    glm::vec3 lo, hi;                    // world box, padded; a point where it has none
    std::uint32_t node;                  // the leaf node holding it
  };
  struct Node {
    glm::vec3 lo, hi;
    std::uint32_t first;  // a leaf node: its first leaf; else its first child (the second follows)
    std::uint32_t count;  // leaves in a leaf node, 0 for an inner node
    std::uint32_t parent;
  };

  void Rebuild(const std::vector<std::unique_ptr<HyBeObject>>& objects);
  void Build(std::uint32_t index, std::uint32_t first, std::uint32_t count);
  void Fit(Node& node) const;  // its box from its children's or leaves'
  void RefitAbove(std::uint32_t node);
  // Recomputes the leaf's world box when its entity moved: true when it did.
  static bool Place(Leaf& leaf);

  std::vector<Leaf> leaves_;
  std::vector<Node> nodes_;  // nodes_[0] is the root
  std::size_t objects_seen_ = 0;
  std::size_t moves_since_build_ = 0;
  std::uint64_t log_seen_ = 0;  // where the placement log is read from next (HyPlacementLog.h)
  // Each entity of the scene: its leaf, or none for a camera.
  std::unordered_map<const Hy3dEntity*, std::uint32_t> leaf_of_;
};

namespace HyCast {
// Where a ray (unit d from o) enters the box within limit, 0 when it starts
// inside; false when it does not.
bool RayBox(const glm::vec3& o, const glm::vec3& d, const glm::vec3& lo, const glm::vec3& hi, float limit, float& t);
}  // namespace HyCast

template <class Test>
void HyCastTree::Cast(const glm::vec3& o, const glm::vec3& d, float radius, float limit, Test test) const {
  if (nodes_.empty()) return;
  // A node's box is padded for rounding in the boxes; the slack here is for
  // rounding in the entry distance, so a hit exactly at the limit (a tie,
  // which the later entity wins) is still visited.
  const float reach = std::max(std::abs(o.x), std::max(std::abs(o.y), std::abs(o.z)));
  const glm::vec3 grow(radius);
  auto enters = [&](const Node& node, float& t) {
    return HyCast::RayBox(o, d, node.lo - grow, node.hi + grow, limit + 1e-5f * (limit + reach) + 1e-6f, t);
  };
  std::uint32_t stack[64];
  int depth = 0;
  float t = 0.0f;
  if (!enters(nodes_[0], t)) return;
  stack[depth++] = 0;
  while (depth > 0) {
    const Node& node = nodes_[stack[--depth]];
    if (!enters(node, t)) continue;  // the limit may have come nearer since it was pushed
    if (node.count > 0) {
      for (std::uint32_t k = node.first; k < node.first + node.count; ++k)
        limit = test(*leaves_[k].entity, leaves_[k].order, limit);
      continue;
    }
    float nearT = 0.0f, farT = 0.0f;
    const bool nearIn = enters(nodes_[node.first], nearT);
    const bool farIn = enters(nodes_[node.first + 1], farT);
    std::uint32_t first = node.first, second = node.first + 1;
    if (nearIn && farIn && farT < nearT) std::swap(first, second);
    // The nearer child goes on top, so it is tested first. Median splits
    // keep the tree balanced, so 64 entries hold any depth it reaches.
    if (farIn || nearIn) {
      if (nearIn && farIn) {
        stack[depth++] = second;
        stack[depth++] = first;
      } else {
        stack[depth++] = nearIn ? node.first : node.first + 1;
      }
    }
  }
}
