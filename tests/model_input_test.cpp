// glTF assets the loader must refuse, each in one line with the reason and
// its place in the asset, where the glTF library reads on; and hierarchies
// of any depth, loaded and moved as a whole.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "hy2/Hy2.h"
#include "HyEntityHost.h"
#include "player/scene/Scene.h"
#include "tests/player_support.h"
#include "HyHostContext.h"

namespace {

using Json = nlohmann::json;

// One triangle (0, 0, 0), (1, 0, 0), (0, 1, 0) as three floats a vertex, in a data URI.
constexpr char kTriangle[] = "data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA";
// A 1x1 PNG.
constexpr char kPixel[] =
    "data:image/"
    "png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";

// A textured triangle on one node: every case changes one thing of it.
Json Asset() {
  Json asset = Json::parse(R"({
    "asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0}],
    "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "TEXCOORD_0": 1}, "material": 0}]}],
    "materials": [{"pbrMetallicRoughness": {"baseColorTexture": {"index": 0}}}],
    "textures": [{"source": 0, "sampler": 0}], "samplers": [{}], "images": [{"uri": ""}],
    "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"},
                  {"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC2"}],
    "bufferViews": [{"buffer": 0, "byteLength": 36}], "buffers": [{"byteLength": 36, "uri": ""}]})");
  asset["images"][0]["uri"] = kPixel;
  asset["buffers"][0]["uri"] = kTriangle;
  return asset;
}

// The asset as a .glb of the GLB version given: header, then its JSON chunk.
std::string Glb(const Json& asset, std::uint32_t version) {
  std::string json = asset.dump();
  json.append((4 - json.size() % 4) % 4, ' ');
  const std::uint32_t words[] = {0x46546C67u, version, static_cast<std::uint32_t>(20 + json.size()),
                                 static_cast<std::uint32_t>(json.size()), 0x4E4F534Au};
  std::string file(sizeof words, '\0');
  std::memcpy(file.data(), words, sizeof words);
  return file + json;
}

// n nodes: each the child of the one before it (a chain), or all roots.
Json Hierarchy(int n, bool chain) {
  Json asset = Asset();
  Json nodes = Json::array(), roots = Json::array();
  for (int i = 0; i < n; ++i) {
    Json node = {{"translation", {0.0, 0.001, 0.0}}};
    if (chain && i + 1 < n) node["children"] = {i + 1};
    if (!chain || i + 1 == n) node["mesh"] = 0;
    nodes.push_back(node);
    if (!chain || i == 0) roots.push_back(i);
  }
  asset["nodes"] = nodes;
  asset["scenes"][0]["nodes"] = roots;
  return asset;
}

struct Refusal {
  const char* name;
  std::function<void(Json&)> change;
  const char* reason;  // found in the line; "@" is the asset's directory
};
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

