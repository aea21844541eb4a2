// The scenes of docs/guide.md load and play as the guide says: each runs its
// frames with no warning and no host error, with both modules loaded as hyplay
// loads them, and the mouse example moves the camera by the numbers the guide
// derives.
#include <cmath>

#include "blocks/rigs/View.h"
#include "hy2/Hy2.h"
#include "player/Plugins.h"
#include "player/scene/Scene.h"
#include "tests/player_support.h"

namespace {

// The text of every ```json block of the guide, in order.
std::vector<std::string> GuideScenes() {
  const std::string guide = ReadFile(std::string(HY_SOURCE_DIR) + "/docs/guide.md");
  std::vector<std::string> scenes;
  const std::string open = "```json\n", close = "```";
  for (std::size_t at = guide.find(open); at != std::string::npos; at = guide.find(open, at)) {
    at += open.size();
    const std::size_t end = guide.find(close, at);
    scenes.push_back(guide.substr(at, end - at));
    at = end;
  }
  return scenes;
}

// A scene played in process as hyplay plays it, as if saved in examples/ (the
// guide's model path, models/signpost.gltf, is relative to that file).
class GuideScene {
 public:
  explicit GuideScene(const std::string& text) {
    std::string error;
    const std::string bin = std::string(HY_BINARY_DIR) + "/bin/";
    loaded = LoadPlugins({bin + "cameras.so", bin + "camera-rigs.so"}, host, plugins, error) &&
             LoadSceneText(std::string(HY_SOURCE_DIR) + "/examples/scene.json", text, host, scene, error);
    EXPECT_TRUE(loaded) << error << "\n" << text;
    if (!loaded) return;
    host.RenderContext().SetActiveCamera(scene.activeCamera);
    host.SendMessageToAll(HYMSG_SCENEACTIVATED);
    host.SendMessageToAll(HYMSG_RESET);
  }
  ~GuideScene() { plugins.clear(); }  // before the host goes

  void RunFrames(int count) {
    for (int i = 0; i < count && loaded; ++i) {
      for (const SceneEvent& e : scene.events)
        if (e.frame == host.FrameNumber()) ApplySceneEvent(e, scene, host);
      host.RunFrame(scene.frameTimeMs);
    }
  }
  const Hy3dEntity& Entity(const std::string& name) { return *static_cast<Hy3dEntity*>(host.Scene().Find(name)); }

  HyHostContext host;
  std::vector<LoadedPlugin> plugins;
  Scene scene;
  bool loaded = false;
};

TEST(PlayerGuide, EveryScenePlaysWithoutWarningsOrErrors) {
  const std::vector<std::string> scenes = GuideScenes();
  ASSERT_FALSE(scenes.empty()) << "no ```json block in docs/guide.md";
  for (const std::string& text : scenes) {
    GuideScene run(text);
    run.RunFrames(run.scene.frames);
    EXPECT_EQ(run.scene.warnings, std::vector<std::string>{}) << text;
    EXPECT_EQ(run.host.Log().Lines(), std::vector<std::string>{}) << text;
  }
}

// The Mouse Camera Orbit scene: the notch at frame 2 takes the camera from 20
// to 20 - 120 × 40 × 20 × 0.0001 = 10.4 units of the box; 10 counts at frame 3
// turn it by 10 × 100 degrees a second × 0.02 s = 20 degrees about the box.
TEST(PlayerGuide, MouseSceneMovesAsTheGuideSays) {
  std::string mouse;
  for (const std::string& text : GuideScenes())
    if (text.find("Mouse Camera Orbit") != std::string::npos) mouse = text;
  ASSERT_NE(mouse, "");
  GuideScene run(mouse);
  run.RunFrames(3);
  const LuVector before = run.Entity("Cam").GetWorldPosition();
  EXPECT_NEAR(std::sqrt(before.x * before.x + before.y * before.y + before.z * before.z), 10.4, 1e-4);
  run.RunFrames(1);
  const LuVector after = run.Entity("Cam").GetWorldPosition();
  const double cosine = (before.x * after.x + before.y * after.y + before.z * after.z) / (10.4 * 10.4);
  EXPECT_NEAR(std::acos(std::min(1.0, cosine)) * 180.0 / 3.14159265358979323846, 20.0, 1e-3);
}

// The guide scene that holds text, as the guide shows it.
std::string GuideSceneWith(const std::string& text) {
  for (const std::string& scene : GuideScenes())
    if (scene.find(text) != std::string::npos) return scene;
  ADD_FAILURE() << "no guide scene holds " << text;
  return "";
}

// Compose: Lamp at 0.322 of the picture to the right closes to the dead
// zone's edge, 0.05, with 0.5 s: 0.150 at frame 25, 0.064 at frame 75.
// Frame Group: 1 s after "On" the camera stands 15.30 from the centre, at z 5.70.
TEST(PlayerGuide, TheComposingRigsGiveTheGuidesNumbers) {
  GuideScene compose(GuideSceneWith("\"Compose\""));
  const auto lampX = [&compose] {
    ScreenPoint screen{9, 9};
    const HyCamera& cam = static_cast<const HyCamera&>(compose.Entity("Cam"));
    EXPECT_TRUE(Project(FrameOf(cam), SpreadOf(cam.GetFieldOfView(), 16.0f / 9.0f),
                        compose.Entity("Lamp").GetWorldPosition(), &screen));
    return screen.x;
  };
  compose.RunFrames(26);
  EXPECT_NEAR(lampX(), 0.150, 1e-3);
  compose.RunFrames(50);
  EXPECT_NEAR(lampX(), 0.064, 1e-3);

  GuideScene group(GuideSceneWith("\"Frame Group\""));
  group.RunFrames(51);
  EXPECT_NEAR(group.Entity("Cam").GetWorldPosition().z, 5.70, 1e-2);
}

}  // namespace
