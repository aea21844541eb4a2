// Scene files against the real plug-in, in process: what "settings", "unset",
// "from" and "set" events do to the block instances they build.
#include <cmath>

#include "hy2/Hy2.h"
#include "HyParameterSlotHost.h"
#include "HyBehaviorHost.h"
#include "player/Plugins.h"
#include "player/scene/Scene.h"
#include "tests/player_support.h"
#include "HyHostContext.h"

namespace {

class PlayerScene : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(LoadPlugins({std::string(HY_BINARY_DIR) + "/bin/cameras.so"}, host, plugins, error)) << error;
  }
  void TearDown() override { plugins.clear(); }  // before the host goes

  // Loads the scene and runs frames as the player does: messages 11 and 3
  // first, each frame's events before its behaviours.
  void Load(const std::string& text) {
    std::string error;
    ASSERT_TRUE(LoadSceneText("scene.json", text, host, scene, error)) << error;
    host.RenderContext().SetActiveCamera(scene.activeCamera);
    host.SendMessageToAll(HYMSG_SCENEACTIVATED);
    host.SendMessageToAll(HYMSG_RESET);
  }
  void RunFrames(int count) {
    for (int i = 0; i < count; ++i) {
      for (const SceneEvent& e : scene.events)
        if (e.frame == host.FrameNumber()) ApplySceneEvent(e, scene, host);
      host.RunFrame(scene.frameTimeMs);
    }
  }
  HyBehavior& Behavior(const std::string& id) {
    for (auto& [name, behavior] : scene.behaviors)
      if (name == id) return *behavior;
    ADD_FAILURE() << "no behavior " << id;
    return *scene.behaviors.front().second;
  }
  HyCamera& Camera(const std::string& name) { return *static_cast<HyCamera*>(host.Scene().Find(name)); }

  HyHostContext host;
  std::vector<LoadedPlugin> plugins;
  Scene scene;
};

// "unset" leaves the parameter without a value, so the block's own fallback
// shows instead of the declared default: Set Clipping Planes falls back to a
// near plane of 0.5, where its default text says "0.1".
TEST_F(PlayerScene, UnsetShowsTheBlocksFallback) {
  Load(R"({"objects": [{"name": "Cam", "class": "camera", "near": 3}],
           "behaviors": [{"id": "clip", "block": "Set Clipping Planes", "owner": "Cam", "unset": ["Near Clip"]},
                         {"id": "proj", "block": "Set Projection", "owner": "Cam", "unset": ["Projection Type"]}],
           "events": [{"frame": 0, "activate": ["clip/In", "proj/In"]}]})");
  RunFrames(1);
  EXPECT_FLOAT_EQ(Camera("Cam").GetNearClip(), 0.5f);
  EXPECT_FLOAT_EQ(Camera("Cam").GetFarClip(), 200.0f);                      // "Far Clip" keeps its default "200"
  EXPECT_EQ(Camera("Cam").GetProjectionMode(), HY_PROJECTION_PERSPECTIVE);  // fallback 1, not "Orthographic"
}

// Settings given in the scene reach the block as an author's edit would
// (message 13): Mouse Camera Orbit drops "Resume" when "Returns" is FALSE, and
// a "set" event turning it TRUE again brings it back.
TEST_F(PlayerScene, SettingsSendTheEditMessage) {
  Load(R"({"objects": [{"name": "Cam", "class": "camera", "position": [0, 0, -5]}],
           "behaviors": [{"id": "m", "block": "Mouse Camera Orbit", "owner": "Cam", "settings": {"Returns": "FALSE"}},
                         {"id": "k", "block": "Mouse Camera Orbit", "owner": "Cam"}],
           "events": [{"frame": 2, "set": {"behavior": "m", "settings": {"Returns": "TRUE"}}}]})");
  EXPECT_EQ(Behavior("m").GetInputCount(), 2);
  EXPECT_EQ(Behavior("m").GetOutputCount(), 2);
  EXPECT_EQ(Behavior("k").GetInputCount(), 3);  // no settings given: left as declared
  RunFrames(3);
  EXPECT_EQ(Behavior("m").GetInputCount(), 3);
  EXPECT_EQ(HyBehaviorHost::GetInputName(Behavior("m"), 2), "Resume");
}

