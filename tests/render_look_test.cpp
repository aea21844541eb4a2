// What the renderer's pictures look like: anti-aliased edges, faces lit by
// the key light, the ground's axes and its three settings, the sky, and the
// same picture for the same scene every time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "hy2/Hy2.h"
#include "HyEntityHost.h"
#include "player/scene/Scene.h"
#include "tests/support/RenderRig.h"
#include "HyHostContext.h"

namespace {

constexpr int kWidth = 320, kHeight = 180;

class RenderLook : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string error = rig.Start(kWidth, kHeight);
    ASSERT_TRUE(error.empty()) << error;
    host.RenderContext().SetDevice(rig.device.get());
    host.RenderContext().SetViewRect({0.0f, 0.0f, kWidth, kHeight});
    camera = host.Scene().CreateCamera("Cam");
    host.RenderContext().SetActiveCamera(camera);
  }

  Hy3dEntity* Box(const char* name, LuVector position, LuColor color, float size = 1.0f) {
    Hy3dEntity* box = host.Scene().CreateEntity(name);
    box->SetPosition(position);
    HyEntityHost::SetColor(*box, color);
    HyEntityHost::SetSize(*box, size);
    return box;
  }

  RgbaImage Render() {
    host.RenderContext().Render(host.Scene());
    return rig.device->ReadPixels();
  }

  HyHostContext host;
  RenderRig rig;
  HyCamera* camera = nullptr;
};

int Brightness(const Rgb& p) { return p.r + p.g + p.b; }
bool IsRed(const Rgb& p) { return p.r > p.g + 60 && p.r > p.b + 60; }
bool IsBlue(const Rgb& p) { return p.b > p.r + 60 && p.b > p.g + 60; }

TEST_F(RenderLook, SlantedEdgesRampFromTheSurfaceToWhatIsBehind) {
  // A red box turned about the view axis, against the sky: along its slanted
  // edges, pixels partly covered take colours between the two.
  rig.device->SetGround(Ground::None);
  Hy3dEntity* box = Box("Box", {0, 1, 0}, {1.0f, 0.0f, 0.0f, 1.0f}, 2.0f);
  box->SetOrientation({0, 0, 1}, {-0.5f, 0.8660254f, 0});  // turned 30 degrees about Z
  camera->SetPosition({0, 1, -6});
  camera->LookAt({0, 1, 0});
  const RgbaImage image = Render();
  // In each row the box spans, the pixel before the first one on the box's
  // face (green is low on the red box, high in the sky): a blend of the sky
  // a few pixels away and of the face, neither alone.
  int rows = 0, ramps = 0;
  for (int y = 0; y < kHeight; ++y) {
    int first = -1;
    for (int x = 0; x < kWidth && first < 0; ++x)
      if (PixelAt(image, x, y).g < 60) first = x;
    if (first < 4) continue;
    ++rows;
    const int face = PixelAt(image, first, y).g, before = PixelAt(image, first - 1, y).g;
    const int sky = PixelAt(image, first - 4, y).g;
    if (before - face > 20 && sky - before > 20) ++ramps;
  }
  ASSERT_GT(rows, 40);
  EXPECT_GT(ramps, rows / 2) << ramps << " of " << rows << " rows";
}