const Refusal kRefusals[] = {
    {"MatricesReachingInfinity",
     [](Json& a) {
       const Json huge = {1e200, 0, 0, 0, 0, 1e200, 0, 0, 0, 0, 1e200, 0, 0, 0, 0, 1};
       a["nodes"] = {{{"matrix", huge}, {"children", {1}}}, {{"matrix", huge}, {"mesh", 0}}};
     },
     "node 1 has a transform beyond a number's range, with those of the nodes above it"},
    {"ScalesReachingInfinity",
     [](Json& a) {
       a["nodes"] = {{{"scale", {1e200, 1, 1}}, {"children", {1}}}, {{"scale", {1e200, 1, 1}}, {"mesh", 0}}};
     },
     "node 1 has a transform beyond a number's range"},
    {"ScaleBeyondAFloat",
     [](Json& a) {
       a["nodes"][0]["scale"] = {1e300, 1, 1};
     },
     "mesh 0 primitive 0: its vertices, scaled as its node is, lie beyond a float's range"},
    {"ZeroLengthRotation",
     [](Json& a) {
       a["nodes"][0]["rotation"] = {0, 0, 0, 0};
     },
     "node 0 has a rotation of length 0"},
    {"ScaleOfZero",
     [](Json& a) {
       a["nodes"][0]["scale"] = {1, 0, 1};
     },
     "node 0 has a scale of 0"},
    {"ImageFileMissing", [](Json& a) { a["images"][0]["uri"] = "missing%20image.png"; },
     "image 0 names @/missing image.png, which does not exist"},
    {"TextureOutOfRange", [](Json& a) { a["materials"][0]["pbrMetallicRoughness"]["baseColorTexture"]["index"] = 5; },
     "texture 5 does not exist"},
    {"SamplerOutOfRange", [](Json& a) { a["textures"][0]["sampler"] = 3; },
     "texture 0 names sampler 3, which does not exist"},
    {"ImageOutOfRange", [](Json& a) { a["textures"][0]["source"] = 4; },
     "texture 0 names image 4, which does not exist"},
    {"MaterialOutOfRange", [](Json& a) { a["meshes"][0]["primitives"][0]["material"] = 2; },
     "material 2 does not exist"},
    {"CameraOutOfRange", [](Json& a) { a["nodes"][0]["camera"] = 1; }, "node 0 names camera 1, which does not exist"},
    {"SceneOutOfRange", [](Json& a) { a["scene"] = 3; }, "its default scene 3 does not exist (it has 1)"},
    {"VersionThree", [](Json& a) { a["asset"]["version"] = "3.0"; },
     "asset.version: \"3.0\": the player reads glTF 2.x"},
    {"VersionMissing", [](Json& a) { a["asset"].erase("version"); }, "asset.version: missing"},
    {"UnknownChannelPath",
     [](Json& a) {
       a["animations"] = {{{"channels", {{{"sampler", 0}, {"target", {{"node", 0}, {"path", "colour"}}}}}},
                           {"samplers", {{{"input", 0}, {"output", 0}}}}}};
     },
     "animations[0].channels[0].target.path: unknown path \"colour\" (translation, rotation, scale or weights)"},
    {"IndexOfTheWrongType", [](Json& a) { a["nodes"][0]["mesh"] = "0"; },
     "nodes[0].mesh: expected a whole number from 0, found a text \"0\""},
    // The glTF library copies extras by recursion: nesting is refused before it reads them.
    {"ExtrasNestedAHundredThousandDeep", [](Json& a) { a["extras"] = "@nested"; },
     "its arrays and objects nest deeper than 64 levels"},
};

// The asset's text, with "@nested" replaced by arrays nested 100,000 deep.
std::string AssetText(const Json& asset) {
  std::string text = asset.dump();
  const std::size_t at = text.find("\"@nested\"");
  if (at != std::string::npos) text.replace(at, 9, std::string(100000, '[') + std::string(100000, ']'));
  return text;
}

class ModelLoad : public ::testing::Test {
 protected:
  // Loads a scene of one entity with the model, as `hyplay run` would.
  bool Load(const std::string& model, std::string& error, const std::string& extra = "") {
    scene = Scene();
    context = std::make_unique<HyHostContext>();
    const std::string text =
        R"({"objects": [{"name": "Cam", "class": "camera"}, {"name": "M", "model": ")" + model + "\"" + extra + "}]}";
    return LoadSceneText(dir / "scene.json", text, *context, scene, error);
  }
  Hy3dEntity& Entity(const std::string& name) { return *static_cast<Hy3dEntity*>(context->Scene().Find(name)); }

  TempDir dir;
  std::unique_ptr<HyHostContext> context;
  Scene scene;
};

class ModelRefusal : public ModelLoad, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ModelRefusal, IsRefusedInOneLineNamingThePlace) {
  Json asset = Asset();
  GetParam().change(asset);
  WriteFile(dir / "asset.gltf", AssetText(asset));
  std::string error;
  // Animations are read for the entity that plays one.
  const std::string extra = asset.contains("animations") ? R"(, "animation": 0)" : "";
  EXPECT_FALSE(Load(dir / "asset.gltf", error, extra));
  std::string reason = GetParam().reason;
  if (const std::size_t at = reason.find('@'); at != std::string::npos) reason.replace(at, 1, dir.Path().string());
  EXPECT_NE(error.find("objects[1].model: " + dir / "asset.gltf" + ": " + reason), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Assets, ModelRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& test) { return std::string(test.param.name); });

// The asset every case changes loads, as text and as a GLB 2; a GLB 1 is refused.
TEST_F(ModelLoad, TheAssetLoadsAndAGlbOfVersionOneIsRefused) {
  std::string error;
  WriteFile(dir / "asset.gltf", Asset().dump());
  EXPECT_TRUE(Load(dir / "asset.gltf", error)) << error;
  EXPECT_EQ(scene.models.textures.size(), 1u);
  WriteFile(dir / "asset.glb", Glb(Asset(), 2));
  EXPECT_TRUE(Load(dir / "asset.glb", error)) << error;
  WriteFile(dir / "old.glb", Glb(Asset(), 1));
  EXPECT_FALSE(Load(dir / "old.glb", error));
  EXPECT_NE(error.find("old.glb: its GLB header gives version 1: the player reads GLB version 2"), std::string::npos)
      << error;
}

