/*
 * Turns a .gltf or .glb file into host entities, cameras and drawable parts. LoadModel checks the
 * file and its JSON before tinygltf parses it; ModelBuilder then walks the chosen scene from its
 * roots down, making an entity for each node and collecting parts and textures in a temporary
 * SceneModels. A problem met in the walk is thrown as a GltfRefusal, which LoadModel turns into
 * its return value. Animation is read after the walk, since it needs the nodes filled in. Only
 * when all of this has succeeded do the parts and textures move to the caller's models, their
 * numbers shifted past those already there.
 */
#include "player/model/Model.h"
#include "HyEntityHost.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>
#include <tiny_gltf.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "player/Messages.h"
#include "player/model/GltfAccessors.h"
#include "player/model/GltfDocument.h"
#include "player/model/GltfFiles.h"
#include "player/model/ModelAnimation.h"
#include "player/model/ModelFrames.h"

namespace {

// Primitive modes, as glTF numbers them.
constexpr int kTriangles = 4, kTriangleStrip = 5, kTriangleFan = 6;

// Extensions an asset may require and still be drawn: texture transforms are
// applied; the material extensions change only shading the player does not
// do, so such materials draw as their metallic-roughness core.
bool Drawable(const std::string& extension) {
  // Searching backwards from position 0 makes this a test of the beginning: "KHR_materials_unlit"
  // passes, a name with the prefix further in does not.
  return extension == "KHR_texture_transform" || extension.rfind("KHR_materials_", 0) == 0;
}

bool Finite(const glm::dvec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
template <int N>
bool Finite(const glm::mat<N, N, double>& m) {
  for (int c = 0; c < N; ++c)
    for (int r = 0; r < N; ++r)
      if (!std::isfinite(m[c][r])) return false;
  return true;
}

// A URI's %XX escapes decoded.
std::string UriDecoded(const std::string& uri) {
  std::string out;
  for (std::size_t k = 0; k < uri.size(); ++k) {
    // Only a % with two hex digits behind it is an escape, so stoi cannot throw: "a%20b" becomes
    // "a b", while "%zz" or a "%2" at the end is copied as it stands.
    if (uri[k] == '%' && k + 2 < uri.size() && std::isxdigit(static_cast<unsigned char>(uri[k + 1])) &&
        std::isxdigit(static_cast<unsigned char>(uri[k + 2]))) {
      out += static_cast<char>(std::stoi(uri.substr(k + 1, 2), nullptr, 16));
      k += 2;
    } else {
      out += uri[k];
    }
  }
  return out;
}

// An image the asset names by a file that is not there: the loader leaves
// it empty and reads on, and the model would draw untextured.
void CheckImages(const tinygltf::Model& asset, const std::string& base) {
  for (std::size_t i = 0; i < asset.images.size(); ++i) {
    const tinygltf::Image& image = asset.images[i];
    // Passed over here: images that have their pixels, come from a buffer view, name no file or
    // carry their data in the uri itself. What remains names a file and got no pixels from it.
    if (!image.image.empty() || image.bufferView >= 0 || image.uri.empty() || image.uri.starts_with("data:")) continue;
    // The path's / operator drops base when the uri is absolute, so "/x.png" is looked for at the
    // root, as GltfFiles::Expand has it read.
    const std::filesystem::path file = std::filesystem::path(base) / UriDecoded(image.uri);
    std::error_code ec;
    // With an error code passed, these calls do not throw; a file whose status cannot be had
    // counts as not regular.
    if (!std::filesystem::is_regular_file(file, ec))
      RefuseAsset(Numbered("image", i) + " names " + file.string() + ", which " +
                  (std::filesystem::exists(file, ec) ? "is not a regular file" : "does not exist"));
  }
}

// Serves one asset: Build is called once, then Animation. It keeps references to all it is given,
// so those must outlive it. Entities are made in the scene as the walk goes, while parts and
// textures are only appended to models_, whose positions are the numbers stored in primitives and
// animated nodes.
class ModelBuilder {
 public:
  ModelBuilder(const tinygltf::Model& asset, const ModelOptions& options, Hy3dEntity& entity, HyHostScene& scene,
               SceneModels& models)
      : asset_(asset), options_(options), root_(entity), scene_(scene), models_(models) {}

  void Build() {
    for (const std::string& e : asset_.extensionsRequired)
      if (!Drawable(e)) RefuseAsset("requires the extension " + e + ", which the player does not read");
    if (asset_.scenes.empty()) RefuseAsset("has no scene");
    if (asset_.defaultScene >= 0 && static_cast<std::size_t>(asset_.defaultScene) >= asset_.scenes.size())
      RefuseAsset("its default scene " + std::to_string(asset_.defaultScene) + " does not exist (it has " +
                  std::to_string(asset_.scenes.size()) + ")");
    // A negative default scene means the asset names none; the first scene is then drawn.
    const std::size_t scene = asset_.defaultScene >= 0 ? static_cast<std::size_t>(asset_.defaultScene) : 0;
    const std::vector<int>& roots = asset_.scenes[scene].nodes;
    if (roots.empty()) RefuseAsset("its scene has no nodes");
    reached_.assign(asset_.nodes.size(), false);
    // Used below as scale * kMirror, which works on a vertex from right to left: mirrored first,
    // then scaled along the host's axes.
    const glm::dmat4 scale =
        glm::scale(glm::dmat4(1.0), glm::dvec3(options_.scale.x, options_.scale.y, options_.scale.z));
    HyEntityHost::SetLocalBox(root_, {1, 1, 1}, {-1, -1, -1});  // no mesh of its own: the parts carry the boxes
    if (options_.animation) {
      // Must be ready before AddNodes, which writes to the animation's nodes by glTF index. The
      // list is as long as the asset's, so nodes outside the scene have an entry too, left at its
      // defaults.
      animation_ = std::make_shared<ModelAnimation>();
      animation_->root = &root_;
      animation_->toHost = scale * kMirror;
      animation_->nodes.resize(asset_.nodes.size());
    }
    AddNodes(roots, scale * kMirror);
    // Known only after the walk, because AddPrimitive does the counting. A model that mixes lines
    // with triangles loads; one with lines alone is told why nothing would show.
    if (triangles_ == 0)
      RefuseAsset(points_or_lines_ ? "has only points or lines, which the player does not draw"
                                   : "has no triangles to draw");
  }

  // The animation the entity plays, its nodes filled in; null when it plays none.
  const std::shared_ptr<ModelAnimation>& Animation() const { return animation_; }

 private:
  // The node's transform in its parent's glTF frame; its parts go to the
  // animation when there is one.
  glm::dmat4 LocalTransform(const tinygltf::Node& node, std::size_t index) const {
    // A matrix of 16 numbers takes precedence over translation, rotation and scale. Both glTF and
    // glm store matrices by columns, so it is copied without transposing.
    glm::dmat4 m(1.0);
    if (node.matrix.size() == 16) {
      m = glm::make_mat4(node.matrix.data());
    } else {
      if (!node.matrix.empty())
        RefuseAsset(Numbered("node", index) + " has a matrix of " + std::to_string(node.matrix.size()) +
                    " numbers, not 16");
      // An empty list means the asset leaves the property out, and the default of NodeTrs stands.
      // Any other wrong length is refused here, before the reads below take three or four numbers
      // from it.
      if (!node.translation.empty() && node.translation.size() != 3)
        RefuseAsset(Numbered("node", index) + " has a translation that is not 3 numbers");
      if (!node.rotation.empty() && node.rotation.size() != 4)
        RefuseAsset(Numbered("node", index) + " has a rotation that is not 4 numbers");
      if (!node.scale.empty() && node.scale.size() != 3)
        RefuseAsset(Numbered("node", index) + " has a scale that is not 3 numbers");
      // Four zeros have no direction, so normalising them could give no meaningful rotation.
      if (node.rotation.size() == 4 && node.rotation[0] == 0.0 && node.rotation[1] == 0.0 && node.rotation[2] == 0.0 &&
          node.rotation[3] == 0.0)
        RefuseAsset(Numbered("node", index) + " has a rotation of length 0");
      if (std::find(node.scale.begin(), node.scale.end(), 0.0) != node.scale.end())
        RefuseAsset(Numbered("node", index) + " has a scale of 0, which flattens it and everything below it");
      NodeTrs trs;
      // glTF orders a quaternion x, y, z, w, but glm's constructor takes w first: [0, 0, 0.7071,
      // 0.7071], a quarter turn about Z, is passed as (0.7071, 0, 0, 0.7071).
      if (!node.rotation.empty())
        trs.rotation =
            glm::normalize(glm::dquat(node.rotation[3], node.rotation[0], node.rotation[1], node.rotation[2]));
      if (!node.translation.empty()) trs.translation = glm::make_vec3(node.translation.data());
      if (!node.scale.empty()) trs.scale = glm::make_vec3(node.scale.data());
      m = NodeMatrix(trs);
      // Kept as separate parts, which cannot be recovered for sure from the combined matrix. A
      // node given by a matrix gets hasMatrix and matrix further down instead.
      if (animation_) animation_->nodes[index].rest = trs;
    }
    // Looks at this node alone, so the message names the node holding the bad number. AddNode
    // tests the product with the nodes above.
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 4; ++r)
        if (!std::isfinite(m[c][r])) RefuseAsset(Numbered("node", index) + " has a transform that is not finite");
    if (animation_ && node.matrix.size() == 16) {
      animation_->nodes[index].hasMatrix = true;
      animation_->nodes[index].matrix = m;
    }
    return m;
  }

  // A node to make, below its parent's entity. toHost takes the parent's
  // glTF frame into the root entity's frame, mirroring X on its way in and out.
  struct Pending {
    // Straight from the asset and possibly out of range; AddNode checks it before use.
    int index;
    glm::dmat4 toHost;
    Hy3dEntity* parent;
    // The parent's glTF index, or -1 for a scene root, whose parent is the model's own entity.
    int parentIndex;
    EntityFrame parentFrame;
  };

  // The roots and every node below them, each placed from its parent's frame
  // on the way down: a chain of nodes costs what as many siblings do. Depth
  // first, children in order, from a list rather than a call a level, so no
  // depth of hierarchy runs out of stack.
  void AddNodes(const std::vector<int>& roots, const glm::dmat4& toHost) {
    std::vector<Pending> pending;
    // The list is taken from its end, so it is filled backwards: for roots 3 and 7, 7 is pushed
    // first, then 3 is made with everything below it before 7 has its turn.
    for (auto r = roots.rbegin(); r != roots.rend(); ++r) pending.push_back({*r, toHost, &root_, -1, {}});
    while (!pending.empty()) {
      // Copied, not referenced: AddNode pushes children to pending, which may move its elements in
      // memory.
      const Pending next = pending.back();
      pending.pop_back();
      AddNode(next, pending);
    }
  }

  // The node, its children left in pending to be made next.
  void AddNode(const Pending& at, std::vector<Pending>& pending) {
    const int index = at.index;
    if (index < 0 || static_cast<std::size_t>(index) >= asset_.nodes.size())
      RefuseAsset(Numbered("node", static_cast<std::size_t>(std::max(index, 0))) + " does not exist");
    const auto i = static_cast<std::size_t>(index);
    // A node may be made once only. If node 1 has child 2 and node 2 has child 1, the second
    // arrival at 1 is refused here, so the walk ends for any input.
    if (reached_[i])
      RefuseAsset(Numbered("node", i) + " is reached twice: the node hierarchy has a cycle or a shared node");
    reached_[i] = true;
    const tinygltf::Node& node = asset_.nodes[i];
    // The parent's transform stands on the left, so a vertex goes through this node's own
    // transform first and its ancestors' after.
    const glm::dmat4 transform = at.toHost * LocalTransform(node, i);
    const NodePlacement placement = PlacementOf(transform);
    // Transforms that are finite one by one can overflow together: two nested scales of 1e200
    // multiply to 1e400, past a double's limit of about 1.8e308.
    if (!Finite(transform) || !Finite(placement.baked))
      RefuseAsset(Numbered("node", i) + " has a transform beyond a number's range, with those of the nodes above it");

    if (node.camera >= 0 && static_cast<std::size_t>(node.camera) >= asset_.cameras.size())
      RefuseAsset(Numbered("node", i) + " names camera " + std::to_string(node.camera) + ", which does not exist");
    const bool camera = node.camera >= 0;
    // An unnamed node goes by its index, as "node5".
    const std::string name = UniqueName(node.name.empty() ? "node" + std::to_string(i) : node.name);
    Hy3dEntity* entity = camera ? scene_.CreateCamera(name) : scene_.CreateEntity(name);
    if (!entity) RefuseAsset("the host refused the name " + name);
    const EntityFrame frame = FrameOf(placement, camera);
    if (!PlaceNode(*entity, frame, *at.parent, at.parentFrame, root_))
      RefuseAsset(Numbered("node", i) + " lies beyond the host's range");
    // The cast holds because the camera flag also decided that CreateCamera made this entity.
    if (camera) SetUpCamera(static_cast<HyCamera&>(*entity), asset_.cameras[static_cast<std::size_t>(node.camera)]);

    // Stays valid through this call, as the nodes were given their full size in Build and are not
    // resized during the walk.
    AnimatedNode* animated = animation_ ? &animation_->nodes[i] : nullptr;
    if (animated) {
      animated->entity = entity;
      animated->parent = at.parentIndex;
      animated->camera = camera;
      animated->baked = placement.baked;
      // Nodes are listed in the order they are made, so a parent comes before its children.
      animation_->order.push_back(i);
    }
    ModelPart part{entity, {}, {}};
    // A low corner above the high one marks a box with nothing in it, as on the root entity. A
    // node without a mesh keeps it so.
    glm::dvec3 lo(1), hi(-1);  // empty
    if (node.mesh >= 0) {
      if (static_cast<std::size_t>(node.mesh) >= asset_.meshes.size())
        RefuseAsset(Numbered("node", i) + " names a mesh that does not exist");
      const tinygltf::Mesh& mesh = asset_.meshes[static_cast<std::size_t>(node.mesh)];
      // All primitives of the mesh share one part and one box. A mesh used by two nodes is read
      // for each of them, since each bakes its own placement into the vertices.
      for (std::size_t p = 0; p < mesh.primitives.size(); ++p)
        AddPrimitive(mesh.primitives[p], "mesh " + std::to_string(node.mesh) + " primitive " + std::to_string(p),
                     placement.baked, part, lo, hi, animated ? &animated->sources : nullptr);
    }
    HyEntityHost::SetLocalBox(*entity, {static_cast<float>(lo.x), static_cast<float>(lo.y), static_cast<float>(lo.z)},
                              {static_cast<float>(hi.x), static_cast<float>(hi.y), static_cast<float>(hi.z)});
    // A node whose primitives were all skipped gets no part. The part's number is the list's size
    // before the push, and counts within models_ until LoadModel shifts it.
    if (!part.primitives.empty()) {
      if (animated) animated->part = static_cast<int>(models_.parts.size());
      models_.parts.push_back(std::move(part));
    }
    // Backwards for the same reason as the roots. Children receive the node's full transform, not
    // just its entity's frame, so what was baked into this node's vertices still reaches them.
    for (auto child = node.children.rbegin(); child != node.children.rend(); ++child)
      pending.push_back({*child, transform, entity, index, frame});
  }

  // Names in an asset may repeat, while the scene looks entities up by name. Under a root "car",
  // three nodes called "wheel" become "car/wheel", "car/wheel#2" and "car/wheel#3".
  std::string UniqueName(const std::string& node) const {
    const std::string base = root_.GetName() + "/" + node;
    std::string name = base;
    for (int n = 2; scene_.Find(name); ++n) name = base + "#" + std::to_string(n);
    return name;
  }

  // The field of view from the vertical one and the aspect (the asset's, else
  // the scene's): tan(h / 2) = tan(v / 2) * aspect. Clip distances scale with the model.
  void SetUpCamera(HyCamera& camera, const tinygltf::Camera& gltf) const {
    // One factor has to stand for three axes: the largest, without its sign, so a mirroring scale
    // cannot make a distance negative. A scale of (-2, 1, 1) gives 2.
    const double scale = std::max({std::abs(options_.scale.x), std::abs(options_.scale.y), std::abs(options_.scale.z)});
    if (gltf.type == "orthographic") {
      // An xmag of 5 in a model scaled by 2 gives a zoom of 1 / (2 * 5 * 2) = 0.05. An xmag of 0
      // would divide by zero and leaves the host's zoom as it is.
      camera.SetProjectionMode(HY_PROJECTION_ORTHOGRAPHIC);
      // xmag is half the view's width: the view spans 2 xmag, zoom is 1 / span.
      if (gltf.orthographic.xmag != 0.0)
        camera.SetOrthographicZoom(static_cast<float>(1.0 / (2.0 * std::abs(gltf.orthographic.xmag) * scale)));
      camera.SetNearClip(static_cast<float>(gltf.orthographic.znear * scale));
      if (gltf.orthographic.zfar > gltf.orthographic.znear)
        camera.SetFarClip(static_cast<float>(gltf.orthographic.zfar * scale));
      return;
    }
    const tinygltf::PerspectiveCamera& p = gltf.perspective;
    // An aspect of 0 means the asset gives none.
    const double aspect = p.aspectRatio > 0.0 ? p.aspectRatio : options_.aspect;
    // Angles are in radians. A vertical 1.571 (90 degrees) at an aspect of 16 / 9 gives 2 * atan(1
    // * 1.778) = 2.117, about 121 degrees across.
    if (p.yfov > 0.0) camera.SetFieldOfView(static_cast<float>(2.0 * std::atan(std::tan(0.5 * p.yfov) * aspect)));
    if (p.znear > 0.0) camera.SetNearClip(static_cast<float>(p.znear * scale));
    if (p.zfar > p.znear)
      camera.SetFarClip(static_cast<float>(p.zfar * scale));  // 0: infinite, the host's default kept
  }

  // Strips and fans as lists of triangles, in glTF's counter-clockwise winding.
  static std::vector<std::uint32_t> TriangleList(std::vector<std::uint32_t> indices, int mode) {
    // From n indices a strip or fan makes n - 2 triangles, and none when n is below 3. The strip 0
    // 1 2 3 gives (0, 1, 2) and (2, 1, 3): every second triangle has its first two corners
    // swapped, or it would face the other way. As a fan the same indices give (0, 1, 2) and (0, 2,
    // 3).
    if (mode == kTriangles) return indices;
    std::vector<std::uint32_t> list;
    for (std::size_t k = 2; k < indices.size(); ++k) {
      if (mode == kTriangleFan) list.insert(list.end(), {indices[0], indices[k - 1], indices[k]});
      else if (k % 2 == 0) list.insert(list.end(), {indices[k - 2], indices[k - 1], indices[k]});
      else list.insert(list.end(), {indices[k - 1], indices[k - 2], indices[k]});
    }
    return list;
  }

  // Null when the extension is absent, is not an object or lacks the key, which Number then
  // answers with its fallback. The pointer leads into the asset and is good as long as the asset
  // is.
  const tinygltf::Value* Member(const tinygltf::ExtensionMap& extensions, const char* extension,
                                const char* key) const {
    const auto it = extensions.find(extension);
    if (it == extensions.end() || !it->second.IsObject() || !it->second.Has(key)) return nullptr;
    return &it->second.Get(key);
  }

  // Reads item from an array, or the value itself when it is a single number. Anything missing,
  // not a number or not finite gives the fallback: a scale of [2] reads as 2 for item 0 and as the
  // fallback for item 1.
  static double Number(const tinygltf::Value* value, std::size_t item, double fallback) {
    if (!value) return fallback;
    // The conditional makes a temporary value; binding it to a const reference keeps it alive
    // until the function returns.
    const tinygltf::Value& v =
        value->IsArray() ? (item < value->ArrayLen() ? value->Get(static_cast<int>(item)) : tinygltf::Value()) : *value;
    return v.IsNumber() && std::isfinite(v.GetNumberAsDouble()) ? v.GetNumberAsDouble() : fallback;
  }

  // The primitive's material: base colour factor and texture, alpha and sides.
  // Returns the texture coordinate set the texture reads, with its transform.
  int SetMaterial(int index, ModelPrimitive& primitive, glm::dmat3& uvTransform) {
    // The primitive keeps the defaults of ModelPrimitive, and uvTransform the identity its caller
    // set.
    if (index < 0) return 0;  // the default material
    if (static_cast<std::size_t>(index) >= asset_.materials.size())
      RefuseAsset(Numbered("material", static_cast<std::size_t>(index)) + " does not exist");
    const tinygltf::Material& material = asset_.materials[static_cast<std::size_t>(index)];
    const std::vector<double>& factor = material.pbrMetallicRoughness.baseColorFactor;
    // A factor of any other length leaves the primitive's default colour. Channels are held to 0
    // to 1, and one that is not finite counts as 1.
    if (factor.size() == 4) {
      float c[4];
      for (std::size_t k = 0; k < 4; ++k)
        c[k] = std::isfinite(factor[k]) ? static_cast<float>(std::clamp(factor[k], 0.0, 1.0)) : 1.0f;
      primitive.baseColor = {c[0], c[1], c[2], c[3]};
    }
    // Any other mode leaves the primitive's default alpha.
    if (material.alphaMode == "MASK") primitive.alpha = ModelAlpha::Mask;
    else if (material.alphaMode == "BLEND") primitive.alpha = ModelAlpha::Blend;
    if (std::isfinite(material.alphaCutoff)) primitive.alphaCutoff = static_cast<float>(material.alphaCutoff);
    primitive.doubleSided = material.doubleSided;

    const tinygltf::PbrMetallicRoughness& pbr = material.pbrMetallicRoughness;
    // Finiteness is tested first because clamping does not bring NaN into the range.
    const auto unit = [](double v, float fallback) {
      return std::isfinite(v) ? static_cast<float>(std::clamp(v, 0.0, 1.0)) : fallback;
    };
    primitive.metallic = unit(pbr.metallicFactor, 1.0f);
    primitive.roughness = unit(pbr.roughnessFactor, 1.0f);
    if (material.emissiveFactor.size() == 3)
      primitive.emissive = {unit(material.emissiveFactor[0], 0.0f), unit(material.emissiveFactor[1], 0.0f),
                            unit(material.emissiveFactor[2], 0.0f), 1.0f};
    // Each lookup gives a position in models_.textures, or -1 for a map that is absent or cannot
    // be used. Maps sharing a glTF texture share the decoded copy.
    primitive.metallicRoughnessTexture = TextureFor(pbr.metallicRoughnessTexture.index);
    primitive.normalTexture = TextureFor(material.normalTexture.index);
    if (std::isfinite(material.normalTexture.scale))
      primitive.normalScale = static_cast<float>(material.normalTexture.scale);
    primitive.occlusionTexture = TextureFor(material.occlusionTexture.index);
    primitive.occlusionStrength = unit(material.occlusionTexture.strength, 1.0f);
    primitive.emissiveTexture = TextureFor(material.emissiveTexture.index);

    const tinygltf::TextureInfo& info = pbr.baseColorTexture;
    primitive.texture = TextureFor(info.index);
    // One set of texture coordinates for every texture: the base colour's, or
    // the first other texture's when there is no base colour texture.
    if (primitive.texture < 0) {
      // Also reached when the base colour texture is named but its image cannot be used. Absent
      // textures count as -1 and are passed over, so the order of the list decides. Returning from
      // here leaves uvTransform as the identity.
      const int sets[] = {pbr.metallicRoughnessTexture.index >= 0 ? pbr.metallicRoughnessTexture.texCoord : -1,
                          material.normalTexture.index >= 0 ? material.normalTexture.texCoord : -1,
                          material.occlusionTexture.index >= 0 ? material.occlusionTexture.texCoord : -1,
                          material.emissiveTexture.index >= 0 ? material.emissiveTexture.texCoord : -1};
      for (const int set : sets)
        if (set >= 0) return set;
    }
    // KHR_texture_transform: uv' = translation * rotation * scale * uv.
    const char* kTransform = "KHR_texture_transform";
    const tinygltf::Value* offset = Member(info.extensions, kTransform, "offset");
    const tinygltf::Value* rotation = Member(info.extensions, kTransform, "rotation");
    const tinygltf::Value* scale = Member(info.extensions, kTransform, "scale");
    const double r = Number(rotation, 0, 0.0);
    // glm fills a matrix by columns: the offset sits in the third, and is added because the
    // coordinates are multiplied as (u, v, 1).
    const glm::dmat3 t(1, 0, 0, 0, 1, 0, Number(offset, 0, 0.0), Number(offset, 1, 0.0), 1);
    // By columns: u' = u cos + v sin, v' = v cos - u sin, as the extension's
    // sample asset shows it (its arrow meets the marker drawn for the right turn).
    const glm::dmat3 turn(std::cos(r), -std::sin(r), 0, std::sin(r), std::cos(r), 0, 0, 0, 1);
    const glm::dmat3 s(Number(scale, 0, 1.0), 0, 0, 0, Number(scale, 1, 1.0), 0, 0, 0, 1);
    // Works from right to left: scale, turn, offset. With a scale of 2, no rotation and an offset
    // of (0.5, 0), the point (0.1, 0.3) goes to (0.2, 0.6) and then to (0.7, 0.6).
    uvTransform = t * turn * s;
    // The extension may name a coordinate set of its own, which then replaces the one in the
    // texture reference.
    return static_cast<int>(Number(Member(info.extensions, kTransform, "texCoord"), 0, info.texCoord));
  }

  // The decoded texture for a glTF texture, made once; -1 when there is none
  // or its image cannot be used (the primitive then draws untextured).
  int TextureFor(int index) {
    // A negative index means the material has no such map. An index past the end is a broken asset
    // and refuses the model, while an image that cannot be used only costs the texture.
    if (index < 0) return -1;
    if (static_cast<std::size_t>(index) >= asset_.textures.size())
      RefuseAsset(Numbered("texture", static_cast<std::size_t>(index)) + " does not exist");
    const auto found = textures_.find(index);
    if (found != textures_.end()) return found->second;
    // Entered as -1 before anything can go wrong, so each early return below leaves the failure on
    // record and the texture is not tried again. The reference stays good, as a std::map does not
    // move its elements.
    int& made = textures_[index] = -1;
    const tinygltf::Texture& texture = asset_.textures[static_cast<std::size_t>(index)];
    const std::string which = Numbered("texture", static_cast<std::size_t>(index));
    if (texture.source >= 0 && static_cast<std::size_t>(texture.source) >= asset_.images.size())
      RefuseAsset(which + " names image " + std::to_string(texture.source) + ", which does not exist");
    if (texture.sampler >= 0 && static_cast<std::size_t>(texture.sampler) >= asset_.samplers.size())
      RefuseAsset(which + " names sampler " + std::to_string(texture.sampler) + ", which does not exist");
    if (texture.source < 0) return -1;  // an image only an extension gives
    const tinygltf::Image& image = asset_.images[static_cast<std::size_t>(texture.source)];
    const int bytes = image.bits == 16 ? 2 : 1;
    // The pixel reads below rely on this exact size: a 2 by 2 image with three 8-bit channels must
    // hold 12 bytes.
    if (image.width <= 0 || image.height <= 0 || image.component < 1 || image.component > 4 ||
        (image.bits != 8 && image.bits != 16) ||
        image.image.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) *
                                  static_cast<std::size_t>(image.component * bytes))
      return -1;
    ModelTexture out;
    out.width = image.width;
    out.height = image.height;
    const std::size_t texels = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    out.rgba.resize(texels * 4);
    const auto channels = static_cast<std::size_t>(image.component);
    for (std::size_t t = 0; t < texels; ++t) {
      // 16-bit channels are little-endian: the high byte is the second.
      const auto at = [&](std::size_t c) {
        // The green of texel 3 in a 16-bit RGB image is byte (3 * 3 + 1) * 2 + 1 = 21; with 8 bits
        // a channel it is byte 10.
        return image.image[(t * channels + c) * static_cast<std::size_t>(bytes) + static_cast<std::size_t>(bytes - 1)];
      };
      // The first channel is grey in images of one or two channels and red in those of three or
      // four. Grey is copied to all three colours, a second channel of two is alpha, and an image
      // without alpha becomes opaque.
      const std::uint8_t grey = at(0);
      std::uint8_t* texel = &out.rgba[t * 4];
      texel[0] = grey;
      texel[1] = channels >= 3 ? at(1) : grey;
      texel[2] = channels >= 3 ? at(2) : grey;
      texel[3] = channels == 4 ? at(3) : channels == 2 ? at(1) : 255;
    }
    if (texture.sampler >= 0 && static_cast<std::size_t>(texture.sampler) < asset_.samplers.size()) {
      const tinygltf::Sampler& sampler = asset_.samplers[static_cast<std::size_t>(texture.sampler)];
      // Two wrap values are kept as they are; any other becomes 10497.
      const auto wrap = [](int value) { return value == 33071 || value == 33648 ? value : 10497; };
      out.wrapS = wrap(sampler.wrapS);
      out.wrapT = wrap(sampler.wrapT);
      // A filter not accepted here leaves the default of ModelTexture.
      if (sampler.magFilter == 9728) out.magFilter = 9728;
      if (sampler.minFilter >= 9728 && sampler.minFilter <= 9987 && sampler.minFilter != 9730)
        out.minFilter = sampler.minFilter;
    }
    // Only a texture decoded in full gets here, so the numbers handed out always lead to one with
    // pixels.
    models_.textures.push_back(std::move(out));
    made = static_cast<int>(models_.textures.size() - 1);
    return made;
  }

