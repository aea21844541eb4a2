// What is drawn over the pictures: the director's view (every camera's
// frustum, the live one in its own colour, the live picture inset), the
// composition guides (thirds, a Compose block's zones), and the camera marks
// they are drawn from.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "hy2/Hy2.h"
#include "HyEntityHost.h"
#include "player/render/CameraMarks.h"
#include "player/render/Caption.h"
#include "player/render/DirectorView.h"
#include "player/render/FrustumDraw.h"
#include "player/render/PictureOverlay.h"
#include "tests/support/HostFixture.h"
#include "tests/support/RenderRig.h"

namespace {

constexpr int kWidth = 320, kHeight = 180;

bool IsAmber(const Rgb& p) { return p.r > 190 && p.g > 120 && p.g < 230 && p.b < 110; }
// The other cameras' pale blue-grey, over the dark ground under the horizon.
bool IsPale(const Rgb& p) { return p.r > 120 && p.g > 130 && p.b > 140 && p.b + 20 >= p.r; }

// Whether a pixel within two of (x, y) matches.
bool Near(const RgbaImage& image, float x, float y, bool (*match)(const Rgb&)) {
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) {
      const int px = static_cast<int>(std::lround(x)) + dx, py = static_cast<int>(std::lround(y)) + dy;
      if (px >= 0 && py >= 0 && px < image.width && py < image.height && match(PixelAt(image, px, py))) return true;
    }
  return false;
}

// A host with both modules, a green box with two cameras on it, and the
// player's device with the overlay drawing over its frames.
class RenderOverlay : public RigsFixture {
 protected:
  void SetUp() override {
    RigsFixture::SetUp();
    const std::string error = rig.Start(kWidth, kHeight);
    ASSERT_TRUE(error.empty()) << error;
    rig.device->SetGround(Ground::None);
    host.RenderContext().SetDevice(rig.device.get());
    host.RenderContext().SetViewRect(live);
    box = host.Scene().CreateEntity("Box");
    box->SetPosition({0, 1, 0});
    HyEntityHost::SetColor(*box, {0.1f, 0.9f, 0.1f, 1.0f});
    HyEntityHost::SetSize(*box, 2.0f);
    camera = host.Scene().CreateCamera("Live");
    camera->SetPosition({0, 1, -8});
    camera->LookAt({0, 1, 0});
    other = host.Scene().CreateCamera("Other");
    other->SetPosition({8, 1, 0});
    other->LookAt({0, 1, 0});
    host.RenderContext().SetActiveCamera(camera);
    ASSERT_EQ(overlay.Open({}), "");
    rig.device->SetOverlay(&overlay);
  }
  void TearDown() override {
    if (rig.device) rig.device->SetOverlay(nullptr);
  }

  RgbaImage Render(const OverlayChoice& choice) {
    overlay.Choice() = choice;
    host.RenderContext().Render(host.Scene());
    return rig.device->ReadPixels();
  }

  // Where each edge of a camera's far rectangle lands in the director's view: a quarter, half and three quarters along.
  std::vector<std::array<float, 2>> FarEdges(const HyCamera& of) {
    const CameraMarks marks = CollectCameraMarks(host);
    const GlMatrix view = DirectorView().ViewFor(marks, live, kWidth, kHeight).viewProjection;
    FrustumShape shape;
    EXPECT_TRUE(FrustumOf(LensOf(of), static_cast<float>(kWidth) / kHeight, FrustumDepth(marks, of), shape));
    std::vector<std::array<float, 2>> places;
    for (int i = 0; i < 4; ++i) {
      for (const float along : {0.25f, 0.5f, 0.75f}) {
        const LuVector& a = shape.farCorners[i];
        const LuVector point = a + (shape.farCorners[(i + 1) % 4] - a) * along;
        const std::array<float, 4> clip = Transform(view, point);
        places.push_back({(clip[0] / clip[3] * 0.5f + 0.5f) * kWidth, (clip[1] / clip[3] * 0.5f + 0.5f) * kHeight});
      }
    }
    return places;
  }

