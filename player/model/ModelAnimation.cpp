/*
 * Picks one animation out of a parsed glTF asset, checks its channels while reading them, and
 * later poses the nodes from them at a given time. ReadAnimation must run after the loader has
 * filled nodes and order; it sets channels, duration and moves, which ApplyModelAnimations then
 * uses without checking them again. Each pose starts from the rest transforms, overlays the
 * sampled channels, then walks order from parents to children, placing entities through the
 * ModelFrames functions. Vertices are baked again only where a node's baked matrix differs from
 * the one remembered from its last baking.
 */
#include "player/model/ModelAnimation.h"
#include "HyEntityHost.h"

#include <algorithm>
#include <cmath>

#include <tiny_gltf.h>

#include "player/model/GltfAccessors.h"

namespace {

// --- Reading ---

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

// The chosen animation's index, or a refusal that lists what the asset has.
std::size_t ChosenAnimation(const tinygltf::Model& asset, const AnimationChoice& choice) {
  const std::vector<tinygltf::Animation>& animations = asset.animations;
  if (animations.empty()) RefuseAsset("has no animations");
  // A non-empty name decides alone and the index is ignored. The default choice (no name, index
  // -1) fails the range check, which tests the sign before the cast so a negative index cannot
  // wrap to a huge one.
  if (choice.name.empty()) {
    if (choice.index < 0 || static_cast<std::size_t>(choice.index) >= animations.size())
      RefuseAsset("has no animation " + std::to_string(choice.index) + " (its animations are numbered 0 to " +
                  std::to_string(animations.size() - 1) + ")");
    return static_cast<std::size_t>(choice.index);
  }
  std::string known;
  for (std::size_t i = 0; i < animations.size(); ++i) {
    // The first of several animations sharing a name wins. The list for the refusal grows in the
    // same pass, so it is complete once no name has matched.
    if (animations[i].name == choice.name) return i;
    known +=
        (known.empty() ? "" : ", ") + (animations[i].name.empty() ? std::to_string(i) : Quoted(animations[i].name));
  }
  RefuseAsset("has no animation named " + Quoted(choice.name) + " (its animations, by name or by index: " + known +
              ")");
}

AnimationChannel::Interpolation InterpolationOf(const std::string& name, const std::string& what) {
  // glTF lets a sampler leave its interpolation out, which means LINEAR.
  if (name.empty() || name == "LINEAR") return AnimationChannel::Interpolation::Linear;
  if (name == "STEP") return AnimationChannel::Interpolation::Step;
  if (name == "CUBICSPLINE") return AnimationChannel::Interpolation::CubicSpline;
  RefuseAsset(what + " has the unknown interpolation " + Quoted(name) + " (LINEAR, STEP or CUBICSPLINE)");
}

// The channel's keys, every accessor checked: times increasing, one value a
// time (three with CUBICSPLINE), rotations not of zero length.
AnimationChannel ReadChannel(const tinygltf::Model& asset, const tinygltf::AnimationSampler& sampler,
                             AnimationChannel channel, const std::string& what) {
  // The channel comes in by value with node and path already set; the path decides how many
  // components a value has.
  const bool rotation = channel.path == AnimationChannel::Path::Rotation;
  const int components = rotation ? 4 : 3;
  channel.interpolation = InterpolationOf(sampler.interpolation, what);
  channel.times = ReadFloats(asset, sampler.input, 1, GltfFloats::Float, what + " input", "a key");
  if (channel.times.empty()) RefuseAsset(what + " has no keys");
  // The negated comparison refuses NaN times too. Strictly increasing times keep the span that
  // Sample divides by above zero.
  for (std::size_t k = 1; k < channel.times.size(); ++k)
    if (!(channel.times[k] > channel.times[k - 1]))
      RefuseAsset(what + ": the time of key " + std::to_string(k) + " is not after the one before it");
  channel.values = ReadFloats(asset, sampler.output, components, rotation ? GltfFloats::Normalized : GltfFloats::Float,
                              what + " output", "a key");
  const std::size_t perTime = channel.interpolation == AnimationChannel::Interpolation::CubicSpline ? 3 : 1;
  // Tangents count as values here: 4 key times with CUBICSPLINE need 12 triples or quaternions,
  // otherwise 4.
  const std::size_t keys = channel.values.size() / static_cast<std::size_t>(components);
  if (keys != channel.times.size() * perTime)
    RefuseAsset(what + " has " + std::to_string(keys) + " output values for " + std::to_string(channel.times.size()) +
                " key times (" + std::to_string(channel.times.size() * perTime) + " expected)");
  // A quaternion of zero length has no direction for Quat to normalize. perTime / 3 is 1 for
  // CUBICSPLINE and 0 otherwise, so the cubic loop visits entries 1, 4, 7 and reports them as keys
  // 0, 1, 2.
  if (rotation)
    for (std::size_t k = perTime / 3; k < keys; k += perTime) {  // the values, not the tangents
      const double* q = &channel.values[4 * k];
      if (!(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3] > 1e-12))
        RefuseAsset(what + ": rotation key " + std::to_string(k / perTime) + " has zero length");
    }
  return channel;
}

