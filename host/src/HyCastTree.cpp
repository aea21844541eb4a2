#include "HyCastTree.h"
#include "HyEntityHost.h"

#include "HyPlacementLog.h"

#include <algorithm>
#include <limits>
#include <mutex>

namespace {

glm::vec3 ToGlm(const LuVector& v) { return {v.x, v.y, v.z}; }
glm::quat ToGlm(const HyQuat& q) { return glm::quat(q.w, q.x, q.y, q.z); }

// Leaves a leaf node holds, at most; a node splits above it.
constexpr std::uint32_t kLeavesANode = 4;
// leaf_at_'s mark of an object with no leaf: a camera, or no entity.
constexpr std::uint32_t kNoLeaf = 0xffffffffu;
// A moved entity's new room: its box enlarged by this share of its longest
// edge, and further ahead by this many times the way it moved, up to its
// longest edge, so one walking on leaves its room every few frames, not every one.
constexpr float kRoom = 0.25f;
constexpr float kAhead = 4.0f;
// A leaf that left its room this often since the nodes were split is taken
// out of its node, when one of the few places for such leaves is free.
constexpr std::uint32_t kWalking = 2;
constexpr std::size_t kLooseLeaves = 8;

// The placement log: a ring of the last entities noted, under a lock, as
// scenes of different hosts may be moved on different threads.
constexpr std::size_t kLogSize = 4096;
std::mutex logMutex;
const Hy3dEntity* logRing[kLogSize];
std::uint64_t logCount = 0;

}  // namespace

void HyNotePlacement(const Hy3dEntity* entity) {
  const std::lock_guard lock(logMutex);
  logRing[logCount++ % kLogSize] = entity;
}

bool HyPlacementLog::Read(std::uint64_t count, std::uint64_t& now, const Hy3dEntity** into, std::size_t& read) {
  static_assert(kSize == kLogSize);
  const std::lock_guard lock(logMutex);
  now = logCount;
  if (logCount - count > kLogSize) return false;
  read = 0;
  for (std::uint64_t k = count; k < logCount; ++k) into[read++] = logRing[k % kLogSize];
  return true;
}

bool HyCast::RayBox(const glm::vec3& o, const glm::vec3& d, const glm::vec3& lo, const glm::vec3& hi, float limit,
                    float& t) {
  float enter = 0.0f, leave = limit;
  for (int axis = 0; axis < 3; ++axis) {
    if (d[axis] == 0.0f) {  // along the faces: between them throughout, or never
      if (o[axis] < lo[axis] || o[axis] > hi[axis]) return false;
      continue;
    }
    float near = (lo[axis] - o[axis]) / d[axis];
    float far = (hi[axis] - o[axis]) / d[axis];
    if (near > far) std::swap(near, far);
    enter = std::max(enter, near);
    leave = std::min(leave, far);
    if (enter > leave) return false;
  }
  t = enter;
  return true;
}

bool HyCastTree::Place(Leaf& leaf) {
  const Hy3dEntity& entity = *leaf.entity;
  const glm::vec3 position = ToGlm(entity.GetWorldPosition());
  const glm::quat rotation = ToGlm(entity.GetWorldRotation());
  LuVector min, max;
  const bool boxed = HyEntityHost::GetLocalBox(entity, &min, &max);
  const glm::vec3 boxLo = boxed ? ToGlm(min) : glm::vec3(1.0f), boxHi = boxed ? ToGlm(max) : glm::vec3(-1.0f);
  const std::span<const LuVector> triangles = HyEntityHost::GetLocalTriangles(entity);
  const bool newTriangles = triangles.data() != leaf.triangles || triangles.size() != leaf.triangleCount;
  // Turned again only when it turned or its box or triangles changed: a
  // walk moves the turned box, and the sum rounds each corner up or down
  // alike, so the least and greatest corners moved are those turned.
  const bool turned = rotation != leaf.rotation || boxLo != leaf.boxLo || boxHi != leaf.boxHi || newTriangles;
  if (!turned && position == leaf.position) return false;
  leaf.step = position - leaf.position;
  leaf.position = position, leaf.rotation = rotation, leaf.boxLo = boxLo, leaf.boxHi = boxHi;
  if (newTriangles) {
    leaf.triangles = triangles.data(), leaf.triangleCount = triangles.size();
    leaf.trianglesLo = glm::vec3(std::numeric_limits<float>::infinity());
    leaf.trianglesHi = -leaf.trianglesLo;
    for (std::size_t k = 0; k < triangles.size() - triangles.size() % 3; ++k) {  // whole triangles: what a cast reads
      leaf.trianglesLo = glm::min(leaf.trianglesLo, ToGlm(triangles[k]));
      leaf.trianglesHi = glm::max(leaf.trianglesHi, ToGlm(triangles[k]));
    }
  }
  if (boxed) {
    if (turned) {
      // What a cast can meet lies in the local box (a ray that misses it meets
      // nothing) or, for a model, on its triangles: the box of both, turned.
      glm::vec3 lo = boxLo, hi = boxHi;
      if (triangles.size() >= 3) lo = glm::min(lo, leaf.trianglesLo), hi = glm::max(hi, leaf.trianglesHi);
      leaf.turnedLo = glm::vec3(std::numeric_limits<float>::infinity()), leaf.turnedHi = -leaf.turnedLo;
      for (int corner = 0; corner < 8; ++corner) {
        const glm::vec3 local(corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z);
        const glm::vec3 turnedCorner = rotation * local;
        leaf.turnedLo = glm::min(leaf.turnedLo, turnedCorner), leaf.turnedHi = glm::max(leaf.turnedHi, turnedCorner);
      }
    }
    const glm::vec3 worldLo = leaf.turnedLo + position, worldHi = leaf.turnedHi + position;
    // Padded well beyond the rounding of the casts' own sums, which take the
    // ray into the entity's frame and can land a hit a few ulps outside.
    const glm::vec3 span = glm::max(glm::abs(worldLo), glm::abs(worldHi));
    const float pad = 1e-4f * (1.0f + std::max({span.x, span.y, span.z}));
    leaf.lo = worldLo - pad, leaf.hi = worldHi + pad;
  } else {  // met by no cast: a point, so it widens no node
    leaf.lo = leaf.hi = position;
  }
  return true;
}

