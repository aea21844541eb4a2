// glTF models in scenes: every glTF 2.0 asset of Debian's assimp-testmodels
// loads and draws, or is refused in one line; the hierarchy, boxes and
// cameras they give the host; and the asset's right, front and faces as seen.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "hy2/Hy2.h"
#include "HyEntityHost.h"
#include "player/scene/Scene.h"
#include "tests/player_support.h"
#include "tests/support/RenderRig.h"

namespace {

namespace fs = std::filesystem;

const fs::path kAssets = "/usr/share/assimp/models/glTF2";
const std::string kSignpost = ExamplePath("models/signpost.gltf");
constexpr int kSize = 64;  // one small frame a model

// Every glTF2/*/*.gltf and *.glb, sorted.
std::vector<fs::path> TestAssets() {
  std::vector<fs::path> assets;
  std::error_code ec;
  for (const auto& dir : fs::directory_iterator(kAssets, ec)) {
    if (!dir.is_directory()) continue;
    for (const auto& file : fs::directory_iterator(dir.path()))
      if (file.path().extension() == ".gltf" || file.path().extension() == ".glb") assets.push_back(file.path());
  }
  std::sort(assets.begin(), assets.end());
  return assets;
}

// The malformed and unsupported assets, and why each is refused; every other one draws.
struct Refused {
  const char* asset;  // under kAssets
  const char* reason;
};
const Refused kRefused[] = {
    {"BoxTextured-glTF-techniqueWebGL/BoxTextured.gltf", "requires the extension KHR_technique_webgl"},
    {"BoxWithInfinites-glTF-Binary/BoxWithInfinites.glb", "holds a value that is not finite"},
    {"IncorrectVertexArrays/Cube.gltf", "do not make whole triangles"},
    {"IndexOutOfRange/AllIndicesOutOfRange.gltf", "index 65535 is beyond its 24 vertices"},
    {"IndexOutOfRange/IndexOutOfRange.gltf", "index 255 is beyond its 24 vertices"},
    {"MissingBin/BoxTextured.gltf",
     "cannot read /usr/share/assimp/models/glTF2/MissingBin/BoxTextured0.bin, which the asset names"},
    {"RecursiveNodes/RecursiveNodes.gltf", "node 0 is reached twice"},
    {"SchemaFailures/sceneWrongType.gltf", "scene: expected a whole number from 0, found a text \"hello\""},
    {"TestNoRootNode/NoScene.gltf", "has no scene"},
    {"TestNoRootNode/SceneWithoutNodes.gltf", "its scene has no nodes"},
    {"draco/2CylinderEngine.gltf", "requires the extension KHR_draco_mesh_compression"},
    // Each of a value of the wrong type, which the glTF library takes for a missing one.
    {"wrongTypes/badArray.gltf", "meshes[0].primitives: expected an array of objects, found an object"},
    {"wrongTypes/badExtension.gltf",
     "materials[0].pbrMetallicRoughness.baseColorTexture.extensions.KHR_texture_transform: expected an object, "
     "found a text \"Not an object\""},
    {"wrongTypes/badNumber.gltf", "materials[0].normalTexture.scale: expected a number, found a text \"not a number\""},
    {"wrongTypes/badObject.gltf", "materials[0].pbrMetallicRoughness: expected an object, found an array"},
    {"wrongTypes/badString.gltf", "scenes[0].name: expected a text, found a number 42"},
    {"wrongTypes/badUint.gltf",
     "materials[0].pbrMetallicRoughness.baseColorTexture.index: expected a whole number from 0, found a number -1"},
};

std::string SceneWithModel(const std::string& model, const std::string& extra = "") {
  return R"({"viewport": [64, 64], "objects": [{"name": "Cam", "class": "camera"},
             {"name": "M", "model": ")" +
         model + "\"" + extra + "}]}";
}

class RenderModels : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string error = rig.Start(kSize, kSize);
    ASSERT_TRUE(error.empty()) << error;
    Fresh();
  }

  // A new host and scene, drawn by the rig's device over the sky alone (the
  // ground's coloured axes would read as the asset's colours).
  void Fresh() {
    rig.device->SetModels(nullptr);
    rig.device->SetGround(Ground::None);
    scene = Scene();
    context = std::make_unique<HyHostContext>();
    context->RenderContext().SetDevice(rig.device.get());
    context->RenderContext().SetViewRect({0.0f, 0.0f, kSize, kSize});
  }

  // Loads the scene text, as if its file were in the examples directory.
  bool Load(const std::string& text, std::string& error) {
    const bool loaded = LoadSceneText(ExamplePath("scene.json"), text, *context, scene, error);
    rig.device->SetModels(&scene.models);
    return loaded;
  }

