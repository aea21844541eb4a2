// A bounding volume hierarchy over the scene's entities, so a ray or sphere
// cast visits the few entities near its path rather than every one. Each leaf
// holds an entity's world box (its local box and triangles, turned and moved
// with it, padded for rounding) and the box the nodes above it hold, which
// contains it. Before each cast the tree reads the host's log of entities that
// moved (HyPlacementLog.h): the boxes of those and of what lies below them are
// recomputed; one that leaves the box its nodes hold gets a box with room to
// move on (enlarged round it, further ahead the way it moved) and the nodes
// above it are refitted. One that keeps walking out of its room (a camera's
// target, often: where its casts start) is taken out of its node and tested by
// every cast on its own, a few at most, so neither its moves nor the casts
// from it walk the depth of the tree. The nodes are split afresh when entities
// were added or after many refits. The entity tests stay the scene's, so a
// cast through the tree meets exactly what a test of every entity meets.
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
  // What a cast reads of a leaf, apart from the rest so the leaves it meets
  // share cache lines.
  struct Member {
    Hy3dEntity* entity;
    std::uint32_t order;  // the entity's place among the scene's objects
    bool loose;           // out of its node: in loose_
  };
  struct Leaf {
    Hy3dEntity* entity;
    std::uint32_t order;
    // What the world box was computed from: a change in any is a move.
    glm::vec3 position;
    glm::quat rotation;
    glm::vec3 boxLo, boxHi;  // the local box
    const LuVector* triangles;
    std::size_t triangleCount;
    glm::vec3 trianglesLo, trianglesHi;  // the triangles' local bounds, when there are any
    glm::vec3 turnedLo, turnedHi;        // the box of the local box and triangles, turned, not yet moved
    glm::vec3 lo, hi;                    // world box, padded; a point where it has none
    glm::vec3 roomLo, roomHi;            // the box the nodes above hold: lo, hi or more
    glm::vec3 step;                      // its last move
    std::uint32_t node;                  // the leaf node holding it, or that held it while it is loose
    std::uint32_t exits = 0;             // times it left its room since the nodes were split
    std::uint32_t moved = 0;             // the update it moved in last
  };
  // 32 bytes: two to a cache line.
  struct Node {
    glm::vec3 lo, hi;
    std::uint32_t first;  // a leaf node: its first leaf; else its first child (the second follows)
    std::uint32_t count;  // leaves in a leaf node, 0 for an inner node
  };

  // Leaves for the scene's entities, then the nodes over them.
  void Rebuild(const std::vector<std::unique_ptr<HyBeObject>>& objects);
  // The nodes over the leaves as they stand, split afresh.
  void Build();
  void Split(std::uint32_t index, std::uint32_t first, std::uint32_t count);
  void Fit(Node& node) const;
  void RefitAbove(std::uint32_t node);
  // Recomputes the leaf's world box when its entity moved: true when it did.
  static bool Place(Leaf& leaf);
  // Room round the leaf's box, further ahead the way it moved last.
  static void GiveRoom(Leaf& leaf);
  // The leaf's box again; when it left its room, new room and the nodes
  // above refitted, or the leaf taken out of its node when it keeps walking.
  void Replace(std::uint32_t leaf);
  // Takes the leaf out of its node when there is a place for it in loose_:
  // false when every place is held by a leaf that moved in this update.
  bool Loosen(std::uint32_t leaf);

  // What a split sorts: a leaf's centre (twice it), place in the scene and index.
  struct Key {
    glm::vec3 centre;
    std::uint32_t order;
    std::uint32_t leaf;
  };

  std::vector<Leaf> leaves_;
  std::vector<Member> members_;       // members_[k] is leaves_[k]'s
  std::vector<Node> nodes_;           // nodes_[0] is the root
  std::vector<std::uint32_t> above_;  // each node's parent
  std::vector<Key> keys_;             // kept for the next build
  std::vector<std::uint32_t> loose_;  // leaves out of their nodes
  std::size_t objects_seen_ = 0;
  std::size_t refits_since_build_ = 0;
  std::uint64_t log_seen_ = 0;  // where the placement log is read from next (HyPlacementLog.h)
  // Each entity of the scene (a camera too: what is below it may have a
  // leaf): its place in the scene; by that place, its leaf.
  std::unordered_map<const Hy3dEntity*, std::uint32_t> order_of_;
  std::vector<std::uint32_t> leaf_at_;
  // Kept from one update to the next, so an update allocates nothing: the
  // entities still to walk, and by place in the scene the update that last walked each.
  std::vector<const Hy3dEntity*> pending_;
  std::vector<std::uint32_t> walked_;
  std::uint32_t update_ = 0;
};