void HyCastTree::GiveRoom(Leaf& leaf) {
  const glm::vec3 edges = leaf.hi - leaf.lo;
  const float longest = std::max({edges.x, edges.y, edges.z});
  const glm::vec3 ahead = glm::clamp(kAhead * leaf.step, -longest, longest);
  leaf.roomLo = leaf.lo - kRoom * longest + glm::min(ahead, 0.0f);
  leaf.roomHi = leaf.hi + kRoom * longest + glm::max(ahead, 0.0f);
}

void HyCastTree::Replace(std::uint32_t index) {
  Leaf& leaf = leaves_[index];
  if (!Place(leaf)) return;
  leaf.moved = update_;
  // A loose leaf's box is read by the casts as it stands.
  if (members_[index].loose ||
      (glm::all(glm::greaterThanEqual(leaf.lo, leaf.roomLo)) && glm::all(glm::lessThanEqual(leaf.hi, leaf.roomHi))))
    return;
  GiveRoom(leaf);
  if (++leaf.exits >= kWalking && Loosen(index)) return;
  RefitAbove(leaf.node);
  ++refits_since_build_;
}

bool HyCastTree::Loosen(std::uint32_t index) {
  if (loose_.size() == kLooseLeaves) {
    // The loose leaf that moved longest ago goes back into its node.
    const auto stalest = std::min_element(loose_.begin(), loose_.end(), [this](std::uint32_t a, std::uint32_t b) {
      return leaves_[a].moved < leaves_[b].moved;
    });
    Leaf& back = leaves_[*stalest];
    if (back.moved == update_) return false;
    GiveRoom(back);
    back.exits = 0;
    members_[*stalest].loose = false;
    RefitAbove(back.node);
    ++refits_since_build_;  // its node now reaches where it walked to
    loose_.erase(stalest);
  }
  members_[index].loose = true;
  loose_.push_back(index);
  RefitAbove(leaves_[index].node);
  return true;
}

void HyCastTree::Update(const std::vector<std::unique_ptr<HyBeObject>>& objects) {
  // Objects are only ever added, so a count that changed means new ones.
  if (objects.size() != objects_seen_) {
    HyPlacementLog::Since(log_seen_, log_seen_, [](const Hy3dEntity*) {});  // all of it is in the new tree
    return Rebuild(objects);
  }
  // Each entity logged and what lies below it (a camera's children too),
  // once however often it moved: a chain moved node by node is walked once.
  if (++update_ == 0) {  // after 2^32 updates the marks start again
    std::fill(walked_.begin(), walked_.end(), 0u);
    update_ = 1;
  }
  const bool logged = HyPlacementLog::Since(log_seen_, log_seen_, [&](const Hy3dEntity* moved) {
    pending_.push_back(moved);
    while (!pending_.empty()) {
      const Hy3dEntity* entity = pending_.back();
      pending_.pop_back();
      const auto it = order_of_.find(entity);
      if (it == order_of_.end()) continue;  // another scene's, perhaps gone: never read
      const std::uint32_t order = it->second;
      if (walked_[order] == update_) continue;
      walked_[order] = update_;
      if (leaf_at_[order] != kNoLeaf) Replace(leaf_at_[order]);
      for (const Hy3dEntity* child : entity->GetChildren()) pending_.push_back(child);
    }
  });
  if (!logged)
    for (std::uint32_t k = 0; k < leaves_.size(); ++k) Replace(k);
  // The leaves are up to date; after many refits their nodes are split afresh.
  if (refits_since_build_ > leaves_.size()) Build();
}