  // The camera "Cam" 2.5 box diagonals back from the centre of M's world box, looking at it.
  void FrameTheModel(const LuVector& from = {0.4f, 0.5f, 1.0f}) {
    LuVector lo, hi;
    const auto* model = static_cast<Hy3dEntity*>(host().Scene().Find("M"));
    ASSERT_TRUE(model->GetWorldBox(&lo, &hi));
    const LuVector centre = (lo + hi) * 0.5f;
    LuVector direction = from;
    Normalize(direction);
    auto* camera = static_cast<HyCamera*>(host().Scene().Find("Cam"));
    const LuVector diagonal = hi - lo;
    const float distance = 2.5f * std::sqrt(Dot(diagonal, diagonal)) + 1e-3f;
    camera->SetPosition(centre + direction * distance);
    camera->SetOrientation(-direction, {0, 1, 0});
    camera->SetNearClip(distance * 0.01f);
    camera->SetFarClip(distance * 10.0f);
    host().RenderContext().SetActiveCamera(camera);
  }

  RgbaImage Render() {
    context->RenderContext().Render(context->Scene());
    return rig.device->ReadPixels();
  }

  // Pixels that differ from the same view drawn without the models.
  int ModelPixels() {
    const RgbaImage with = Render();
    rig.device->SetModels(nullptr);
    const RgbaImage without = Render();
    rig.device->SetModels(&scene.models);
    int count = 0;
    for (std::size_t i = 0; i < with.pixels.size(); i += 4)
      count += with.pixels[i] != without.pixels[i] || with.pixels[i + 1] != without.pixels[i + 1] ||
               with.pixels[i + 2] != without.pixels[i + 2];
    return count;
  }
  int ModelPixelsThrough(HyCamera& camera) {
    context->RenderContext().SetActiveCamera(&camera);
    return ModelPixels();
  }

  RenderRig rig;
  std::unique_ptr<HyHostContext> context;
  Scene scene;
  HyHostContext& host() { return *context; }
};

TEST_F(RenderModels, EveryTestAssetDrawsOrIsRefusedInOneLine) {
  const std::vector<fs::path> assets = TestAssets();
  if (assets.empty()) GTEST_SKIP() << kAssets << " is missing: scripts/install-deps installs assimp-testmodels";
  for (const fs::path& asset : assets) {
    SCOPED_TRACE(asset.string());
    const std::string relative = fs::relative(asset, kAssets).string();
    const Refused* refused = nullptr;
    for (const Refused& r : kRefused)
      if (relative == r.asset) refused = &r;
    Fresh();  // a scene of its own
    std::string error;
    const bool loaded = Load(SceneWithModel(asset.string()), error);
    if (refused) {
      EXPECT_FALSE(loaded);
      EXPECT_EQ(error.find('\n'), std::string::npos) << error;
      EXPECT_NE(error.find(refused->reason), std::string::npos) << error;
      continue;
    }
    ASSERT_TRUE(loaded) << error;
    FrameTheModel();
    EXPECT_GT(ModelPixels(), 0);
  }
}

// Points and lines are not drawn: an asset of nothing else is refused, saying so.
TEST_F(RenderModels, AssetOfPointsOrLinesAloneIsRefusedSayingSo) {
  const fs::path modes = kAssets / "glTF-Asset-Generator/Mesh_PrimitiveMode";
  if (!fs::exists(modes)) GTEST_SKIP() << modes << " is missing";
  // 00 points, 01 lines, 02 a line loop, 03 a line strip, 07 indexed points.
  for (const char* asset : {"Mesh_PrimitiveMode_00.gltf", "Mesh_PrimitiveMode_01.gltf", "Mesh_PrimitiveMode_02.gltf",
                            "Mesh_PrimitiveMode_03.gltf", "Mesh_PrimitiveMode_07.gltf"}) {
    SCOPED_TRACE(asset);
    Fresh();
    std::string error;
    EXPECT_FALSE(Load(SceneWithModel((modes / asset).string()), error));
    EXPECT_NE(error.find("has only points or lines, which the player does not draw"), std::string::npos) << error;
  }
}