  const HyViewRect live{0.0f, 0.0f, kWidth, kHeight};
  RenderRig rig;
  PictureOverlay overlay{host};
  Hy3dEntity* box = nullptr;
  HyCamera* camera = nullptr;
  HyCamera* other = nullptr;
};

// How many of the places have a pixel near them that matches (a name's label may cover a few).
int Matching(const RgbaImage& image, const std::vector<std::array<float, 2>>& places, bool (*match)(const Rgb&)) {
  int n = 0;
  for (const auto& [x, y] : places) n += Near(image, x, y, match);
  return n;
}

TEST_F(RenderOverlay, TheDirectorsViewDrawsEveryFrustumTheLiveOneInItsOwnColour) {
  const RgbaImage image = Render({.director = true});
  const auto lives = FarEdges(*camera), others = FarEdges(*other);
  EXPECT_GE(Matching(image, lives, IsAmber), 8);
  EXPECT_GE(Matching(image, others, IsPale), 8);
  EXPECT_EQ(Matching(image, others, IsAmber), 0);
  // The live camera is another: the colours change places.
  host.RenderContext().SetActiveCamera(other);
  const RgbaImage swapped = Render({.director = true});
  EXPECT_GE(Matching(swapped, others, IsAmber), 8);
  EXPECT_EQ(Matching(swapped, lives, IsAmber), 0);
  // The live view alone has none of it.
  EXPECT_EQ(Matching(Render({}), lives, IsAmber), 0);
}

TEST_F(RenderOverlay, TheLivePictureIsInsetInTheTopRightCornerFramedInAmber) {
  const RgbaImage image = Render({.director = true});
  const InsetPlace inset = DirectorView::InsetOf(live, kWidth, kHeight);
  EXPECT_GT(inset.left, kWidth / 2);
  EXPECT_LT(inset.bottom, kHeight / 2);
  // The live camera looks at the green box: the inset's middle shows it.
  EXPECT_TRUE(IsGreen(PixelAt(image, static_cast<int>((inset.left + inset.right) / 2),
                              static_cast<int>((inset.top + inset.bottom) / 2))));
  const int ringX = static_cast<int>(inset.left - inset.border / 2), ringY = static_cast<int>(inset.top + 10);
  EXPECT_TRUE(IsAmber(PixelAt(image, ringX, ringY)));
  EXPECT_FALSE(IsAmber(PixelAt(Render({}), ringX, ringY)));
}

TEST_F(RenderOverlay, ThirdsLinesLieAtAThirdAndTwoThirdsOfThePicture) {
  const RgbaImage plain = Render({}), guided = Render({.guides = true});
  const auto changed = [&](int x, int y) {
    const std::uint8_t *a = plain.At(x, y), *b = guided.At(x, y);
    return a[0] != b[0] || a[1] != b[1] || a[2] != b[2];
  };
  const auto columnShare = [&](int x) {
    int n = 0;
    for (int y = 0; y < kHeight; ++y) n += changed(x, y);
    return static_cast<double>(n) / kHeight;
  };
  const auto rowShare = [&](int y) {
    int n = 0;
    for (int x = 0; x < kWidth; ++x) n += changed(x, y);
    return static_cast<double>(n) / kWidth;
  };
  for (const int x : {kWidth / 3, 2 * kWidth / 3}) EXPECT_GT(columnShare(x), 0.95) << x;
  for (const int y : {kHeight / 3, 2 * kHeight / 3}) EXPECT_GT(rowShare(y), 0.95) << y;
  // Elsewhere only where a line crosses.
  for (const int x : {kWidth / 6, kWidth / 2, 5 * kWidth / 6}) EXPECT_LT(columnShare(x), 0.05) << x;
  for (const int y : {kHeight / 6, kHeight / 2, 5 * kHeight / 6}) EXPECT_LT(rowShare(y), 0.05) << y;
}

