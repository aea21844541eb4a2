/*
 * Splits a node's transform into a rigid placement, which the host entity can hold, and a
 * remaining 3x3 matrix, which is baked into the vertices. PlacementOf makes the split, FrameOf and
 * PlaceNode turn the rigid half into an entity's local placement, and BakePrimitive applies the
 * other half to a primitive and its box. The two halves must come from the same transform, or the
 * drawn part no longer lands where the asset puts it. The arithmetic is in double and narrows to
 * float only on output.
 */
#include "player/model/ModelFrames.h"
#include "HyEntityHost.h"

#include <cmath>
#include <limits>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace {

bool Finite(const glm::dvec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Finite, and within a float's range.
bool InFloatRange(const glm::dvec3& v) {
  // Converting a double beyond this range to float is undefined in C++, so PlaceNode tests its
  // positions before calling Float3.
  constexpr double kMax = std::numeric_limits<float>::max();
  return Finite(v) && std::abs(v.x) <= kMax && std::abs(v.y) <= kMax && std::abs(v.z) <= kMax;
}

LuVector Float3(const glm::dvec3& v) {
  return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

}  // namespace

// Scale applies first, then rotation, then translation: with scale 2 and translation (1, 0, 0),
// the point (1, 0, 0) goes to (3, 0, 0).
glm::dmat4 NodeMatrix(const NodeTrs& trs) {
  return glm::scale(glm::translate(glm::dmat4(1.0), trs.translation) * glm::mat4_cast(trs.rotation), trs.scale);
}

NodePlacement PlacementOf(const glm::dmat4& transform) {
  // The host-frame transform of the node's own frame: X mirrored back.
  const glm::dmat4 placement = transform * kMirror;
  const glm::dmat3 linear(placement);
  // The rotation part (Gram-Schmidt on X and Y); what is left (scale, and any
  // shear or mirror) is baked into the vertices.
  glm::dvec3 x = linear[0], y = linear[1];
  // Stays the identity when X or Y has collapsed or the two are parallel; the whole linear part is
  // then baked.
  glm::dmat3 rotation(1.0);
  if (glm::length(x) > 1e-12 && glm::length(glm::cross(x, y)) > 1e-12 * glm::length(x) * glm::length(y)) {
    x = glm::normalize(x);
    y = glm::normalize(y - glm::dot(y, x) * x);
    // The cross product makes this a proper rotation, so a mirror stays in the baked matrix: a
    // linear part of diag(2, 3, -4) gives no rotation and is baked whole.
    rotation = glm::dmat3(x, y, glm::cross(x, y));
  }
  // The transpose of a rotation is its inverse, so rotation times the baked matrix gives back the
  // linear part.
  return {glm::dvec3(placement[3]), rotation, glm::transpose(rotation) * linear};
}

EntityFrame FrameOf(const NodePlacement& placement, bool camera) {
  // A half turn about Y: glTF cameras look along -Z, and this points the entity's +Z that way.
  const glm::dmat3 halfTurn(-1, 0, 0, 0, 1, 0, 0, 0, -1);
  return {placement.position, camera ? placement.rotation * halfTurn : placement.rotation};
}

// Frames are relative to root. Returns false, with the entity left untouched, when a position does
// not fit a float, and also when the host refuses the placement.
bool PlaceNode(Hy3dEntity& entity, const EntityFrame& frame, Hy3dEntity& parent, const EntityFrame& parentFrame,
               const Hy3dEntity& root) {
  const glm::dmat3 toParent = glm::transpose(parentFrame.rotation);
  const glm::dvec3 local = toParent * (frame.position - parentFrame.position);
  const LuVector rootAt = root.GetWorldPosition();
  const HyQuat rootTurn = root.GetWorldRotation();
  // Checked as well because a local offset can fit a float while the position summed from the root
  // does not.
  const glm::dvec3 world = glm::dvec3(rootAt.x, rootAt.y, rootAt.z) +
                           glm::dquat(rootTurn.w, rootTurn.x, rootTurn.y, rootTurn.z) * frame.position;
  if (!InFloatRange(frame.position) || !InFloatRange(local) || !InFloatRange(world)) return false;
  const glm::dquat turn = glm::quat_cast(toParent * frame.rotation);
  const HyQuat rotation{static_cast<float>(turn.x), static_cast<float>(turn.y), static_cast<float>(turn.z),
                        static_cast<float>(turn.w)};
  return HyEntityHost::SetLocalPlacement(entity, &parent, Float3(local), rotation) == HY_OK;
}

void BakePrimitive(const PrimitiveSource& source, const glm::dmat3& baked, ModelPrimitive& primitive, glm::dvec3& lo,
                   glm::dvec3& hi) {
  // glTF vertices into the part's frame: mirrored, then the baked scale.
  const glm::dmat3 toPart = baked * glm::dmat3(kMirror);
  const bool invertible = std::abs(glm::determinant(toPart)) > 1e-18;
  // The inverse transpose keeps normals perpendicular to their surface under uneven scale. A
  // flattened matrix has no inverse, so the normals then pass unchanged.
  const glm::dmat3 toPartNormal = invertible ? glm::inverseTranspose(toPart) : glm::dmat3(1.0);
  const auto vec = [](const std::vector<double>& v, std::size_t k) {
    return glm::dvec3(v[3 * k], v[3 * k + 1], v[3 * k + 2]);
  };
  const auto put = [](std::vector<float>& out, std::size_t k, const glm::dvec3& v) {
    out[3 * k] = static_cast<float>(v.x);
    out[3 * k + 1] = static_cast<float>(v.y);
    out[3 * k + 2] = static_cast<float>(v.z);
  };
  const std::size_t count = source.positions.size() / 3;
  primitive.positions.resize(count * 3);
  primitive.normals.resize(count * 3);
  for (std::size_t k = 0; k < count; ++k) {
    put(primitive.positions, k, toPart * vec(source.positions, k));
    const glm::dvec3 normal = toPartNormal * vec(source.normals, k);
    const double length = glm::length(normal);
    put(primitive.normals, k, length > 1e-30 ? normal / length : glm::dvec3(0, 1, 0));
  }
  // glTF's front faces wind counter-clockwise, the host's clockwise as seen;
  // a transform that mirrors (as X's mirror does) swaps what is seen.
  const bool reverse = glm::determinant(toPart) < 0.0;
  primitive.indices.resize(source.indices.size());
  for (std::size_t k = 0; k + 2 < source.indices.size(); k += 3) {
    primitive.indices[k] = source.indices[k];
    primitive.indices[k + 1] = source.indices[reverse ? k + 2 : k + 1];
    primitive.indices[k + 2] = source.indices[reverse ? k + 1 : k + 2];
  }
  // The bits of corner choose hi or lo for x, y and z: corner 5 is hi x, lo y, hi z. The result
  // encloses the transformed source box, so it can be looser than the vertices need.
  for (int corner = 0; corner < 8; ++corner) {
    const glm::dvec3 p =
        toPart * glm::dvec3(corner & 1 ? source.hi.x : source.lo.x, corner & 2 ? source.hi.y : source.lo.y,
                            corner & 4 ? source.hi.z : source.lo.z);
    const bool empty = lo.x > hi.x;
    lo = empty ? p : glm::min(lo, p);
    hi = empty ? p : glm::max(hi, p);
  }
}