  // Adds the primitive to the part, keeping its source in kept when given.
  void AddPrimitive(const tinygltf::Primitive& gltf, const std::string& what, const glm::dmat3& baked, ModelPart& part,
                    glm::dvec3& lo, glm::dvec3& hi, std::vector<PrimitiveSource>* kept) {
    // Skipping is not a refusal: the rest of the mesh is still read, and the flag only chooses the
    // message in Build when no triangle turns up at all.
    if (gltf.mode != kTriangles && gltf.mode != kTriangleStrip && gltf.mode != kTriangleFan) {
      points_or_lines_ = true;  // not drawn
      return;
    }
    const auto position = gltf.attributes.find("POSITION");
    if (position == gltf.attributes.end()) return;
    if (gltf.extensions.count("KHR_draco_mesh_compression") && gltf.indices < 0)
      RefuseAsset(what + " is compressed with Draco (KHR_draco_mesh_compression), which the player does not decode");
    const std::vector<double> positions =
        ReadFloats(asset_, position->second, 3, GltfFloats::Float, what + " POSITION");
    const std::size_t vertices = positions.size() / 3;
    std::vector<std::uint32_t> order;
    if (gltf.indices >= 0) {
      order = ReadIndices(asset_, gltf.indices, vertices, what);
    } else {
      // Without indices the vertices are used in their stored order: 0, 1, 2 and on.
      order.resize(vertices);
      for (std::size_t v = 0; v < vertices; ++v) order[v] = static_cast<std::uint32_t>(v);
    }
    // Tested while the mode still matters, as TriangleList passes plain triangles through
    // unchanged. From here on order holds whole triangles, which the face normals below need to
    // read three corners at a time.
    if (gltf.mode == kTriangles && order.size() % 3 != 0)
      RefuseAsset(what + ": " + std::to_string(order.size()) + " indices do not make whole triangles");
    order = TriangleList(std::move(order), gltf.mode);
    if (order.empty()) return;

    std::vector<double> normals;
    if (const auto n = gltf.attributes.find("NORMAL"); n != gltf.attributes.end()) {
      normals = ReadFloats(asset_, n->second, 3, GltfFloats::Float, what + " NORMAL");
      // One index addresses both arrays, so they must be equally long.
      if (normals.size() != positions.size()) RefuseAsset(what + ": its NORMAL and POSITION accessors differ in count");
    }
    ModelPrimitive primitive;
    glm::dmat3 uvTransform(1.0);
    const int uvSet = SetMaterial(gltf.material, primitive, uvTransform);
    std::vector<double> uvs;
    // Pointers to the primitive's five texture slots, so that they can be tested and cleared
    // together.
    int* const maps[] = {&primitive.texture, &primitive.metallicRoughnessTexture, &primitive.normalTexture,
                         &primitive.occlusionTexture, &primitive.emissiveTexture};
    // Coordinates are read only if some texture will use them. If the primitive lacks the set the
    // material asks for, nothing can be looked up in any texture, so all five are dropped and it
    // draws in its plain factors.
    if (std::any_of(std::begin(maps), std::end(maps), [](const int* t) { return *t >= 0; })) {
      const auto uv = gltf.attributes.find("TEXCOORD_" + std::to_string(uvSet));
      if (uv == gltf.attributes.end())
        for (int* t : maps) *t = -1;
      else
        uvs = ReadFloats(asset_, uv->second, 2, GltfFloats::UnsignedNormalized,
                         what + " TEXCOORD_" + std::to_string(uvSet));
      if (!uvs.empty() && uvs.size() / 2 != vertices)
        RefuseAsset(what + ": its TEXCOORD and POSITION accessors differ in count");
    }

    // What is drawn, in glTF's frame: without normals each triangle gets its
    // own three vertices and its face's normal.
    PrimitiveSource source;
    const bool flat = normals.empty();
    const auto vec = [](const std::vector<double>& v, std::size_t k) {
      return glm::dvec3(v[3 * k], v[3 * k + 1], v[3 * k + 2]);
    };
    if (flat) {
      source.positions.reserve(order.size() * 3);
      source.normals.reserve(order.size() * 3);
      for (std::size_t k = 0; k < order.size(); ++k) {
        // The first corner of the triangle k belongs to: for k = 7 it is 6, so corners 6, 7 and 8
        // span the face. The cross product is left at its own length, twice the triangle's area,
        // and is zero for a triangle with no area.
        const std::size_t first = k - k % 3;
        const glm::dvec3 normal = glm::cross(vec(positions, order[first + 1]) - vec(positions, order[first]),
                                             vec(positions, order[first + 2]) - vec(positions, order[first]));
        for (int c = 0; c < 3; ++c)
          source.positions.push_back(positions[std::size_t{3} * order[k] + static_cast<std::size_t>(c)]);
        source.normals.insert(source.normals.end(), {normal.x, normal.y, normal.z});
      }
      source.indices.resize(order.size());
      // Each corner now has a vertex of its own, so the indices simply count up.
      for (std::size_t k = 0; k < order.size(); ++k) source.indices[k] = static_cast<std::uint32_t>(k);
    } else {
      // Copied, because the box below may still be worked out from positions; the normals are not
      // read again and can be moved.
      source.positions = positions;
      source.normals = std::move(normals);
      source.indices = order;
    }
    if (!uvs.empty()) {
      // There must be as many coordinates as source vertices: one for each corner when the
      // triangles were split up, otherwise one for each vertex of the asset. Split corners find
      // their original vertex through order.
      const std::size_t count = flat ? order.size() : vertices;
      primitive.uvs.reserve(count * 2);
      for (std::size_t k = 0; k < count; ++k) {
        const std::size_t v = flat ? order[k] : k;
        const glm::dvec3 uv = uvTransform * glm::dvec3(uvs[2 * v], uvs[2 * v + 1], 1.0);
        primitive.uvs.insert(primitive.uvs.end(), {static_cast<float>(uv.x), static_cast<float>(uv.y)});
      }
    }
    triangles_ += order.size() / 3;

    // The part's box from the accessor's min and max (from the vertices where those are missing).
    const tinygltf::Accessor& accessor = asset_.accessors[static_cast<std::size_t>(position->second)];
    // All six numbers must be there and finite to be used; otherwise the vertices are scanned. The
    // box is still in glTF's frame at this point.
    const bool given = accessor.minValues.size() == 3 && accessor.maxValues.size() == 3 &&
                       Finite(glm::make_vec3(accessor.minValues.data())) &&
                       Finite(glm::make_vec3(accessor.maxValues.data()));
    if (given) {
      source.lo = glm::make_vec3(accessor.minValues.data());
      source.hi = glm::make_vec3(accessor.maxValues.data());
    } else {
      // Starting from the first vertex avoids a made-up starting box that could end up in the
      // result.
      source.lo = source.hi = vec(positions, 0);
      for (std::size_t v = 1; v < vertices; ++v) {
        source.lo = glm::min(source.lo, vec(positions, v));
        source.hi = glm::max(source.hi, vec(positions, v));
      }
    }
    // Has to come before the two steps below, which read the baked positions.
    BakePrimitive(source, baked, primitive, lo, hi);
    // A product that fits a double may not fit a float: 1e30 scaled by 1e10 is 1e40, past the
    // float limit of about 3.4e38.
    if (!std::all_of(primitive.positions.begin(), primitive.positions.end(), [](float v) { return std::isfinite(v); }))
      RefuseAsset(what + ": its vertices, scaled as its node is, lie beyond a float's range");
    // The baked triangles, for the host's ray casts. An animated scale
    // re-bakes the drawn vertices but not these: rays see the rest pose's scale.
    for (const std::uint32_t v : primitive.indices) {
      // Indices are expanded here, three points for each triangle, so a vertex shared by triangles
      // appears once for each use. Vertex 5 begins at number 15.
      const std::size_t at = 3 * static_cast<std::size_t>(v);
      part.triangles.push_back({primitive.positions[at], primitive.positions[at + 1], primitive.positions[at + 2]});
    }
    // The unbaked source is kept only for an animated node. Nothing below reads it, so it can be
    // moved.
    if (kept) kept->push_back(std::move(source));
    part.primitives.push_back(std::move(primitive));
  }

