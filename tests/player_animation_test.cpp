// glTF animations on models: Debian's assimp-testmodels asset simple_skin
// played through the hyplay binary, checked in its trace, and a small asset
// written here for the interpolations, the re-baked scale and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "hy2/Hy2.h"
#include "player/model/ModelAnimation.h"
#include "player/scene/Scene.h"
#include "tests/player_support.h"

namespace {

const std::string kSimpleSkin = "/usr/share/assimp/models/glTF2/simple_skin/simple_skin.gltf";

void ExpectVector(const nlohmann::json& v, double x, double y, double z, const std::string& where) {
  ASSERT_TRUE(v.is_array()) << where;
  EXPECT_NEAR(v[0].get<double>(), x, 1e-4) << where;
  EXPECT_NEAR(v[1].get<double>(), y, 1e-4) << where;
  EXPECT_NEAR(v[2].get<double>(), z, 1e-4) << where;
}

// simple_skin's animation 0 (unnamed) turns node 2 about glTF's +Z with
// LINEAR keys (accessor 5: times 0 to 5.5 s by 0.5; accessor 6: rotations
// (0, 0, z, w)): z = 0, 0.383, 0.707, 0.707, 0.383, 0, 0, -0.383, -0.707,
// -0.707, -0.383, 0. A turn by a about glTF's +Z takes the node's +Y to
// (-sin a, cos a, 0), which the mirrored X makes (sin a, cos a, 0) in the host;
// +Z stays +Z. Node 2 stands at node 1's translation (0, 1, 0). At 50 ms a
// frame, frame n is at n / 20 s.
TEST(PlayerAnimation, AnAssetsRotationKeysTurnTheirNodeInSceneTimeAndLoop) {
  if (!std::filesystem::exists(kSimpleSkin)) GTEST_SKIP() << kSimpleSkin << " is missing: scripts/install-deps";
  TempDir dir;
  WriteFile(dir / "scene.json", R"({"frames": 131, "frame_time_ms": 50,
    "objects": [{"name": "Cam", "class": "camera", "position": [0, 1, -5]},
                {"name": "S", "model": ")" +
                                    kSimpleSkin + R"(", "animation": 0}]})");
  const HyplayResult result = RunHyplay({"run", dir / "scene.json", "--trace", dir / "trace.jsonl"}, dir);
  ASSERT_EQ(result.status, 0) << result.err;
  const TraceLines trace = ReadTrace(dir / "trace.jsonl");
  // Half of key 1's angle 2 atan2(0.383, 0.924) = 45.03 degrees: the slerp halfway at 0.25 s.
  const double eighth = std::atan2(0.383, 0.924);
  const double at35 = 2 * std::atan2(-0.383, 0.924);  // key 7 at 3.5 s, exactly
  struct Row {
    int frame;
    double angle;  // about glTF's +Z
  };
  const Row rows[] = {
      {.frame = 0, .angle = 0},          {.frame = 5, .angle = eighth},  // 0.25 s: halfway from key 0 to key 1
      {.frame = 20, .angle = M_PI / 2},                                  // 1 s: key 2, (0, 0, 0.707, 0.707) normalized
      {.frame = 70, .angle = at35},                                      // 3.5 s
      {.frame = 110, .angle = 0},                                        // 5.5 s, the duration: the loop starts again
      {.frame = 115, .angle = eighth},                                   // 5.75 s plays as 0.25 s
      {.frame = 130, .angle = M_PI / 2},                                 // 6.5 s plays as 1 s
  };
  for (const Row& row : rows) {
    const nlohmann::json node = ObjectAt(trace, row.frame, "S/node2");
    const std::string where = "S/node2 in frame " + std::to_string(row.frame);
    ExpectVector(node["position"], 0, 1, 0, where + ": position");
    ExpectVector(node["up"], std::sin(row.angle), std::cos(row.angle), 0, where + ": up");
    ExpectVector(node["forward"], 0, 0, 1, where + ": forward");
  }
  // The node's parent is not animated and stays where the loader put it.
  ExpectVector(ObjectAt(trace, 20, "S/node1")["up"], 0, 1, 0, "S/node1 in frame 20");
}

