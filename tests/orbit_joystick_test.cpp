// Joystick Camera Orbit: the dead zone, both axes at full value once steering,
// "Inverse Up / Down", the zoom buttons and the joystick and buttons chosen by
// its settings.
#include <initializer_list>
#include <string>

#include "tests/orbit_fixture.h"

namespace {

constexpr char kJoystick[] = "Joystick Camera Orbit";

class JoystickOrbit : public OrbitFixture {
 protected:
  HyBehavior& Started() {
    camera = CameraAt({10, 0, 0});
    HyBehavior& orbit = MakeOrbit(kJoystick, camera);
    EXPECT_EQ(Start(orbit), HYBR_ACTIVATENEXTFRAME);
    return orbit;
  }
  // One frame with joystick 0 at these axes and these buttons held.
  int Frame(HyBehavior& orbit, const LuVector& axes, std::initializer_list<int> buttons = {}, int joystick = 0) {
    Input().SetJoystickAxes(joystick, axes);
    for (int b : buttons) Input().SetJoystickButton(joystick, b, true);
    const int result = Call(orbit);
    Input().SetJoystickAxes(joystick, {});
    for (int b : buttons) Input().SetJoystickButton(joystick, b, false);
    return result;
  }

  HyCamera* camera = nullptr;
};

TEST_F(JoystickOrbit, DeadZoneAndDeflection) {
  const float s = kMoveStep;
  const float rest = 0.2f - kReturnStep;  // 0.2 - 0.06981317: one step of return
  struct Case {
    const char* name;
    LuVector stick;
    const char* threshold;
    const char* inverse;
    LuVector expected;  // from offsets (0.2, 0.2)
  };
  const Case cases[] = {
      // A deflection equal to the threshold is rest: both angles return.
      {"on the threshold", {0.1f, 0.1f, 0}, "0.1", "FALSE", {rest, rest, 0}},
      {"centred", {0, 0, 0}, "0.1", "FALSE", {rest, rest, 0}},
      // One axis out of the dead zone: both apply in full, 0.5 s and 0.05 s.
      {"x steers", {0.5f, 0.05f, 0}, "0.1", "FALSE", {0.2f + 0.5f * s, 0.2f + 0.05f * s, 0}},
      {"full deflection", {1, 1, 0}, "0.1", "FALSE", {0.2f + s, 0.2f + s, 0}},
      {"full back", {-1, -1, 0}, "0.1", "FALSE", {0.2f - s, 0.2f - s, 0}},
      // Inverted: only the vertical change turns sign.
      {"inverse", {0.5f, 0.05f, 0}, "0.1", "TRUE", {0.2f + 0.5f * s, 0.2f - 0.05f * s, 0}},
      {"threshold 0, slight", {0.05f, 0, 0}, "0", "FALSE", {0.2f + 0.05f * s, 0.2f, 0}},
      {"threshold 0, centred", {0, 0, 0}, "0", "FALSE", {rest, rest, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HyBehavior& orbit = Started();
    SetSetting(orbit, "Threshold", c.threshold);
    SetSetting(orbit, "Inverse Up / Down", c.inverse);
    SetOffsets(orbit, {0.2f, 0.2f, 0});
    ASSERT_EQ(Frame(orbit, c.stick), HYBR_ACTIVATENEXTFRAME);
    const LuVector offsets = Offsets(orbit);
    EXPECT_FLOAT_EQ(c.expected.x, offsets.x);
    EXPECT_FLOAT_EQ(c.expected.y, offsets.y);
    EXPECT_EQ(c.expected.z, offsets.z);
  }
}

TEST_F(JoystickOrbit, AFullDeflectionHeldStopsOnTheLimits) {
  HyBehavior& orbit = Started();
  for (int i = 0; i < 100; ++i) Frame(orbit, {1, -1, 0});  // 100 x 0.0349 = 3.49 passes pi
  ExpectNear({3.1415927f, -3.1415927f, 0}, Offsets(orbit), 0.0f);
}

TEST_F(JoystickOrbit, ZoomButtons) {
  struct Case {
    const char* name;
    std::initializer_list<int> buttons;
    const char* limits;
    const char* zoomMin;
    float expected;
  };
  const Case cases[] = {
      {"zoom in", {1}, "TRUE", "-40", -kZoomStep},
      {"zoom out", {2}, "TRUE", "-40", kZoomStep},
      {"both, no limits", {1, 2}, "FALSE", "-40", 0.0f},
      // In first, down to -10: -0.8; then out, up to -"Zoom Min" = 0: back to 0. The other order: -0.8.
      {"both, limits", {1, 2}, "TRUE", "0", 0.0f},
      {"another button", {3}, "TRUE", "-40", 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HyBehavior& orbit = Started();
    SetSetting(orbit, "Limits", c.limits);
    SetParam(orbit, "Zoom Min", c.zoomMin);
    ASSERT_EQ(Frame(orbit, {}, c.buttons), HYBR_ACTIVATENEXTFRAME);
    EXPECT_EQ(c.expected, Offsets(orbit).z);
  }
}

TEST_F(JoystickOrbit, SettingsChooseTheJoystickAndTheButtons) {
  HyBehavior& orbit = Started();
  SetSetting(orbit, "Joystick Number", "2");
  SetSetting(orbit, "Zoom In Button", "7");
  SetSetting(orbit, "Zoom Out Button", "8");
  ASSERT_EQ(Frame(orbit, {1, 0, 0}, {1, 7}, 0), HYBR_ACTIVATENEXTFRAME);  // joystick 0: not read
  ExpectNear({0, 0, 0}, Offsets(orbit), 0.0f);
  ASSERT_EQ(Frame(orbit, {1, 0, 0}, {1, 7}, 2), HYBR_ACTIVATENEXTFRAME);  // button 1 is no zoom now
  ExpectNear({kMoveStep, 0, -kZoomStep}, Offsets(orbit), 0.0f);
  ASSERT_EQ(Frame(orbit, {1, 0, 0}, {8}, 2), HYBR_ACTIVATENEXTFRAME);
  ExpectNear({2 * kMoveStep, 0, 0}, Offsets(orbit), 1e-7f);
}

TEST_F(JoystickOrbit, ButtonSettingsWithoutValuesTestTheButtonsTheirDefaultsName) {
  HyBehavior& orbit = Started();
  Unset(orbit, "Zoom In Button");
  Unset(orbit, "Zoom Out Button");
  Unset(orbit, "Joystick Number");
  Unset(orbit, "Threshold");
  ASSERT_EQ(Frame(orbit, {0.15f, 0, 0}, {1}), HYBR_ACTIVATENEXTFRAME);  // 0.15 is past 0.1
  ExpectNear({0.15f * kMoveStep, 0, -kZoomStep}, Offsets(orbit), 1e-7f);
  ASSERT_EQ(Frame(orbit, {}, {2}), HYBR_ACTIVATENEXTFRAME);
  EXPECT_EQ(0.0f, Offsets(orbit).z);
}

TEST_F(JoystickOrbit, StickAndButtonsAreIgnoredWhileReturning) {
  HyBehavior& orbit = Started();
  SetOffsets(orbit, {0.5f, 0, -1});
  Activate(orbit, "Off");
  ASSERT_EQ(Frame(orbit, {1, 1, 0}, {1, 2}), HYBR_ACTIVATENEXTFRAME);
  ExpectNear({0.5f - kReturnStep, 0, -1}, Offsets(orbit), 1e-7f);
}

}  // namespace