// A chain of 100,000 nodes: each placed from its parent's frame, read and
// moved as a whole without running out of stack.
TEST_F(ModelLoad, AChainOfAHundredThousandNodesLoadsAndMoves) {
  constexpr int kNodes = 100000;
  WriteFile(dir / "chain.gltf", Hierarchy(kNodes, true).dump());
  std::string error;
  ASSERT_TRUE(Load(dir / "chain.gltf", error, R"(, "position": [1, 2, 3])")) << error;
  Hy3dEntity& last = Entity("M/node" + std::to_string(kNodes - 1));
  LuVector at = last.GetWorldPosition();
  EXPECT_NEAR(at.x, 1.0f, 1e-3f);
  EXPECT_NEAR(at.y, 2.0f + kNodes * 0.001f, 0.5f);
  EXPECT_NEAR(at.z, 3.0f, 1e-3f);
  // The whole chain moves with its model.
  ASSERT_EQ(Entity("M").SetPosition({0, 0, 0}), HY_OK);
  at = last.GetWorldPosition();
  EXPECT_NEAR(at.y, kNodes * 0.001f, 0.5f);
  LuVector lo, hi;
  ASSERT_TRUE(Entity("M").GetWorldBox(&lo, &hi));
  EXPECT_NEAR(hi.y, kNodes * 0.001f + 1.0f, 0.5f);  // the triangle at the end of the chain
}

}  // namespace

namespace {

// The host's placement in a parent's frame, as the loaders use it.
TEST(HostLocalPlacement, PlacesInTheParentsFrameAndRefusesCyclesAndBadValues) {
  HyHostContext context;
  HyHostScene& scene = context.Scene();
  Hy3dEntity& a = *scene.CreateEntity("A");
  Hy3dEntity& b = *scene.CreateEntity("B");
  Hy3dEntity& c = *scene.CreateEntity("C");
  ASSERT_EQ(a.SetPosition({1, 0, 0}), HY_OK);
  ASSERT_EQ(a.SetOrientation({1, 0, 0}, {0, 1, 0}), HY_OK);  // A faces +X: its +Z is the world's +X
  // B 2 along A's +Z, turned as A is: at (3, 0, 0), facing +X.
  ASSERT_EQ(HyEntityHost::SetLocalPlacement(b, &a, {0, 0, 2}, {0, 0, 0, 2}), HY_OK);
  const LuVector at = b.GetWorldPosition();
  EXPECT_NEAR(at.x, 3.0f, 1e-6f);
  EXPECT_NEAR(at.y, 0.0f, 1e-6f);
  EXPECT_NEAR(at.z, 0.0f, 1e-6f);
  LuVector forward;
  b.GetAxes(&forward, nullptr, nullptr);
  EXPECT_NEAR(forward.x, 1.0f, 1e-6f);
  ASSERT_EQ(HyEntityHost::SetLocalPlacement(c, &b, {0, 1, 0}, {0, 0, 0, 1}), HY_OK);
  EXPECT_EQ(HyEntityHost::GetParent(c), &b);
  // A below B or C would close a loop; A below itself too.
  EXPECT_EQ(HyEntityHost::SetLocalPlacement(a, &c, {0, 0, 0}, {0, 0, 0, 1}), HY_ERR_REFUSED);
  EXPECT_EQ(HyEntityHost::SetLocalPlacement(a, &a, {0, 0, 0}, {0, 0, 0, 1}), HY_ERR_REFUSED);
  EXPECT_EQ(HyEntityHost::GetParent(a), nullptr);
  // Values that are not finite, or a rotation of length 0, change nothing.
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(HyEntityHost::SetLocalPlacement(c, &a, {inf, 0, 0}, {0, 0, 0, 1}), HY_ERR_REFUSED);
  EXPECT_EQ(HyEntityHost::SetLocalPlacement(c, &a, {0, 0, 0}, {0, 0, 0, 0}), HY_ERR_REFUSED);
  EXPECT_EQ(HyEntityHost::GetParent(c), &b);
  // Moved to A, C leaves B's children.
  ASSERT_EQ(HyEntityHost::SetLocalPlacement(c, &a, {0, 0, 0}, {0, 0, 0, 1}), HY_OK);
  EXPECT_TRUE(b.GetChildren().empty());
  EXPECT_EQ(a.GetChildren().size(), 2u);
}

}  // namespace