// --- Playing ---

glm::dvec3 Vec3(const double* v) { return {v[0], v[1], v[2]}; }
// Stored as x, y, z, w, while glm's constructor takes w first.
glm::dquat Quat(const double* v) { return glm::normalize(glm::dquat(v[3], v[0], v[1], v[2])); }

// The channel's value at time t (seconds) as four numbers (x, y, z and, for
// rotations, w): the first key's before it, the last key's after it.
glm::dvec4 Sample(const AnimationChannel& c, double t) {
  const bool rotation = c.path == AnimationChannel::Path::Rotation;
  const std::size_t n = rotation ? 4 : 3;
  const bool cubic = c.interpolation == AnimationChannel::Interpolation::CubicSpline;
  // Numbers per key time. For a cubic rotation this is 12, so key 2 has its in-tangent at 24, its
  // value at 28 and its out-tangent at 32.
  const std::size_t stride = cubic ? 3 * n : n;
  // Key k's value, and (cubic) its in- and out-tangents.
  const auto value = [&](std::size_t k) { return &c.values[k * stride + (cubic ? n : 0)]; };
  const auto as4 = [&](const double* v) {
    return rotation ? glm::dvec4(Quat(v).x, Quat(v).y, Quat(v).z, Quat(v).w) : glm::dvec4(Vec3(v), 0.0);
  };
  const std::vector<double>& times = c.times;
  // These two returns also cover a channel with a single key, and guarantee below that both key k
  // and key k + 1 exist.
  if (t <= times.front()) return as4(value(0));
  if (t >= times.back()) return as4(value(times.size() - 1));
  // upper_bound finds the first key later than t, so the one before it is the last key at or
  // before t: with times 0, 1, 2, both t = 1 and t = 1.5 give k = 1.
  const auto k = static_cast<std::size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin()) - 1;
  if (c.interpolation == AnimationChannel::Interpolation::Step) return as4(value(k));
  const double span = times[k + 1] - times[k];
  const double s = (t - times[k]) / span;
  if (!cubic) {
    if (!rotation) return glm::dvec4(glm::mix(Vec3(value(k)), Vec3(value(k + 1)), s), 0.0);
    const glm::dquat q = glm::normalize(glm::slerp(Quat(value(k)), Quat(value(k + 1)), s));  // the shorter way
    return {q.x, q.y, q.z, q.w};
  }
  // Cubic Hermite: values v, out-tangent b of key k, in-tangent a of key k + 1,
  // the tangents per second, so scaled by the span.
  const double* v0 = value(k);
  // value() points at the middle of the key's three entries, so the out-tangent lies n numbers
  // after it and the in-tangent n numbers before.
  const double* b0 = v0 + n;
  const double* v1 = value(k + 1);
  const double* a1 = v1 - n;
  const double s2 = s * s, s3 = s2 * s;
  glm::dvec4 r(0.0);
  // Halfway (s = 0.5) the weights are 0.5 for each value, and 0.125 and -0.125 times the span for
  // the out- and in-tangent.
  for (std::size_t i = 0; i < n; ++i)
    r[static_cast<int>(i)] = (2 * s3 - 3 * s2 + 1) * v0[i] + (s3 - 2 * s2 + s) * span * b0[i] +
                             (3 * s2 - 2 * s3) * v1[i] + (s3 - s2) * span * a1[i];
  if (rotation) {
    // The components are blended separately, so the sum is generally not of unit length.
    const glm::dquat q = glm::normalize(glm::dquat(r.w, r.x, r.y, r.z));
    return {q.x, q.y, q.z, q.w};
  }
  return r;
}