TEST_F(RenderOverlay, AComposeBlocksZonesShowOnItsCamerasPicture) {
  // The place right of the centre, a soft zone 40 % wide about it: the picture's left half lies beyond it.
  HyBehavior& compose = Make("Compose", camera);
  SetParam(compose, "Target", "Box");
  SetParam(compose, "Screen X", "0.2");
  SetParam(compose, "Soft Zone Width", "40");
  SetParam(compose, "Soft Zone Height", "60");
  const RgbaImage plain = Render({}), guided = Render({.guides = true});
  const auto redder = [&](int x, int y) {
    const Rgb a = PixelAt(plain, x, y), b = PixelAt(guided, x, y);
    return b.r - b.g > a.r - a.g + 8;
  };
  EXPECT_TRUE(redder(kWidth / 8, kHeight / 2)) << "beyond the soft zone";
  EXPECT_FALSE(redder(static_cast<int>(0.6 * kWidth), kHeight / 2)) << "inside it";
  // The target, the box in the middle of the picture, is ringed: the ring's left side
  // (8 pixels from its centre, 2 wide) is yellow over the green box.
  const auto yellow = [](const Rgb& p) { return p.r > 200 && p.g > 170 && p.b < 120; };
  EXPECT_TRUE(yellow(PixelAt(guided, kWidth / 2 - 7, kHeight / 2)));
  EXPECT_FALSE(yellow(PixelAt(plain, kWidth / 2 - 7, kHeight / 2)));
  EXPECT_FALSE(yellow(PixelAt(guided, kWidth / 2 - 3, kHeight / 2))) << "inside the ring";
  // Another camera's picture shows thirds alone.
  host.RenderContext().SetActiveCamera(other);
  const RgbaImage otherPlain = Render({}), otherGuided = Render({.guides = true});
  const Rgb a = PixelAt(otherPlain, kWidth / 8, kHeight / 2), b = PixelAt(otherGuided, kWidth / 8, kHeight / 2);
  EXPECT_EQ(a.r - a.g, b.r - b.g);
}

// The marks come from the scene and the behaviours' entity parameters, whatever the block.
using PlayerCameraMarks = RigsFixture;

TEST_F(PlayerCameraMarks, LinesToTargetsAndRailsThroughAPathsChildren) {
  HyCamera* cam = host.Scene().CreateCamera("Cam");
  cam->SetPosition({0, 2, -6});
  Hy3dEntity* ball = host.Scene().CreateEntity("Ball");
  ball->SetPosition({1, 0, 4});
  Hy3dEntity* rail = host.Scene().CreateEntity("Rail");
  for (int i = 0; i < 3; ++i) {
    Hy3dEntity* point = host.Scene().CreateEntity("Rail/" + std::to_string(i));
    point->SetPosition({static_cast<float>(i), 1, 0});
    HyEntityHost::SetParent(*point, rail);
  }
  Hy3dEntity* walker = host.Scene().CreateEntity("Walker");
  HyBehavior& follow = Make("Follow", cam);
  SetParam(follow, "Target", "Ball");
  HyBehavior& path = Make("Camera Path", cam);
  SetParam(path, "Path", "Rail");
  HyBehavior& walk = Make("Follow", walker);  // on an entity that is no camera: no line
  SetParam(walk, "Target", "Ball");
  Make("Compose", cam);  // no target set: nothing to draw a line to
  host.RenderContext().SetActiveCamera(cam);

  const CameraMarks marks = CollectCameraMarks(host);
  ASSERT_EQ(marks.cameras.size(), 1u);
  EXPECT_TRUE(marks.cameras[0].live);
  ASSERT_EQ(marks.targets.size(), 1u);
  EXPECT_EQ(marks.targets[0].from, (LuVector{0, 2, -6}));
  EXPECT_EQ(marks.targets[0].to, (LuVector{1, 0, 4}));
  EXPECT_FALSE(marks.targets[0].running);
  ASSERT_EQ(marks.rails.size(), 1u);
  ASSERT_EQ(marks.rails[0].points.size(), 3u);
  EXPECT_EQ(marks.rails[0].points[2], (LuVector{2, 1, 0}));
  EXPECT_FALSE(marks.Empty());
  EXPECT_EQ(marks.lo.z, -6.0f);

  Activate(follow, "On");
  EXPECT_TRUE(CollectCameraMarks(host).targets[0].running);
  // A target camera's own target is a line too.
  HyTargetCamera* aimed = host.Scene().CreateTargetCamera("Aimed");
  aimed->SetCameraTarget(ball);
  EXPECT_EQ(CollectCameraMarks(host).targets.size(), 2u);
}