TEST(PlayerAnimation, AnUnknownAnimationIsRefusedInOneLineNamingItsPlace) {
  if (!std::filesystem::exists(kSimpleSkin)) GTEST_SKIP() << kSimpleSkin << " is missing: scripts/install-deps";
  struct Row {
    const char* animation;
    const char* message;
  };
  const Row rows[] = {
      {.animation = R"("Walk")",
       .message = R"(has no animation named "Walk" (its animations, by name or by index: 0))"},
      {.animation = "1", .message = "has no animation 1 (its animations are numbered 0 to 0)"},
  };
  for (const Row& row : rows) {
    TempDir dir;
    WriteFile(dir / "scene.json",
              R"({"objects": [{"name": "S", "model": ")" + kSimpleSkin + R"(", "animation": )" + row.animation + "}]}");
    const HyplayResult result = RunHyplay({"run", dir / "scene.json"}, dir);
    EXPECT_EQ(result.status, 2) << row.animation;
    EXPECT_EQ(result.err,
              "hyplay: " + (dir / "scene.json") + ": objects[0].animation: " + kSimpleSkin + ": " + row.message + "\n");
  }
}

// --- An asset written here ---

std::string Base64(const std::vector<std::uint8_t>& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::uint32_t n = (std::uint32_t{bytes[i]} << 16) | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                            (i + 2 < bytes.size() ? bytes[i + 2] : 0);
    for (std::size_t k = 0; k < 4; ++k) out += i + k <= bytes.size() ? kDigits[(n >> (18 - 6 * k)) & 63] : '=';
  }
  return out;
}

// A glTF asset in one .gltf file: accessors of floats, each with its own
// buffer view in one embedded buffer.
class AssetWriter {
 public:
  int Floats(const std::vector<float>& values, const char* type) {
    const int components = std::string(type) == "SCALAR" ? 1 : std::string(type) == "VEC3" ? 3 : 4;
    const std::size_t offset = bytes_.size();
    bytes_.resize(offset + values.size() * 4);
    std::memcpy(bytes_.data() + offset, values.data(), values.size() * 4);
    views_.push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", values.size() * 4}});
    accessors_.push_back({{"bufferView", views_.size() - 1},
                          {"componentType", 5126},
                          {"count", values.size() / static_cast<std::size_t>(components)},
                          {"type", type}});
    return static_cast<int>(accessors_.size() - 1);
  }
  std::string Text(nlohmann::json asset) {
    asset["asset"] = {{"version", "2.0"}};
    asset["accessors"] = accessors_;
    asset["bufferViews"] = views_;
    asset["buffers"] = {
        {{"byteLength", bytes_.size()}, {"uri", "data:application/octet-stream;base64," + Base64(bytes_)}}};
    return asset.dump();
  }

 private:
  std::vector<std::uint8_t> bytes_;
  nlohmann::json views_ = nlohmann::json::array(), accessors_ = nlohmann::json::array();
};