// Derived from the assets' accessors' min and max and their node transforms.
TEST_F(RenderModels, HierarchyBoxesAndCamerasOfRealAssets) {
  if (!fs::exists(kAssets)) GTEST_SKIP() << kAssets << " is missing";
  std::string error;
  // BoxTextured: node 0 turns -90 degrees about X (a cube stays a cube) above
  // node 1, the mesh of 24 vertices from -0.5 to 0.5: scaled by [2, 3, 4],
  // +-0.5 on each axis times the scale.
  ASSERT_TRUE(
      Load(SceneWithModel((kAssets / "BoxTextured-glTF/BoxTextured.gltf").string(), R"(, "scale": [2, 3, 4])"), error))
      << error;
  LuVector lo, hi;
  ASSERT_TRUE(static_cast<Hy3dEntity*>(host().Scene().Find("M"))->GetWorldBox(&lo, &hi));
  EXPECT_NEAR(lo.x, -1.0f, 1e-5f);
  EXPECT_NEAR(lo.y, -1.5f, 1e-5f);
  EXPECT_NEAR(lo.z, -2.0f, 1e-5f);
  EXPECT_NEAR(hi.x, 1.0f, 1e-5f);
  EXPECT_NEAR(hi.y, 1.5f, 1e-5f);
  EXPECT_NEAR(hi.z, 2.0f, 1e-5f);
  EXPECT_EQ(host().Scene().Objects().size(), 4u);  // Cam, M, M/node0, M/node1
  const auto* inner = static_cast<Hy3dEntity*>(host().Scene().Find("M/node1"));
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(HyEntityHost::GetParent(*inner), host().Scene().Find("M/node0"));
}

TEST_F(RenderModels, CamerasOfAnAssetBecomeHostCameras) {
  if (!fs::exists(kAssets)) GTEST_SKIP() << kAssets << " is missing";
  std::string error;
  // cameras/Cameras.gltf: a unit square (x, y 0 to 1) turned -45 degrees about
  // X, and two cameras at (0.5, 0.5, 3) looking along -Z.
  ASSERT_TRUE(Load(SceneWithModel((kAssets / "cameras/Cameras.gltf").string()), error)) << error;
  LuVector lo, hi;
  ASSERT_TRUE(static_cast<Hy3dEntity*>(host().Scene().Find("M"))->GetWorldBox(&lo, &hi));
  // Turned: y' = y cos 45, z' = -y sin 45, so y 0 to 0.707 and z -0.707 to 0; X mirrored: x -1 to 0.
  EXPECT_NEAR(lo.x, -1.0f, 1e-3f);
  EXPECT_NEAR(lo.y, 0.0f, 1e-3f);
  EXPECT_NEAR(lo.z, -0.7071f, 1e-3f);
  EXPECT_NEAR(hi.x, 0.0f, 1e-3f);
  EXPECT_NEAR(hi.y, 0.7071f, 1e-3f);
  EXPECT_NEAR(hi.z, 0.0f, 1e-3f);
  auto* perspective = dynamic_cast<HyCamera*>(host().Scene().Find("M/node1"));
  const auto* orthographic = dynamic_cast<HyCamera*>(host().Scene().Find("M/node2"));
  ASSERT_NE(perspective, nullptr);
  ASSERT_NE(orthographic, nullptr);
  // yfov 0.7 at aspect 1: the horizontal field of view is 2 atan(tan(0.35) * 1) = 0.7.
  EXPECT_NEAR(perspective->GetFieldOfView(), 0.7f, 1e-6f);
  EXPECT_NEAR(perspective->GetNearClip(), 0.01f, 1e-7f);
  // xmag 1 is half the width: a view 2 across, zoom 1 / 2.
  EXPECT_EQ(orthographic->GetProjectionMode(), HY_PROJECTION_ORTHOGRAPHIC);
  EXPECT_NEAR(orthographic->GetOrthographicZoom(), 0.5f, 1e-6f);
  const LuVector position = perspective->GetWorldPosition();
  EXPECT_NEAR(position.x, -0.5f, 1e-5f);  // mirrored
  EXPECT_NEAR(position.z, 3.0f, 1e-5f);
  LuVector forward;
  perspective->GetAxes(&forward, nullptr, nullptr);
  EXPECT_NEAR(forward.z, -1.0f, 1e-5f);  // towards the square
  EXPECT_GT(ModelPixelsThrough(*perspective), 0);
}