TEST_F(PlayerCameraMarks, ComposeZonesComeFromTheComposingBlockOnTheCamera) {
  HyCamera* cam = host.Scene().CreateCamera("Cam");
  EXPECT_FALSE(ComposeZonesOf(host, cam).has_value());
  EXPECT_FALSE(ComposeZonesOf(host, nullptr).has_value());
  HyBehavior& compose = Make("Compose", cam);
  SetParam(compose, "Screen X", "0.25");
  SetParam(compose, "Screen Y", "-0.1");
  SetParam(compose, "Dead Zone Width", "20");
  SetParam(compose, "Soft Zone Height", "5");  // inside the dead zone's 10 %: as wide as it
  const std::optional<ComposeZones> zones = ComposeZonesOf(host, cam);
  ASSERT_TRUE(zones.has_value());
  EXPECT_FLOAT_EQ(zones->x, 0.25f);
  EXPECT_FLOAT_EQ(zones->y, -0.1f);
  EXPECT_FLOAT_EQ(zones->deadX, 0.1f);
  EXPECT_FLOAT_EQ(zones->deadY, 0.05f);
  EXPECT_FLOAT_EQ(zones->softX, 0.4f);
  EXPECT_FLOAT_EQ(zones->softY, 0.05f);
  EXPECT_FALSE(ComposeZonesOf(host, host.Scene().CreateCamera("Another")).has_value());
}

CaptionFacts Facts(const char* camera, bool blending, bool orthographic, float fov, float zoom, int frame,
                   double seconds) {
  CaptionFacts facts;
  facts.camera = camera;
  facts.blending = blending;
  facts.orthographic = orthographic;
  facts.fov = fov;
  facts.orthographicZoom = zoom;
  facts.frame = frame;
  facts.seconds = seconds;
  return facts;
}

TEST(PlayerCaption, SaysTheCameraFrameTimeFieldOfViewAndFocalLength) {
  constexpr float kDegree = 3.14159265f / 180.0f;
  EXPECT_EQ(CaptionText(Facts("Chase", false, false, 50.0f * kDegree, 0.0f, 120, 2.4)),
            "Chase \u00B7 frame 120 \u00B7 2.40 s \u00B7 fov 50.0\u00B0 \u00B7 38.6 mm");
  EXPECT_EQ(CaptionText(Facts("Wide", true, false, 90.0f * kDegree, 0.0f, 7, 0.14)),
            "Wide (blend) \u00B7 frame 7 \u00B7 0.14 s \u00B7 fov 90.0\u00B0 \u00B7 18.0 mm");
  CaptionFacts blend = Facts("Chase", true, false, 50.0f * kDegree, 0.0f, 210, 4.2);
  blend.blendingTo = "Framer";
  EXPECT_EQ(CaptionText(blend),
            "Chase \u2192 Framer \u00B7 frame 210 \u00B7 4.20 s \u00B7 fov 50.0\u00B0 \u00B7 38.6 mm");
  EXPECT_EQ(CaptionText(Facts("Map", false, true, 1.0f, 0.05f, 0, 0.0)),
            "Map \u00B7 frame 0 \u00B7 0.00 s \u00B7 orthographic, 20 units across");
  EXPECT_EQ(CaptionText(Facts("", false, false, 0.0f, 0.0f, 3, 0.06)), "no camera \u00B7 frame 3 \u00B7 0.06 s");
  // A 50 mm lens on 36 mm film sees 2 atan(18 / 50) across.
  EXPECT_NEAR(FocalLength35(2.0 * std::atan(18.0 / 50.0)), 50.0, 1e-9);
}

}  // namespace