  const tinygltf::Model& asset_;
  const ModelOptions& options_;
  Hy3dEntity& root_;
  HyHostScene& scene_;
  SceneModels& models_;
  std::vector<bool> reached_;    // by node: made already
  std::map<int, int> textures_;  // glTF texture to SceneModels::textures (-1: none)
  // Counts drawn triangles over all nodes, a mesh placed twice counting twice.
  std::size_t triangles_ = 0;
  bool points_or_lines_ = false;  // a primitive was skipped for its mode
  // Null unless the options ask for an animation. Shared, because the caller's models may go on
  // holding it after the builder is gone.
  std::shared_ptr<ModelAnimation> animation_;
};

// An extension the asset requires and the player does not read, or empty:
// said in place of the loader's own message, which names only its symptom.
std::string UnreadExtension(const std::string& path, bool binary) {
  // Asked only once the loader has failed, so reading the file again costs nothing on a normal
  // load. Build makes the same test for assets the loader accepts.
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (binary) {
    // A .glb: a 12-byte header, then the JSON chunk's length and type, then its text.
    std::uint32_t length = 0;
    // 12 bytes of header and 8 of chunk length and type come before the text.
    if (text.size() < 20) return {};
    // Copied byte by byte, since text gives no promise of alignment for a 32-bit read. A length
    // running past the end is harmless: substr stops at the last character.
    std::memcpy(&length, text.data() + 12, sizeof length);
    text = text.substr(20, length);
  }
  // With exceptions turned off, text that does not parse gives a value that is not an object, and
  // the next line returns empty for it.
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_object() || !json.contains("extensionsRequired") || !json["extensionsRequired"].is_array()) return {};
  for (const auto& e : json["extensionsRequired"])
    if (e.is_string() && !Drawable(e.get<std::string>())) return e.get<std::string>();
  return {};
}