// A triangle; nodes Slide (LINEAR translation) with a child Tip, Step (STEP
// translation), Spline (CUBICSPLINE translation) and Grow (a LINEAR scale on
// the triangle). samplers replaces the animation's samplers when given.
std::string TestAsset(const nlohmann::json& samplers = nullptr) {
  AssetWriter w;
  const int triangle = w.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
  const int twoTimes = w.Floats({0, 1}, "SCALAR");
  const int threeTimes = w.Floats({0, 1, 2}, "SCALAR");
  const int splineTimes = w.Floats({0, 2}, "SCALAR");
  const int scaleTimes = w.Floats({0, 2}, "SCALAR");
  nlohmann::json s = {
      {{"input", twoTimes}, {"output", w.Floats({0, 0, 0, 2, 0, 0}, "VEC3")}},
      {{"input", threeTimes}, {"interpolation", "STEP"}, {"output", w.Floats({0, 0, 0, 0, 3, 0, 0, 3, 0}, "VEC3")}},
      // Key 0: in-tangent 0, value 0, out-tangent (0, 0, 4); key 1: in-tangent 0, value (0, 0, 2).
      {{"input", splineTimes},
       {"interpolation", "CUBICSPLINE"},
       {"output", w.Floats({0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 2, 0, 0, 0}, "VEC3")}},
      {{"input", scaleTimes}, {"output", w.Floats({1, 1, 1, 3, 1, 1}, "VEC3")}},
  };
  w.Floats({1, 1}, "SCALAR");  // accessor 9, times that do not increase: for the refusals
  return w.Text({
      {"scene", 0},
      {"scenes", {{{"nodes", {0, 2, 3, 4}}}}},
      {"nodes",
       {{{"name", "Slide"}, {"mesh", 0}, {"children", {1}}},
        {{"name", "Tip"}, {"translation", {0, 1, 0}}},
        {{"name", "Step"}},
        {{"name", "Spline"}},
        {{"name", "Grow"}, {"mesh", 0}}}},
      {"meshes", {{{"primitives", {{{"attributes", {{"POSITION", triangle}}}}}}}}},
      {"animations",
       {{{"name", "Move"},
         {"samplers", samplers.is_null() ? s : samplers},
         {"channels",
          {{{"sampler", 0}, {"target", {{"node", 0}, {"path", "translation"}}}},
           {{"sampler", 1}, {"target", {{"node", 2}, {"path", "translation"}}}},
           {{"sampler", 2}, {"target", {{"node", 3}, {"path", "translation"}}}},
           {{"sampler", 3}, {"target", {{"node", 4}, {"path", "scale"}}}}}}}}},
  });
}

class AnimatedAsset : public ::testing::Test {
 protected:
  bool Load(const std::string& asset, std::string& error) {
    WriteFile(dir / "moves.gltf", asset);
    const std::string text = R"({"objects": [{"name": "M", "model": "moves.gltf", "animation": "Move"}]})";
    return LoadSceneText(dir / "scene.json", text, context, scene, error);
  }
  const Hy3dEntity& Node(const char* name) {
    const HyBeObject* object = context.Scene().Find(name);
    if (!object) throw std::runtime_error(std::string("no object ") + name);
    return static_cast<const Hy3dEntity&>(*object);
  }

  TempDir dir;
  HyHostContext context;
  Scene scene;
};

TEST_F(AnimatedAsset, InterpolationsMirroredIntoTheHost) {
  std::string error;
  ASSERT_TRUE(Load(TestAsset(), error)) << error;
  ASSERT_EQ(scene.models.animations.size(), 1u);
  struct Row {
    double ms;
    const char* node;
    LuVector position;
  };
  const Row rows[] = {
      {.ms = 500, .node = "M/Slide", .position = {-1, 0, 0}},  // halfway to (2, 0, 0), X mirrored
      {.ms = 500, .node = "M/Tip", .position = {-1, 1, 0}},    // a child moves with its parent
      {.ms = 500, .node = "M/Step", .position = {0, 0, 0}},    // STEP holds key 0 until key 1
      {.ms = 1500, .node = "M/Step", .position = {0, 3, 0}},
      // Hermite at s = 1/2 over a span of 2 s: 0/2 + (1/8) 2 * 4 + 2/2 - (1/8) 2 * 0 = 2.
      {.ms = 1000, .node = "M/Spline", .position = {0, 0, 2}},
      {.ms = 2500, .node = "M/Slide", .position = {-1, 0, 0}},  // the duration is 2 s: 2.5 s plays as 0.5 s
  };
  for (const Row& row : rows) {
    ApplyModelAnimations(scene.models, row.ms);
    const LuVector p = Node(row.node).GetWorldPosition();
    const std::string where = std::string(row.node) + " at " + std::to_string(row.ms) + " ms";
    EXPECT_NEAR(p.x, row.position.x, 1e-5) << where;
    EXPECT_NEAR(p.y, row.position.y, 1e-5) << where;
    EXPECT_NEAR(p.z, row.position.z, 1e-5) << where;
  }
}