// {"from": ...} reads another instance's output parameter each time the block
// asks: Camera Orbit circles whatever camera Get Current Camera reported.
TEST_F(PlayerScene, FromReadsAnotherInstancesOutput) {
  Load(R"({"objects": [{"name": "Lead", "class": "camera", "position": [3, 4, 0]},
                       {"name": "Follower", "class": "camera", "position": [0, 0, 0]},
                       {"name": "Director", "class": "object"}],
           "active_camera": "Lead",
           "behaviors": [{"id": "cur", "block": "Get Current Camera", "owner": "Director"},
                         {"id": "orbit", "block": "Camera Orbit", "owner": "Follower",
                          "params": {"Target": {"from": "cur/Current Camera"}}}],
           "links": [{"from": "cur/Out", "to": "orbit/In"}],
           "events": [{"frame": 0, "activate": "cur/In"}]})");
  RunFrames(1);
  float distance = 0.0f;
  ASSERT_EQ(HyParameterSlotHost::HasValue(HyBehaviorHost::OutParameters(Behavior("orbit"))[0]), true);
  HyBehaviorHost::OutParameters(Behavior("orbit"))[0].CopyTo(&distance);
  EXPECT_FLOAT_EQ(distance, 5.0f);  // |(3, 4, 0)|: the orbit is about Lead
  LuVector forward;
  Camera("Follower").GetAxes(&forward, nullptr, nullptr, nullptr);
  EXPECT_NEAR(forward.x, 0.6f, 1e-6);  // turned to face Lead
  EXPECT_NEAR(forward.y, 0.8f, 1e-6);
}

// Positions, aims and up vectors are given in the parent's frame.
TEST_F(PlayerScene, ChildrenArePlacedInTheirParentsFrame) {
  Load(R"({"objects": [{"name": "Arm", "position": [0, 0, 5], "look_at": [10, 0, 5]},
                       {"name": "Hand", "parent": "Arm", "position": [0, 0, 2], "look_at": [0, 0, 3]}]})");
  const auto& hand = static_cast<const Hy3dEntity&>(*host.Scene().Find("Hand"));
  // Arm faces +X, so 2 along its +Z is 2 along the world's +X.
  const LuVector p = hand.GetWorldPosition();
  EXPECT_NEAR(p.x, 2.0f, 1e-6);
  EXPECT_NEAR(p.z, 5.0f, 1e-6);
  LuVector forward;
  hand.GetAxes(&forward, nullptr, nullptr, nullptr);
  EXPECT_NEAR(forward.x, 1.0f, 1e-6);  // along Arm's +Z, which is the world's +X
}

// A trigger the block removed while running is reported once in the host's
// log and skipped, not activated at a wrong position.
TEST_F(PlayerScene, EventOnARemovedTriggerIsLoggedAndSkipped) {
  Load(R"({"objects": [{"name": "Cam", "class": "camera", "position": [0, 0, -5]}],
           "behaviors": [{"id": "m", "block": "Mouse Camera Orbit", "owner": "Cam"}],
           "events": [{"frame": 1, "set": {"behavior": "m", "settings": {"Returns": "FALSE"}}},
                      {"frame": 2, "activate": "m/Resume"}]})");
  RunFrames(3);
  ASSERT_EQ(host.Log().Lines().size(), 1u);
  EXPECT_NE(host.Log().Lines()[0].find("events[1]: m/Resume is gone"), std::string::npos) << host.Log().Lines()[0];
  EXPECT_FALSE(HyBehaviorHost::AnyInputActive(Behavior("m")));
}

// Vertigo and Camera Orbit take one step per activation and run on only when
// an output of theirs is linked back: a scene without the link loads, with a
// warning for each such instance.
TEST_F(PlayerScene, LoopBlocksWithoutTheirLinkBackAreWarnedOf) {
  Load(R"({"objects": [{"name": "Cam", "class": "camera"}],
           "behaviors": [{"id": "v", "block": "Vertigo", "owner": "Cam"},
                         {"id": "looped", "block": "Vertigo", "owner": "Cam"},
                         {"id": "o", "block": "Camera Orbit", "owner": "Cam"},
                         {"id": "circling", "block": "Camera Orbit", "owner": "Cam"}],
           "links": [{"from": "looped/Loop Out", "to": "looped/Loop In"},
                     {"from": "circling/Out", "to": "circling/In", "delay": 1}]})");
  EXPECT_EQ(scene.warnings, (std::vector<std::string>{"Vertigo v fires Loop Out, which nothing links back",
                                                      "Camera Orbit o fires Out, which nothing links back"}));
}

}  // namespace

