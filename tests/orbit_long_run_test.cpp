// Long runs through the host's frame loop: held input for thousands of frames
// must not let the orbit radius drift, and the angle offsets stay wrapped.
#include <algorithm>
#include <functional>
#include <string>

#include "tests/orbit_fixture.h"
#include "HyBehaviorHost.h"

namespace {

class OrbitLongRun : public OrbitFixture {};

TEST_F(OrbitLongRun, DeviceOrbitsKeepTheirRadiusOverTenThousandFrames) {
  struct Case {
    const char* block;
    std::function<void(HyHostInput&)> hold;  // input held for every frame
  };
  const Case cases[] = {
      // Right and down: both angles turn, over the poles and round again.
      {"Keyboard Camera Orbit",
       [](HyHostInput& in) {
         in.SetKeyDown(205, true);
         in.SetKeyDown(208, true);
       }},
      {"Mouse Camera Orbit", [](HyHostInput& in) { in.AddMouseMotion(3, -2, 0); }},
      {"Joystick Camera Orbit",
       [](HyHostInput& in) {
         in.SetJoystickAxes(0, {1, 0.7f, 0});
       }},
  };
  const LuVector target{1, -2, 3};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    HyCamera* camera = CameraAt({7, 1, -5});
    const float r0 = Distance({7, 1, -5}, target);  // sqrt(36 + 9 + 64) = 10.440307
    HyBehavior& orbit = MakeOrbit(c.block, camera);
    SetParam(orbit, "Target Position", "1,-2,3");
    SetSetting(orbit, "Limits", "FALSE");
    Activate(orbit, "On");
    host.RunFrame(20.0f);

    float worst = 0.0f;
    float widestOffset = 0.0f;
    for (int frame = 0; frame < 10000; ++frame) {
      c.hold(host.Input());
      host.RunFrame(20.0f);
      ASSERT_EQ(host.LastResult(orbit), HYBR_ACTIVATENEXTFRAME) << frame;
      worst = std::max(worst, std::fabs(Distance(PositionOf(*camera), target) - r0));
      const LuVector offsets = Offsets(orbit);
      widestOffset = std::max({widestOffset, std::fabs(offsets.x), std::fabs(offsets.y)});
    }
    EXPECT_LT(worst, 1e-3f);
    EXPECT_LT(widestOffset, 6.2831855f);  // wrapped every frame
    EXPECT_TRUE(Faces(*camera, target));
  }
}

// Each move leaves the camera about 2 e^2 / D farther, e = D1 - D0 = s^2 / 2D:
// about s^4 / 4 D^3 a frame, 3e-7 at s = 0.2 and 3e-5 at s = 0.6 for D = 10.
TEST_F(OrbitLongRun, CameraOrbitKeepsItsDistanceOverAThousandFrames) {
  struct Case {
    const char* name;
    std::initializer_list<int> keys;
  };
  const Case cases[] = {
      {"right", {205}},
      {"up", {200}},
      {"left, three times as fast", {203, 54}},
      {"left and up", {203, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Hy3dEntity* centre = host.Scene().CreateEntity(std::string("Centre ") + c.name);
    centre->SetPosition({0, 1, 0});
    HyCamera* camera = CameraAt({0, 1, -10});
    HyBehavior& orbit = Make("Camera Orbit", camera);
    SetParam(orbit, "Target", centre->GetName());
    // "Out" back to "In" one frame later: one move per frame.
    std::string error;
    ASSERT_TRUE(host.Link(&orbit, HyBehaviorHost::FindOutput(orbit, "Out"), &orbit,
                          HyBehaviorHost::FindInput(orbit, "In"), 1, &error))
        << error;
    for (int key : c.keys) host.Input().SetKeyDown(key, true);
    Activate(orbit, "In");

    float worst = 0.0f;
    for (int frame = 0; frame < 1000; ++frame) {
      host.RunFrame(20.0f);
      ASSERT_EQ(host.LastResult(orbit), HYBR_OK) << frame;
      worst = std::max(worst, std::fabs(Distance(PositionOf(*camera), {0, 1, 0}) - 10.0f));
    }
    host.Input().ReleaseAllKeys();
    EXPECT_LT(worst, 0.1f);  // 1 % of 10
    EXPECT_TRUE(Faces(*camera, {0, 1, 0}));
  }
}

}  // namespace