// The scale is baked into Grow's vertices, so they are baked again: at 1 s
// the scale is (2, 1, 1) and the triangle spans glTF x 0 to 2, host -2 to 0.
TEST_F(AnimatedAsset, AnAnimatedScaleBakesItsMeshAgain) {
  std::string error;
  ASSERT_TRUE(Load(TestAsset(), error)) << error;
  const Hy3dEntity* grow = &Node("M/Grow");
  for (const auto& [ms, lowX] : {std::pair{1000.0, -2.0f}, std::pair{0.0, -1.0f}}) {
    ApplyModelAnimations(scene.models, ms);
    LuVector lo, hi;
    ASSERT_TRUE(grow->GetWorldBox(&lo, &hi));
    EXPECT_FLOAT_EQ(lo.x, lowX) << ms << " ms";
    EXPECT_FLOAT_EQ(hi.x, 0.0f) << ms << " ms";
    EXPECT_FLOAT_EQ(hi.y, 1.0f) << ms << " ms";
  }
  float leastX = 0.0f;
  ApplyModelAnimations(scene.models, 1000.0);
  for (const ModelPart& part : scene.models.parts)
    if (part.entity == grow)
      for (std::size_t v = 0; v < part.primitives[0].positions.size(); v += 3)
        leastX = std::min(leastX, part.primitives[0].positions[v]);
  EXPECT_FLOAT_EQ(leastX, -2.0f);  // the drawn vertices, not only the box
}

