// The rigs' aim over the zenith, through the real rigs module and host: a
// target passing exactly through the point straight above the camera turns
// it about the vertical, and every aiming rig comes out level on the other
// side, never upside down (the host's LookAt would carry the camera over the
// top and leave it so).
#include <cmath>
#include <functional>
#include <numbers>

#include "tests/support/HostFixture.h"
#include "HyEntityHost.h"

namespace {

class LevelAim : public RigsFixture {
 protected:
  void SetUp() override {
    RigsFixture::SetUp();
    cam = host.Scene().CreateCamera("Cam");  // at the origin, facing +Z, level
    group = host.Scene().CreateEntity("Group");
    ball = host.Scene().CreateEntity("Group/Ball");
    HyEntityHost::SetParent(*ball, group);
  }

  HyCamera* cam = nullptr;
  Hy3dEntity* group = nullptr;
  Hy3dEntity* ball = nullptr;
};

TEST_F(LevelAim, ATargetThroughTheZenithLeavesEveryRigLevel) {
  // The ball goes from (0, 10, 5) to (0, 10, -5) in steps of 0.5, straight
  // over the camera at the 11th, and stays; the rigs are rigid, so the
  // camera looks at it on every frame. Follow instead circles its owner
  // over the ball: 10 behind it along the ball's forward axis, which the
  // ball pitches up from +Z over the vertical to -Z in twentieths of a half
  // turn, so the owner looks straight up at the 11th.
  const float kPi = std::numbers::pi_v<float>;
  const struct Case {
    const char* block;
    std::function<void(HyBehavior&)> setUp;
    std::function<void(float)> place;  // step 0 to 20
    LuVector endForward;
  } cases[] = {
      {.block = "Smooth Look At",
       .setUp = [&](HyBehavior& b) { SetParam(b, "Target", "Group/Ball"), SetParam(b, "Damping (s)", "0"); },
       .place =
           [&](float step) {
             ball->SetPosition({0, 10, 5 - 0.5f * step});
           },
       .endForward = LuVector(0, 10, -5) * (1.0f / std::sqrt(125.0f))},
      {.block = "Compose",
       .setUp =
           [&](HyBehavior& b) {
             SetParam(b, "Target", "Group/Ball"), SetParam(b, "Damping (s)", "0");
             SetParam(b, "Dead Zone Width", "0"), SetParam(b, "Dead Zone Height", "0");
           },
       .place =
           [&](float step) {
             ball->SetPosition({0, 10, 5 - 0.5f * step});
           },
       .endForward = LuVector(0, 10, -5) * (1.0f / std::sqrt(125.0f))},
      {.block = "Frame Group",
       .setUp =
           [&](HyBehavior& b) {
             SetParam(b, "Group", "Group"), SetParam(b, "Adjust", "Zoom"), SetParam(b, "Damping (s)", "0");
           },
       .place =
           [&](float step) {
             ball->SetPosition({0, 10, 5 - 0.5f * step});
           },
       .endForward = LuVector(0, 10, -5) * (1.0f / std::sqrt(125.0f))},
      {.block = "Follow",
       .setUp =
           [&](HyBehavior& b) {
             SetParam(b, "Target", "Group/Ball"), SetParam(b, "Offset", "0,0,-10"), SetParam(b, "Damping (s)", "0");
           },
       .place =
           [&](float step) {
             const float pitch = kPi * step / 20;
             ball->SetPosition({0, 0, 0});
             ball->SetOrientation({0, std::sin(pitch), std::cos(pitch)}, {0, std::cos(pitch), -std::sin(pitch)});
           },
       .endForward = {0, 0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    cam->SetPosition({0, 0, 0});
    cam->SetOrientation({0, 0, 1}, {0, 1, 0});
    c.place(0);
    HyBehavior& rig = Make(c.block, cam);
    c.setUp(rig);
    Activate(rig, "On");
    for (int frame = 0; frame < 40; ++frame) {
      c.place(static_cast<float>(std::min(frame, 20)));
      ASSERT_EQ(Call(rig, 20.0f), HYBR_ACTIVATENEXTFRAME);
      LuVector forward, up, right;
      cam->GetAxes(&forward, &up, &right);
      ASSERT_NEAR(right.y, 0.0f, 1e-4f) << frame;  // level throughout
      if (frame > 11) {
        // Right side up past the top: a level up rises as much as forward is horizontal.
        ASSERT_NEAR(up.y, std::hypot(forward.x, forward.z), 1e-4f) << frame;
      }
      if (frame >= 20) {
        EXPECT_NEAR(forward.x, c.endForward.x, 1e-4f);
        EXPECT_NEAR(forward.y, c.endForward.y, 1e-4f);
        EXPECT_NEAR(forward.z, c.endForward.z, 1e-4f);
      }
    }
  }
}

}  // namespace