void HyCastTree::Rebuild(const std::vector<std::unique_ptr<HyBeObject>>& objects) {
  leaves_.clear();
  loose_.clear();
  order_of_.clear();
  objects_seen_ = objects.size();
  for (std::size_t k = 0; k < objects.size(); ++k) {
    HyBeObject* object = objects[k].get();
    if (!HyIsChildClassOf(object, HYCID_3DENTITY)) continue;
    order_of_.emplace(static_cast<Hy3dEntity*>(object), static_cast<std::uint32_t>(k));
    // Cameras never have a box: no cast meets one. What is below them may have.
    if (HyIsChildClassOf(object, HYCID_CAMERA)) continue;
    Leaf leaf{};
    leaf.entity = static_cast<Hy3dEntity*>(object);
    leaf.order = static_cast<std::uint32_t>(k);
    leaf.triangles = nullptr, leaf.triangleCount = std::numeric_limits<std::size_t>::max();  // nothing seen yet
    Place(leaf);
    leaf.roomLo = leaf.lo, leaf.roomHi = leaf.hi;  // room to move is given to what moves
    leaves_.push_back(leaf);
  }
  walked_.assign(objects.size(), 0);
  update_ = 0;
  Build();
}

void HyCastTree::Build() {
  refits_since_build_ = 0;
  nodes_.clear();
  above_.clear();
  members_.clear();
  for (const std::uint32_t k : loose_) GiveRoom(leaves_[k]);  // back in the nodes, from where they walked to
  loose_.clear();
  leaf_at_.assign(objects_seen_, kNoLeaf);
  if (leaves_.empty()) return;
  // The splits move small keys, not leaves; the leaves follow them once.
  keys_.clear();
  for (std::uint32_t k = 0; k < leaves_.size(); ++k)
    keys_.push_back({leaves_[k].lo + leaves_[k].hi, leaves_[k].order, k});
  nodes_.assign(1, Node{});
  above_.assign(1, 0);
  Split(0, 0, static_cast<std::uint32_t>(keys_.size()));
  std::vector<Leaf> placed;
  placed.reserve(leaves_.size());
  for (const Key& key : keys_) placed.push_back(leaves_[key.leaf]);
  leaves_.swap(placed);
  for (std::uint32_t k = 0; k < leaves_.size(); ++k) {
    leaf_at_[leaves_[k].order] = k;
    leaves_[k].exits = 0;
    members_.push_back({leaves_[k].entity, leaves_[k].order, false});
  }
  // Children come after their parent: from the last node back, each is fitted after its children.
  for (std::size_t k = nodes_.size(); k-- > 0;) {
    Node& node = nodes_[k];
    if (node.count > 0)
      for (std::uint32_t leaf = node.first; leaf < node.first + node.count; ++leaf)
        leaves_[leaf].node = static_cast<std::uint32_t>(k);
    Fit(node);
  }
}

// Splits the keys [first, first + count) of the node at the median of their
// centres along the widest axis of those centres.
void HyCastTree::Split(std::uint32_t index, std::uint32_t first, std::uint32_t count) {
  if (count <= kLeavesANode) {
    nodes_[index].first = first, nodes_[index].count = count;
    return;
  }
  glm::vec3 lo(std::numeric_limits<float>::infinity()), hi(-std::numeric_limits<float>::infinity());
  for (std::uint32_t k = first; k < first + count; ++k)
    lo = glm::min(lo, keys_[k].centre), hi = glm::max(hi, keys_[k].centre);
  const glm::vec3 extent = hi - lo;
  const int axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : (extent.y >= extent.z ? 1 : 2);
  const std::uint32_t half = count / 2;
  // By centre, then by place in the scene: the same scene builds the same tree.
  std::nth_element(keys_.begin() + first, keys_.begin() + first + half, keys_.begin() + first + count,
                   [axis](const Key& a, const Key& b) {
                     return a.centre[axis] < b.centre[axis] || (a.centre[axis] == b.centre[axis] && a.order < b.order);
                   });
  const std::uint32_t children = static_cast<std::uint32_t>(nodes_.size());
  nodes_.resize(children + 2);
  above_.resize(children + 2, index);
  nodes_[index].first = children, nodes_[index].count = 0;
  Split(children, first, half);
  Split(children + 1, first + half, count - half);
}

// Its box from its children's, or from the rooms of its leaves not loose;
// empty (lo above hi) when there are none.
void HyCastTree::Fit(Node& node) const {
  node.lo = glm::vec3(std::numeric_limits<float>::infinity());
  node.hi = -node.lo;
  if (node.count > 0) {
    for (std::uint32_t k = node.first; k < node.first + node.count; ++k)
      if (!members_[k].loose)
        node.lo = glm::min(node.lo, leaves_[k].roomLo), node.hi = glm::max(node.hi, leaves_[k].roomHi);
    return;
  }
  for (const std::uint32_t child : {node.first, node.first + 1})
    node.lo = glm::min(node.lo, nodes_[child].lo), node.hi = glm::max(node.hi, nodes_[child].hi);
}

// Up to the root, or to the first node whose box stays as it was: the boxes
// above it were fitted to that box.
void HyCastTree::RefitAbove(std::uint32_t node) {
  for (;;) {
    const glm::vec3 lo = nodes_[node].lo, hi = nodes_[node].hi;
    Fit(nodes_[node]);
    if (node == 0 || (nodes_[node].lo == lo && nodes_[node].hi == hi)) return;
    node = above_[node];
  }
}