namespace HyCast {
// Where a ray (unit d from o) enters the box within limit, 0 when it starts
// inside; false when it does not.
bool RayBox(const glm::vec3& o, const glm::vec3& d, const glm::vec3& lo, const glm::vec3& hi, float limit, float& t);

// One cast's ray made ready for many node boxes: each grown by radius, met
// within a limit. Its slab test multiplies by the direction's inverse where
// RayBox divides (the last bit they may differ by is far inside the padding
// of every leaf's box), and divides as RayBox does along an axis the ray
// moves so little along that the inverse is no float.
class Probe {
 public:
  Probe(const glm::vec3& o, const glm::vec3& d, float radius) : o_(o), d_(d), grow_(radius) {
    for (int axis = 0; axis < 3; ++axis) {
      inverse_[axis] = 1.0f / d[axis];
      divide_[axis] = !std::isfinite(inverse_[axis]);
      back_[axis] = d[axis] < 0.0f;
    }
  }
  // An empty box (lo above hi, a node whose leaves are all loose) is never entered.
  bool Enters(const glm::vec3& lo, const glm::vec3& hi, float limit, float& t) const {
    float enter = 0.0f, leave = limit;
    for (int axis = 0; axis < 3; ++axis) {
      const float low = lo[axis] - grow_, high = hi[axis] + grow_;
      if (d_[axis] == 0.0f) {  // along the faces: between them throughout, or never
        if (o_[axis] < low || o_[axis] > high) return false;
        continue;
      }
      // The face it enters by is the low one, unless it runs towards low.
      enter = std::max(enter, Across(back_[axis] ? high : low, axis));
      leave = std::min(leave, Across(back_[axis] ? low : high, axis));
    }
    t = enter;
    return enter <= leave;
  }

 private:
  // How far along the ray it crosses the plane at face across axis.
  float Across(float face, int axis) const {
    return divide_[axis] ? (face - o_[axis]) / d_[axis] : (face - o_[axis]) * inverse_[axis];
  }

  glm::vec3 o_, d_, inverse_;
  float grow_;
  bool divide_[3], back_[3];
};
}  // namespace HyCast

template <class Test>
void HyCastTree::Cast(const glm::vec3& o, const glm::vec3& d, float radius, float limit, Test test) const {
  if (nodes_.empty()) return;
  // A node's box is padded for rounding in the boxes; the slack here is for
  // rounding in the entry distance, so a hit exactly at the limit (a tie,
  // which the later entity wins) is still visited.
  const float reach = std::max(std::abs(o.x), std::max(std::abs(o.y), std::abs(o.z)));
  const auto slack = [reach](float within) { return within + 1e-5f * (within + reach) + 1e-6f; };
  const HyCast::Probe probe(o, d, radius);
  float within = slack(limit);
  float t = 0.0f;
  for (const std::uint32_t k : loose_) {
    if (!probe.Enters(leaves_[k].lo, leaves_[k].hi, within, t)) continue;
    const float nearest = test(*members_[k].entity, members_[k].order, limit);
    if (nearest != limit) limit = nearest, within = slack(limit);
  }
  // Each node waiting, with the distance the ray enters it at: once the
  // nearest hit comes nearer than that, it is passed over untested. (Two
  // arrays: each read is of a value written alone, which the processor
  // hands on from its store, not of a pair written in halves.)
  std::uint32_t waiting[64];
  float enters[64];
  int depth = 0;
  const auto wait = [&](std::uint32_t index, float at) { waiting[depth] = index, enters[depth++] = at; };
  if (!probe.Enters(nodes_[0].lo, nodes_[0].hi, within, t)) return;
  wait(0, t);
  while (depth > 0) {
    --depth;
    if (enters[depth] > within) continue;
    const Node& node = nodes_[waiting[depth]];
    if (node.count > 0) {
      for (std::uint32_t k = node.first; k < node.first + node.count; ++k) {
        if (members_[k].loose) continue;  // met above
        const float nearest = test(*members_[k].entity, members_[k].order, limit);
        if (nearest != limit) limit = nearest, within = slack(limit);
      }
      continue;
    }
    const Node& a = nodes_[node.first];
    const Node& b = nodes_[node.first + 1];
    float aT = 0.0f, bT = 0.0f;
    const bool aIn = probe.Enters(a.lo, a.hi, within, aT);
    const bool bIn = probe.Enters(b.lo, b.hi, within, bT);
    // The nearer child goes on top, so it is tested first. Median splits
    // keep the tree balanced, so 64 entries hold any depth it reaches.
    if (aIn && bIn) {
      const bool aFirst = aT <= bT;
      wait(aFirst ? node.first + 1 : node.first, aFirst ? bT : aT);
      wait(aFirst ? node.first : node.first + 1, aFirst ? aT : bT);
    } else if (aIn) {
      wait(node.first, aT);
    } else if (bIn) {
      wait(node.first + 1, bT);
    }
  }
}