// A Camera Collision listed before another instance on its camera would run
// before it (instances run in the order they are listed): the loader warns,
// once for each such collision, naming the first instance after it.
TEST(PlayerWarnings, ACollisionBeforeAnotherBlockOnItsCameraIsWarnedOf) {
  const std::string objects = R"("objects": [{"name": "Cam", "class": "camera"}, {"name": "Other", "class": "camera"},
                                              {"name": "Ball", "class": "entity"}])";
  const struct {
    const char* what;
    const char* behaviors;
    const char* warning;  // empty: none
  } cases[] = {
      {.what = "after the follow",
       .behaviors = R"([{"id": "follow", "block": "Follow", "owner": "Cam"},
                        {"id": "collide", "block": "Camera Collision", "owner": "Cam"}])",
       .warning = ""},
      {.what = "before the follow",
       .behaviors = R"([{"id": "collide", "block": "Camera Collision", "owner": "Cam"},
                        {"id": "zoom", "block": "Set FOV", "owner": "Other"},
                        {"id": "follow", "block": "Follow", "owner": "Cam"},
                        {"id": "path", "block": "Follow", "owner": "Cam"}])",
       .warning = "behaviors[0]: \"collide\" (Camera Collision) runs before \"follow\" on the same camera "
                  "\"Cam\", so it does not see where that one moves it; list it after the blocks that move its camera"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HyHostContext context;
    std::vector<LoadedPlugin> loaded;
    std::string error;
    ASSERT_TRUE(LoadPlugins(
        {std::string(HY_BINARY_DIR) + "/bin/camera-rigs.so", std::string(HY_BINARY_DIR) + "/bin/cameras.so"}, context,
        loaded, error))
        << error;
    Scene loadedScene;
    ASSERT_TRUE(LoadSceneText("scene.json", "{" + objects + R"(, "behaviors": )" + c.behaviors + "}", context,
                              loadedScene, error))
        << error;
    if (*c.warning) {
      ASSERT_EQ(loadedScene.warnings.size(), 1u);
      EXPECT_EQ(loadedScene.warnings[0], c.warning);
    } else {
      EXPECT_TRUE(loadedScene.warnings.empty());
    }
    loaded.clear();  // before the context goes
  }
}

// A Camera Path follows the first 32 children of its path: the loader warns
// of a path with more, and not of one with 32.
TEST(PlayerWarnings, APathWithMoreChildrenThanCameraPathFollowsIsWarnedOf) {
  for (const int children : {32, 33}) {
    SCOPED_TRACE(children);
    std::string objects = R"({"name": "Cam", "class": "camera"}, {"name": "Rail"})";
    for (int i = 0; i < children; ++i)
      objects += R"(, {"name": "Rail/)" + std::to_string(i) + R"(", "parent": "Rail", "position": [)" +
                 std::to_string(i) + ", 0, 0]}";
    HyHostContext context;
    std::vector<LoadedPlugin> loaded;
    std::string error;
    ASSERT_TRUE(LoadPlugins({std::string(HY_BINARY_DIR) + "/bin/camera-rigs.so"}, context, loaded, error)) << error;
    Scene loadedScene;
    ASSERT_TRUE(LoadSceneText("scene.json",
                              R"({"objects": [)" + objects +
                                  R"(], "behaviors": [{"id": "rail", "block": "Camera Path", "owner": "Cam",
                                                      "params": {"Path": "Rail"}}]})",
                              context, loadedScene, error))
        << error;
    if (children == 33) {
      EXPECT_EQ(loadedScene.warnings,
                std::vector<std::string>{"behaviors[0]: \"rail\" (Camera Path) follows \"Rail\"'s "
                                         "first 32 children of 33; the rest are left out"});
    } else {
      EXPECT_TRUE(loadedScene.warnings.empty());
    }
    loaded.clear();  // before the context goes
  }
}

// The player shows the warning on stderr, once, and plays the scene.
TEST(PlayerWarnings, TheRunShowsTheLoadersWarningsOnce) {
  TempDir dir;
  WriteFile(dir / "scene.json", R"({"frames": 3, "objects": [{"name": "Cam", "class": "camera"}, {"name": "Ball"}],
    "behaviors": [{"id": "collide", "block": "Camera Collision", "owner": "Cam", "params": {"Target": "Ball"}},
                  {"id": "follow", "block": "Follow", "owner": "Cam", "params": {"Target": "Ball"}}]})");
  const HyplayResult result = RunHyplay({"run", dir / "scene.json"}, dir);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "hyplay: warning: " + (dir / "scene.json") +
                            ": behaviors[0]: \"collide\" (Camera Collision) runs before \"follow\" on the same camera "
                            "\"Cam\", so it does not see where that one moves it; list it after the blocks that move "
                            "its camera\n");
}