TEST_F(RenderLook, TheFaceTowardsTheKeyLightIsBrighterThanTheOppositeOne) {
  // The key light comes from above and from the -Z side.
  rig.device->SetGround(Ground::None);
  Box("Box", {0, 1, 0}, {0.8f, 0.8f, 0.8f, 1.0f}, 2.0f);
  const struct {
    const char* name;
    LuVector lit, opposite;  // where a camera stands to see each face head on
  } cases[] = {
      {"-Z face against +Z face", {0, 1, -6}, {0, 1, 6}},
      {"top against bottom", {0, 7, 0.01f}, {0, -5, 0.01f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    camera->SetPosition(c.lit);
    camera->LookAt({0, 1, 0});
    const Rgb lit = PixelAt(Render(), kWidth / 2, kHeight / 2);
    camera->SetPosition(c.opposite);
    camera->LookAt({0, 1, 0});
    const Rgb opposite = PixelAt(Render(), kWidth / 2, kHeight / 2);
    EXPECT_GT(Brightness(lit), Brightness(opposite) + 90) << Brightness(lit) << " vs " << Brightness(opposite);
  }
}

TEST_F(RenderLook, TheGroundDrawsTheXAxisRedAndTheZAxisBlue) {
  // Looking down at the origin along +Z: the X axis crosses the picture, the
  // Z axis runs up it, on a grid and on a solid floor.
  camera->SetPosition({0, 6, -6});
  camera->LookAt({0, 0, 0});
  for (const Ground ground : {Ground::Grid, Ground::Solid}) {
    SCOPED_TRACE(ground == Ground::Grid ? "grid" : "solid");
    rig.device->SetGround(ground);
    const RgbaImage image = Render();
    const PixelBox red = FindPixels(image, IsRed);
    EXPECT_LE(red.left, 2);
    EXPECT_GE(red.right, kWidth - 2);
    EXPECT_NEAR(red.CentreY(), kHeight / 2.0, 3.0);
    EXPECT_LT(red.bottom - red.top, 12);  // a line, not an area
    const PixelBox blue = FindPixels(image, IsBlue);
    EXPECT_NEAR(blue.CentreX(), kWidth / 2.0, 3.0);
    EXPECT_LT(blue.right - blue.left, 12);
    EXPECT_GT(blue.bottom - blue.top, kHeight / 3);
  }
  rig.device->SetGround(Ground::None);
  EXPECT_EQ(FindPixels(Render(), IsRed).count, 0);
}

TEST_F(RenderLook, TheGridReachesFarOut) {
  // 150 units out along the Z axis, far beyond any fixed edge a grid might
  // have, the axis still crosses the middle of the picture.
  rig.device->SetGround(Ground::Grid);
  camera->SetPosition({0, 20, 0});
  camera->LookAt({0, 0, 150});
  const PixelBox blue = FindPixels(Render(), IsBlue);
  EXPECT_LT(blue.top, kHeight / 2 - 5);
  EXPECT_GT(blue.bottom, kHeight / 2 + 5);
  EXPECT_NEAR(blue.CentreX(), kWidth / 2.0, 3.0);
}

TEST_F(RenderLook, TheGroundSettingDecidesWhatIsSeenBelowTheGround) {
  // A green box wholly under the plane y = 0: a solid floor hides it, a grid
  // or no ground lets it be seen; only a solid floor is lit (brighter than
  // the sky's tone below the horizon), and only "none" has no lines.
  Box("Buried", {2, -1.5f, 2}, {0.1f, 1.0f, 0.1f, 1.0f});
  camera->SetPosition({0, 6, -6});
  camera->LookAt({0, 0, 0});
  const struct {
    Ground ground;
    const char* name;
    bool buriedSeen, litFloor, lines;
  } cases[] = {
      {Ground::Grid, "grid", true, false, true},
      {Ground::Solid, "solid", false, true, true},
      {Ground::None, "none", true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rig.device->SetGround(c.ground);
    const RgbaImage image = Render();
    EXPECT_EQ(FindPixels(image, IsGreen).count > 0, c.buriedSeen);
    // A patch of ground left of the centre, away from the axes and the box.
    const Rgb ground = PixelAt(image, kWidth / 4 + 3, kHeight * 3 / 4 + 3);
    EXPECT_EQ(Brightness(ground) > 3 * 110, c.litFloor) << Brightness(ground);
    // Grid lines: pixels along a row of ground that differ from their neighbours.
    int changes = 0;
    const int y = kHeight * 3 / 4;
    for (int x = 1; x < kWidth / 2 - 10; ++x)
      if (std::abs(Brightness(PixelAt(image, x, y)) - Brightness(PixelAt(image, x - 1, y))) > 6) ++changes;
    EXPECT_EQ(changes > 2, c.lines) << changes;
  }
}

TEST_F(RenderLook, TheSkyShadesFromTheHorizonToABlueZenith) {
  rig.device->SetGround(Ground::None);
  camera->SetPosition({0, 1, 0});
  camera->SetFieldOfView(1.6f);
  camera->LookAt({0, 3, 10});  // tilted up: the horizon below the centre
  const RgbaImage image = Render();
  const Rgb top = PixelAt(image, kWidth / 2, 0);
  const Rgb low = PixelAt(image, kWidth / 2, kHeight - 1);
  EXPECT_GT(top.b - top.r, 50);                  // the zenith is blue
  EXPECT_GT(top.b - top.r, low.b - low.r + 30);  // paler towards the horizon
  // Not the plain colour of a frame without a camera.
  EXPECT_NE(top.r, static_cast<int>(std::lround(GlDevice::kClearColor[0] * 255)));
}

TEST_F(RenderLook, ASolidFloorAndTheSkyCoverTheWholeViewFromEveryPlace) {
  // A frame over the whole view clears only depth, so a pixel neither the
  // floor nor the sky covered would keep the last frame's colour: a green
  // box filling the view is drawn first, then moved away, for each view.
  rig.device->SetGround(Ground::Solid);
  Hy3dEntity* screen = Box("Screen", {0, 0, 0}, {0.1f, 1.0f, 0.1f, 1.0f}, 0.5f);
  const struct {
    const char* name;
    LuVector eye, direction, up;
    float farClip;
  } views[] = {
      {"level", {0, 1.7f, 0}, {0, 0, 1}, {0, 1, 0}, 200.0f},
      {"down at the floor", {0, 2, 0}, {0, -1, 1}, {0, 1, 0}, 200.0f},
      {"straight down", {0, 3, 0}, {0, -1, 0.01f}, {0, 0, 1}, 200.0f},
      {"rolled", {0, 2, 0}, {0, -0.2f, 1}, {0.6f, 1, 0}, 200.0f},
      {"on its side", {0, 2, 0}, {1, -0.1f, 0}, {0, 0, 1}, 200.0f},
      {"high above", {0, 400, 0}, {0, -0.3f, 1}, {0, 1, 0}, 100000.0f},
      {"a hair above the floor", {0, 0.02f, 0}, {0, -0.5f, 1}, {0, 1, 0}, 200.0f},
      {"a near far plane", {0, 5, 0}, {0, -0.4f, 1}, {0, 1, 0}, 12.0f},
  };
  for (const auto& v : views) {
    SCOPED_TRACE(v.name);
    camera->SetFarClip(v.farClip);
    camera->SetPosition(v.eye);
    camera->SetOrientation(v.direction, v.up);
    LuVector forward;
    camera->GetAxes(&forward, nullptr, nullptr);
    screen->SetPosition(v.eye + forward * 0.6f);
    ASSERT_GT(FindPixels(Render(), IsGreen).count, kWidth * kHeight * 9 / 10);
    screen->SetPosition({0, -50, 0});  // under the floor
    EXPECT_EQ(FindPixels(Render(), IsGreen).count, 0);
  }
}

TEST_F(RenderLook, TheSameSceneGivesTheSamePixels) {
  Box("Box", {0, 1, 0}, {0.85f, 0.55f, 0.25f, 1.0f}, 2.0f);
  Box("Crate", {3, 0.5f, 2}, {0.3f, 0.6f, 0.9f, 1.0f});
  camera->SetPosition({4, 3, -6});
  camera->LookAt({0, 1, 0});
  const RgbaImage first = Render();
  // Another device, from nothing, draws the same bytes.
  rig.device = std::make_unique<GlDevice>(kWidth, kHeight);
  host.RenderContext().SetDevice(rig.device.get());
  EXPECT_TRUE(Render().pixels == first.pixels);
}

TEST_F(RenderLook, ADeviceGLCannotDrawForSaysSoBeforeItsFirstFrame) {
  // Framebuffers beyond what GL allows are refused at once, not drawn black.
  GlDevice huge(1 << 20, 16);
  const std::string error = huge.Open();
  EXPECT_NE(error.find("cannot make the framebuffers of 1048576x16 pixels"), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  EXPECT_EQ(rig.device->Open(), "");  // the rig's own, of a size GL takes
}

TEST(RenderLookScene, TheSceneFileNamesTheGround) {
  const struct {
    const char* text;
    Ground ground;
  } cases[] = {
      {R"({"objects": []})", Ground::Solid},
      {R"({"ground": "grid", "objects": []})", Ground::Grid},
      {R"({"ground": "none", "objects": []})", Ground::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    HyHostContext host;
    Scene scene;
    std::string error;
    ASSERT_TRUE(LoadSceneText("scene.json", c.text, host, scene, error)) << error;
    EXPECT_EQ(scene.ground, c.ground);
  }
}

}  // namespace