// The baked parts differ by more than rounding.
bool Changed(const glm::dmat3& a, const glm::dmat3& b) {
  // The tolerance is absolute near zero and relative for large entries: about 1e-9 around 0, about
  // 1e-6 around 1000.
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r)
      if (std::abs(a[c][r] - b[c][r]) > 1e-9 * (1.0 + std::abs(b[c][r]))) return true;
  return false;
}

// Bakes the node's part again for its new baked transform, with its box.
void Rebake(AnimatedNode& node, const glm::dmat3& baked, SceneModels& models) {
  ModelPart& part = models.parts[static_cast<std::size_t>(node.part)];
  // Starts inverted so that BakePrimitive takes its first corner as it is; the box then grows over
  // all the part's primitives.
  glm::dvec3 lo(1), hi(-1);  // empty
  for (std::size_t p = 0; p < node.sources.size(); ++p)
    BakePrimitive(node.sources[p], baked, part.primitives[p], lo, hi);
  HyEntityHost::SetLocalBox(*node.entity,
                            {static_cast<float>(lo.x), static_cast<float>(lo.y), static_cast<float>(lo.z)},
                            {static_cast<float>(hi.x), static_cast<float>(hi.y), static_cast<float>(hi.z)});
  // Updated only on baking, so changes too small to count add up against this matrix until they
  // exceed the tolerance.
  node.baked = baked;
}

void Apply(ModelAnimation& animation, double seconds, SceneModels& models) {
  // Time wraps to the start exactly at the duration: with 2 seconds, 5 gives 1 and 4 gives 0. A
  // zero duration is kept away from fmod, which would return NaN.
  const double t = animation.duration > 0.0 ? std::fmod(seconds, animation.duration) : 0.0;
  // Starting from the rest pose keeps components without a channel at their asset values and
  // leaves nothing over from the previous call.
  std::vector<NodeTrs> pose(animation.nodes.size());
  for (std::size_t i : animation.order) pose[i] = animation.nodes[i].rest;
  for (const AnimationChannel& c : animation.channels) {
    const glm::dvec4 v = Sample(c, t);
    NodeTrs& trs = pose[c.node];
    switch (c.path) {
      case AnimationChannel::Path::Translation: trs.translation = glm::dvec3(v); break;
      case AnimationChannel::Path::Rotation: trs.rotation = glm::dquat(v.w, v.x, v.y, v.z); break;
      case AnimationChannel::Path::Scale: trs.scale = glm::dvec3(v); break;
    }
  }
  // Parents first, each node through the same chain as the loader's.
  std::vector<glm::dmat4> transforms(animation.nodes.size());
  std::vector<EntityFrame> frames(animation.nodes.size());
  for (std::size_t i : animation.order) {
    AnimatedNode& node = animation.nodes[i];
    const bool root = node.parent < 0;
    // Clamped only to make the cast valid for a root; the index is not used in that case.
    const auto parent = static_cast<std::size_t>(std::max(node.parent, 0));
    transforms[i] =
        (root ? animation.toHost : transforms[parent]) * (node.hasMatrix ? node.matrix : NodeMatrix(pose[i]));
    const NodePlacement placement = PlacementOf(transforms[i]);
    frames[i] = FrameOf(placement, node.camera);
    // Tested only after the transform and frame are stored, since children that do move need those
    // of a parent that stands still.
    if (!animation.moves[i]) continue;
    // Both frames are relative to the model's entity, so a root is placed against the default
    // frame, and a child against its parent's frame with any camera turn included.
    PlaceNode(*node.entity, frames[i], root ? *animation.root : *animation.nodes[parent].entity,
              root ? EntityFrame{} : frames[parent], *animation.root);
    if (node.part >= 0 && Changed(placement.baked, node.baked)) Rebake(node, placement.baked, models);
  }
}

}  // namespace