// The signpost (examples/models): a grey unit cube on the ground, a red half
// cube on its right (glTF -X), a blue one on its front (+Z), single-sided.
TEST_F(RenderModels, AnAssetKeepsItsRightItsFrontAndItsFaces) {
  std::string error;
  ASSERT_TRUE(Load(SceneWithModel("models/signpost.gltf", R"(, "position": [0, 0, 0])"), error)) << error;
  // Body, Right and Nose below it, the camera Front beside it: 4 nodes.
  for (const char* name : {"M/Body", "M/Right", "M/Nose", "M/Front"})
    EXPECT_NE(host().Scene().Find(name), nullptr) << name;
  EXPECT_EQ(host().Scene().Find("M/Right")->GetClassId(), HYCID_3DENTITY);
  LuVector lo, hi;
  ASSERT_TRUE(static_cast<Hy3dEntity*>(host().Scene().Find("M"))->GetWorldBox(&lo, &hi));
  // The body spans +-0.5 about (0, 0.5, 0); the right cube +-0.25 about x 0.75
  // (glTF -0.75, mirrored); the nose +-0.25 about z 0.75.
  EXPECT_NEAR(lo.x, -0.5f, 1e-6f);
  EXPECT_NEAR(lo.y, 0.0f, 1e-6f);
  EXPECT_NEAR(lo.z, -0.5f, 1e-6f);
  EXPECT_NEAR(hi.x, 1.0f, 1e-6f);
  EXPECT_NEAR(hi.y, 1.0f, 1e-6f);
  EXPECT_NEAR(hi.z, 1.0f, 1e-6f);

  // Seen through the asset's own camera, in front of it looking back along
  // -Z: the asset's right is on the picture's left, as a person facing us
  // holds up their right hand on our left.
  auto& front = static_cast<HyCamera&>(*host().Scene().Find("M/Front"));
  EXPECT_NEAR(front.GetFieldOfView(), 2.0f * std::atan(std::tan(0.3f) * 1.5f), 1e-6f);  // yfov 0.6, aspect 1.5
  host().RenderContext().SetActiveCamera(&front);
  const RgbaImage picture = Render();
  const PixelBox red = FindPixels(picture, [](const Rgb& p) { return p.r > p.g + 60 && p.r > p.b + 60; });
  const PixelBox blue = FindPixels(picture, [](const Rgb& p) { return p.b > p.r + 60 && p.b > p.g + 60; });
  ASSERT_GT(red.count, 0);
  ASSERT_GT(blue.count, 0);  // the front faces face the camera: drawn, not culled
  EXPECT_LT(red.CentreX(), blue.CentreX());
  EXPECT_LT(red.CentreX(), kSize / 2.0);

  // From behind (looking along +Z) the nose is hidden by the body, and the
  // right is on the picture's right.
  auto* camera = static_cast<HyCamera*>(host().Scene().Find("Cam"));
  camera->SetPosition({0.0f, 0.5f, -4.0f});
  host().RenderContext().SetActiveCamera(camera);
  const RgbaImage behind = Render();
  const PixelBox redBehind = FindPixels(behind, [](const Rgb& p) { return p.r > p.g + 60 && p.r > p.b + 60; });
  ASSERT_GT(redBehind.count, 0);
  EXPECT_GT(redBehind.CentreX(), kSize / 2.0);
  EXPECT_EQ(FindPixels(behind, [](const Rgb& p) { return p.b > p.r + 60 && p.b > p.g + 60; }).count, 0);
}

// The parts' triangles go to their entities for the host's ray casts: a ray
// along -Z in front of the signpost meets the nose's front face.
TEST_F(RenderModels, APartsEntityHoldsItsTrianglesForRayCasts) {
  std::string error;
  ASSERT_TRUE(Load(SceneWithModel("models/signpost.gltf"), error)) << error;
  const auto* body = static_cast<Hy3dEntity*>(host().Scene().Find("M/Body"));
  EXPECT_EQ(HyEntityHost::GetLocalTriangles(*body).size(), 36u);  // a cube: 12 triangles
  EXPECT_TRUE(HyEntityHost::GetLocalTriangles(*static_cast<Hy3dEntity*>(host().Scene().Find("M"))).empty());  // no mesh
  HyRayHit hit;
  ASSERT_TRUE(host().Scene().RayCast({0, 0.5f, 5}, {0, 0, -1}, 10.0f, {}, &hit));
  EXPECT_EQ(hit.entity, host().Scene().Find("M/Nose"));
  EXPECT_NEAR(hit.distance, 4.0f, 1e-5f);  // the nose reaches z 0.75 + 0.25
}

TEST_F(RenderModels, ScenesRefuseModelsWhereTheyCannotGo) {
  const struct {
    const char* objects;
    const char* expect;
  } cases[] = {
      {R"({"name": "C", "class": "camera", "model": "models/signpost.gltf"})",
       "objects[0].model: \"model\" is for entities"},
      {R"({"name": "E", "scale": 2})", "objects[0].scale: \"scale\" goes with a \"model\""},
      {R"({"name": "E", "model": "models/signpost.gltf", "scale": [1, 0, 1]})", "a scale of 0"},
      {R"({"name": "E", "model": "models/none.gltf"})", "none.gltf: cannot read the model (No such file or directory)"},
      {R"({"name": "E", "model": "basic.json"})", "expected a glTF 2.0 asset"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.objects);
    Fresh();
    std::string error;
    EXPECT_FALSE(Load(std::string(R"({"objects": [)") + c.objects + "]}", error));
    EXPECT_NE(error.find(c.expect), std::string::npos) << error;
  }
  // The player says so in one line and exits with status 2.
  if (!fs::exists(kAssets)) return;
  TempDir dir;
  WriteFile(dir / "scene.json", SceneWithModel((kAssets / "RecursiveNodes/RecursiveNodes.gltf").string()));
  const HyplayResult run = RunHyplay({"run", dir / "scene.json"}, dir);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

}  // namespace