// A chain of twelve nodes (deeper than the host composes on each query), each
// 1 up from its parent, the first animated over 2 s: at 1 s each channel has
// moved every node below it. Each row reads the chain at rest first, so what
// the host kept from then must give way.
TEST_F(AnimatedAsset, AChannelOnTheTopOfADeepChainMovesEveryNodeBelow) {
  constexpr int kNodes = 12;
  struct Row {
    const char* path;
    const char* type;
    std::vector<float> keys;                // at 0 s and 2 s
    std::function<LuVector(int)> position;  // node k's at 1 s, in the host
    LuVector up{0, 1, 0};
  };
  const Row rows[] = {
      // Halfway to glTF (4, 0, 0): host (-2, 0, 0), X mirrored.
      {.path = "translation",
       .type = "VEC3",
       .keys = {0, 0, 0, 4, 0, 0},
       .position =
           [](int k) {
             return LuVector{-2, float(k), 0};
           }},
      // Halfway to half a turn about glTF +Z: a quarter, taking glTF +Y to -X, host +X.
      {.path = "rotation",
       .type = "VEC4",
       .keys = {0, 0, 0, 1, 0, 0, 1, 0},
       .position =
           [](int k) {
             return LuVector{float(k), 0, 0};
           },
       .up = {1, 0, 0}},
      // Halfway to (1, 5, 1): every link below is stretched 3 times along Y.
      {.path = "scale",
       .type = "VEC3",
       .keys = {1, 1, 1, 1, 5, 1},
       .position =
           [](int k) {
             return LuVector{0, 3.0f * float(k), 0};
           }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    AssetWriter w;
    const int times = w.Floats({0, 2}, "SCALAR");
    const int values = w.Floats(row.keys, row.type);
    const int triangle = w.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
    nlohmann::json nodes = nlohmann::json::array();
    for (int k = 0; k < kNodes; ++k) {
      nlohmann::json node = {{"name", std::string("N").append(std::to_string(k))}};
      if (k) node["translation"] = {0, 1, 0};
      if (k + 1 < kNodes) node["children"] = {k + 1};
      else node["mesh"] = 0;  // something to draw
      nodes.push_back(node);
    }
    const std::string asset = w.Text({
        {"scene", 0},
        {"scenes", {{{"nodes", {0}}}}},
        {"nodes", nodes},
        {"meshes", {{{"primitives", {{{"attributes", {{"POSITION", triangle}}}}}}}}},
        {"animations",
         {{{"name", "Move"},
           {"samplers", {{{"input", times}, {"output", values}}}},
           {"channels", {{{"sampler", 0}, {"target", {{"node", 0}, {"path", row.path}}}}}}}}},
    });
    TempDir rowDir;
    WriteFile(rowDir / "moves.gltf", asset);
    HyHostContext rowContext;
    Scene rowScene;
    std::string error;
    ASSERT_TRUE(LoadSceneText(rowDir / "scene.json",
                              R"({"objects": [{"name": "M", "model": "moves.gltf", "animation": "Move"}]})", rowContext,
                              rowScene, error))
        << error;
    const auto node = [&](int k) {
      return static_cast<const Hy3dEntity*>(rowContext.Scene().Find(std::string("M/N").append(std::to_string(k))));
    };
    for (int k = 0; k < kNodes; ++k) {
      ASSERT_TRUE(node(k)) << k;
      const LuVector rest = node(k)->GetWorldPosition();
      EXPECT_NEAR(rest.y, k, 1e-5) << k;
    }
    ApplyModelAnimations(rowScene.models, 1000.0);
    for (int k = 1; k < kNodes; ++k) {
      const LuVector p = node(k)->GetWorldPosition(), expected = row.position(k);
      LuVector up;
      node(k)->GetAxes(nullptr, &up, nullptr);
      const std::string where = std::string("N").append(std::to_string(k));
      EXPECT_NEAR(p.x, expected.x, 1e-4) << where;
      EXPECT_NEAR(p.y, expected.y, 1e-4) << where;
      EXPECT_NEAR(p.z, expected.z, 1e-4) << where;
      EXPECT_NEAR(up.x, row.up.x, 1e-5) << where;
      EXPECT_NEAR(up.y, row.up.y, 1e-5) << where;
    }
  }
}

TEST_F(AnimatedAsset, BadSamplersAreRefusedNamingTheChannel) {
  struct Row {
    const char* name;
    nlohmann::json sampler;
    const char* message;
  };
  // Each row replaces sampler 0, which moves Slide, with the asset's own
  // accessors: 0 the triangle (3 VEC3), 1 the times 0 and 1, 9 the times 1 and 1.
  const Row rows[] = {
      {.name = "output count",
       .sampler = {{"input", 1}, {"output", 0}},
       .message = "animation 0 channel 0 has 3 output values for 2 key times (2 expected)"},
      {.name = "cubic output count",
       .sampler = {{"input", 1}, {"output", 0}, {"interpolation", "CUBICSPLINE"}},
       .message = "animation 0 channel 0 has 3 output values for 2 key times (6 expected)"},
      {.name = "times that repeat",
       .sampler = {{"input", 9}, {"output", 5}},
       .message = "animation 0 channel 0: the time of key 1 is not after the one before it"},
      {.name = "interpolation",
       .sampler = {{"input", 1}, {"output", 0}, {"interpolation", "BEZIER"}},
       .message = "animation 0 channel 0 has the unknown interpolation \"BEZIER\""},
      {.name = "times of three floats",
       .sampler = {{"input", 0}, {"output", 0}},
       .message = "animation 0 channel 0 input: accessor 0 is not 1 floats a key"},
      {.name = "missing accessor",
       .sampler = {{"input", 99}, {"output", 0}},
       .message = "animation 0 channel 0 input names an accessor that does not exist"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    nlohmann::json samplers = nlohmann::json::parse(TestAsset())["animations"][0]["samplers"];
    samplers[0] = row.sampler;
    std::string error;
    HyHostContext fresh;
    Scene freshScene;
    WriteFile(dir / "bad.gltf", TestAsset(samplers));
    EXPECT_FALSE(LoadSceneText(dir / "scene.json",
                               R"({"objects": [{"name": "M", "model": "bad.gltf", "animation": "Move"}]})", fresh,
                               freshScene, error));
    EXPECT_NE(error.find("objects[0].animation: "), std::string::npos) << error;
    EXPECT_NE(error.find(row.message), std::string::npos) << error;
  }
}

}  // namespace