// Channels are checked in a deliberate order: those that are not played are skipped before their
// sampler or the node's matrix could cause a refusal.
void ReadAnimation(const tinygltf::Model& asset, const AnimationChoice& choice, ModelAnimation& animation) {
  const std::size_t index = ChosenAnimation(asset, choice);
  const tinygltf::Animation& gltf = asset.animations[index];
  const std::string name = Numbered("animation", index);
  std::vector<bool> animated(animation.nodes.size(), false);
  for (std::size_t c = 0; c < gltf.channels.size(); ++c) {
    const tinygltf::AnimationChannel& channel = gltf.channels[c];
    const std::string what = name + " channel " + std::to_string(c);
    AnimationChannel read;
    if (channel.target_path == "translation") read.path = AnimationChannel::Path::Translation;
    else if (channel.target_path == "rotation") read.path = AnimationChannel::Path::Rotation;
    else if (channel.target_path == "scale") read.path = AnimationChannel::Path::Scale;
    else continue;                          // morph target weights, or a target an extension defines: not played
    if (channel.target_node < 0) continue;  // a target an extension defines
    // Nodes are stored by glTF index, so this bound must hold before the lookup below.
    if (static_cast<std::size_t>(channel.target_node) >= animation.nodes.size())
      RefuseAsset(what + " targets " + Numbered("node", static_cast<std::size_t>(channel.target_node)) +
                  ", which does not exist");
    read.node = static_cast<std::size_t>(channel.target_node);
    const AnimatedNode& node = animation.nodes[read.node];
    if (!node.entity) continue;  // not in the scene the loader made
    if (node.hasMatrix)
      RefuseAsset(what + " moves " + Numbered("node", read.node) +
                  ", whose transform is a matrix (an animated node has a translation, rotation and scale)");
    if (channel.sampler < 0 || static_cast<std::size_t>(channel.sampler) >= gltf.samplers.size())
      RefuseAsset(what + " names a sampler that does not exist");
    animation.channels.push_back(
        ReadChannel(asset, gltf.samplers[static_cast<std::size_t>(channel.sampler)], read, what));
    // Times increase, so the last is the channel's latest. Channels that end sooner hold their
    // last value until the loop restarts.
    animation.duration = std::max(animation.duration, animation.channels.back().times.back());
    animated[read.node] = true;
  }
  animation.moves.assign(animation.nodes.size(), false);
  // Parents come first in order, so a parent's flag is final when its children read it, and one
  // animated node marks its whole subtree.
  for (std::size_t i : animation.order) {
    const int parent = animation.nodes[i].parent;
    animation.moves[i] = animated[i] || (parent >= 0 && animation.moves[static_cast<std::size_t>(parent)]);
  }
}

// All animations share the scene time, converted here to the seconds of the key times; each loops
// over its own duration.
void ApplyModelAnimations(SceneModels& models, double timeMs) {
  for (const std::shared_ptr<ModelAnimation>& animation : models.animations) Apply(*animation, timeMs / 1000.0, models);
}