// The first line of a loader's message, without its trailing spaces.
std::string FirstLine(const std::string& text) {
  // Without a line break find returns npos, and the whole text is taken. A message with nothing
  // but space in its first line falls back to a general one.
  std::string line = text.substr(0, text.find('\n'));
  while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
  return line.empty() ? "the asset cannot be read" : line;
}

}  // namespace

// Returns an empty ModelRefusal on success. Otherwise it holds the key of the option at fault,
// "model" or "animation", and a line that begins with the path. The caller's models are untouched
// by a refusal, as they are first written after the last one.
ModelRefusal LoadModel(const std::string& path, const ModelOptions& options, Hy3dEntity& entity, HyHostScene& scene,
                       SceneModels& models) {
  const auto refuse = [&path](const std::string& problem, const char* key = "model") {
    return ModelRefusal{key, OneLine(path) + ": " + OneLine(problem)};
  };
  std::string extension = std::filesystem::path(path).extension().string();
  // Lowered so that "CAR.GLB" is accepted too. The character goes in as unsigned because tolower
  // is undefined for negative values.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension != ".gltf" && extension != ".glb") return refuse("expected a glTF 2.0 asset (.gltf or .glb)");
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  if (ec) return refuse("cannot read the model (" + ec.message() + ")");
  // Keeps directories and devices from the read below, which goes on until the end of the file and
  // might never find one.
  if (!std::filesystem::is_regular_file(status)) return refuse("cannot read the model (not a regular file)");
  std::ifstream in(path, std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) return refuse("cannot read the model");
  // The loader takes the length as an unsigned int; a larger file would have its size cut short by
  // the cast below.
  if (file.size() > std::numeric_limits<unsigned int>::max()) return refuse("is larger than 4 GiB");
  const bool binary = extension == ".glb";
  // A .gltf file is JSON throughout, while for a .glb GlbJsonChunk fills this in. Either way the
  // text is checked before the loader sees it.
  std::string json = binary ? std::string() : file;
  if (binary)
    if (const std::string problem = GlbJsonChunk(file, json); !problem.empty()) return refuse(problem);
  if (const std::string problem = GltfDocumentProblem(json); !problem.empty()) return refuse(problem);
  tinygltf::Model asset;
  tinygltf::TinyGLTF loader;
  GltfFiles files(path);
  loader.SetFsCallbacks(files.Access());
  std::string error, warning;
  const std::string base = std::filesystem::path(path).parent_path().string();
  const auto length = static_cast<unsigned int>(file.size());
  const bool read = binary
                        ? loader.LoadBinaryFromMemory(&asset, &error, &warning,
                                                      reinterpret_cast<const unsigned char*>(file.data()), length, base)
                        : loader.LoadASCIIFromString(&asset, &error, &warning, file.data(), length, base);
  if (!read) {
    // Tried first, as a required extension the player cannot read explains the failure better than
    // what the loader stumbled on.
    if (const std::string e = UnreadExtension(path, extension == ".glb"); !e.empty())
      return refuse("requires the extension " + e + ", which the player does not read");
    // The loader names a missing file as the asset gives it: say where it was looked for.
    constexpr std::string_view kNotFound = "File not found : ";
    if (const std::string line = FirstLine(error); line.starts_with(kNotFound))
      return refuse("cannot read " +
                    (std::filesystem::path(path).parent_path() / line.substr(kNotFound.size())).string() +
                    ", which the asset names (No such file or directory)");
    return refuse(FirstLine(error));
  }
  // Parts made before a refusal are not drawn: only a whole model is added.
  SceneModels added;
  ModelBuilder builder(asset, options, entity, scene, added);
  try {
    // Before Build, so that a missing image is refused while no entity has been made yet.
    CheckImages(asset, base);
    builder.Build();
  } catch (const GltfRefusal& refusal) {
    return refuse(refusal.message);
  }
  // Set only if options.animation was, so reading that option below is sound.
  const std::shared_ptr<ModelAnimation>& animation = builder.Animation();
  if (animation) {
    try {
      // Needs the entities, parents and rest poses that Build has filled in. A failure here is
      // reported under the animation option, not the model.
      ReadAnimation(asset, *options.animation, *animation);
    } catch (const GltfRefusal& refusal) {
      return refuse(refusal.message, "animation");
    }
  }
  // Taken before anything is appended. With 4 textures already in models, the asset's texture 1
  // becomes 5, while -1 still means none.
  const auto firstTexture = static_cast<int>(models.textures.size());
  const auto firstPart = static_cast<int>(models.parts.size());
  for (ModelTexture& t : added.textures) models.textures.push_back(std::move(t));
  // The parts' triangles stay where they are in models from here on, moves of
  // models.parts included (a part moves without throwing, so never by copy).
  static_assert(std::is_nothrow_move_constructible_v<ModelPart>);
  for (ModelPart& part : added.parts) {
    for (ModelPrimitive& p : part.primitives)
      for (int* t :
           {&p.texture, &p.metallicRoughnessTexture, &p.normalTexture, &p.occlusionTexture, &p.emissiveTexture})
        if (*t >= 0) *t += firstTexture;
    models.parts.push_back(std::move(part));
    // Reads from the list's last element, since part itself was emptied by the move.
    HyEntityHost::SetLocalTriangles(*models.parts.back().entity, models.parts.back().triangles);
  }
  // An animation without channels would move nothing and is not added. The nodes' part numbers
  // shift by the same count as the parts did; a node without a part keeps its negative number.
  if (animation && !animation->channels.empty()) {
    for (AnimatedNode& node : animation->nodes)
      if (node.part >= 0) node.part += firstPart;
    models.animations.push_back(animation);
  }
  return {};
}
