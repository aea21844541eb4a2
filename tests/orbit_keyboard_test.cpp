// Keyboard Camera Orbit: its six keys and their fallback codes, the bounded
// steps at its limits, the spring-like return and the keys it ignores while
// returning after "Off".
#include <string>

#include "tests/orbit_fixture.h"

namespace {

constexpr char kKeyboard[] = "Keyboard Camera Orbit";
constexpr int kLeft = 203, kRight = 205, kUp = 200, kDown = 208, kPageUp = 201, kPageDown = 209;
constexpr int kKeyA = 0x1E;

class KeyboardOrbit : public OrbitFixture {
 protected:
  // A started orbit of a camera 10 from the origin on +X.
  HyBehavior& Started() {
    camera = CameraAt({10, 0, 0});
    HyBehavior& orbit = MakeOrbit(kKeyboard, camera);
    EXPECT_EQ(Start(orbit), HYBR_ACTIVATENEXTFRAME);
    return orbit;
  }
  // One frame with these keys held.
  int Frame(HyBehavior& orbit, std::initializer_list<int> keys) {
    for (int key : keys) Input().SetKeyDown(key, true);
    const int result = Call(orbit);
    Input().ReleaseAllKeys();
    return result;
  }

  HyCamera* camera = nullptr;
};

struct KeyCase {
  const char* setting;
  int fallback;     // the key used when the setting reads 0; also its default text's key
  LuVector change;  // of (dH, dV, dR) in one 20 ms frame
};
const KeyCase kKeyCases[] = {
    {"Key Rotate Left", kLeft, {-kMoveStep, 0, 0}}, {"Key Rotate Right", kRight, {kMoveStep, 0, 0}},
    {"Key Rotate Up", kUp, {0, -kMoveStep, 0}},  // up raises the camera: V is measured from +Y
    {"Key Rotate Down", kDown, {0, kMoveStep, 0}},  {"Key Zoom In", kPageUp, {0, 0, -kZoomStep}},
    {"Key Zoom Out", kPageDown, {0, 0, kZoomStep}},
};

TEST_F(KeyboardOrbit, EachKeyByDefaultByFallbackAndWhenRebound) {
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(c.setting);
    {
      SCOPED_TRACE("default text");
      HyBehavior& orbit = Started();
      ASSERT_EQ(Frame(orbit, {c.fallback}), HYBR_ACTIVATENEXTFRAME);
      ExpectNear(c.change, Offsets(orbit), 0.0f);
    }
    {
      SCOPED_TRACE("setting reads 0");
      HyBehavior& orbit = Started();
      SetLocalInt(orbit, c.setting, 0);
      ASSERT_EQ(Frame(orbit, {c.fallback}), HYBR_ACTIVATENEXTFRAME);
      ExpectNear(c.change, Offsets(orbit), 0.0f);
    }
    {
      SCOPED_TRACE("rebound to A");
      HyBehavior& orbit = Started();
      SetSetting(orbit, c.setting, "A");
      ASSERT_EQ(Frame(orbit, {c.fallback}), HYBR_ACTIVATENEXTFRAME);
      ExpectNear({0, 0, 0}, Offsets(orbit), 0.0f);
      ASSERT_EQ(Frame(orbit, {kKeyA}), HYBR_ACTIVATENEXTFRAME);
      ExpectNear(c.change, Offsets(orbit), 0.0f);
    }
  }
}

TEST_F(KeyboardOrbit, OneFrameAtOneHundredDegreesPerSecondTurnsBySinglePrecisionProduct) {
  HyBehavior& orbit = Started();
  SetParam(orbit, "Move Speed", "0:100");
  ASSERT_EQ(Frame(orbit, {kRight}), HYBR_ACTIVATENEXTFRAME);
  // 1.7453293 x 20 x 0.001 in floats; in double it would be 0.034906585.
  EXPECT_EQ(0.034906588f, Offsets(orbit).x);
  // On the sphere: H = 0.034906588 at radius 10.
  ExpectNear({10 * std::cos(kMoveStep), 0, 10 * std::sin(kMoveStep)}, PositionOf(*camera), 1e-5f);
}

TEST_F(KeyboardOrbit, OpposingKeysTogether) {
  struct Case {
    const char* name;
    std::initializer_list<int> keys;
    const char* limits;
    const char* boundName;  // a bound set to show the order of the two steps
    const char* boundText;
    LuVector expected;
  };
  const Case cases[] = {
      {"left and right, no limits", {kLeft, kRight}, "FALSE", nullptr, nullptr, {0, 0, 0}},
      {"up and down, no limits", {kUp, kDown}, "FALSE", nullptr, nullptr, {0, 0, 0}},
      {"zoom in and out, no limits", {kPageUp, kPageDown}, "FALSE", nullptr, nullptr, {0, 0, 0}},
      // Right first, up to a maximum of 0: stays 0; then left: -s. The other order would give 0.
      {"left and right, limits", {kLeft, kRight}, "TRUE", "Max Horizontal", "0:0", {-kMoveStep, 0, 0}},
      // Down first: +s; then up, down to a minimum of 0: back to 0. The other order would give +s.
      {"up and down, limits", {kUp, kDown}, "TRUE", "Min Vertical", "0:0", {0, 0, 0}},
      // Zoom in first: -0.8; then out, up to -"Zoom Min" = 0: back to 0. The other order: -0.8.
      {"zoom in and out, limits", {kPageUp, kPageDown}, "TRUE", "Zoom Min", "0", {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HyBehavior& orbit = Started();
    SetSetting(orbit, "Limits", c.limits);
    if (c.boundName) SetParam(orbit, c.boundName, c.boundText);
    ASSERT_EQ(Frame(orbit, c.keys), HYBR_ACTIVATENEXTFRAME);
    ExpectNear(c.expected, Offsets(orbit), 0.0f);
  }
}

TEST_F(KeyboardOrbit, HeldKeysStopExactlyOnTheirLimits) {
  struct Case {
    const char* name;
    int key;
    int frames;
    LuVector expected;
  };
  const Case cases[] = {
      // 100 x 0.0349 = 3.49 would pass "0:180" = 3.1415927.
      {"right", kRight, 100, {3.1415927f, 0, 0}},
      {"up", kUp, 100, {0, -3.1415927f, 0}},
      // 20 x 0.8 = 16 would pass -"Zoom Max" = -10; 60 x 0.8 = 48 would pass -"Zoom Min" = 40.
      {"zoom in", kPageUp, 20, {0, 0, -10}},
      {"zoom out", kPageDown, 60, {0, 0, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HyBehavior& orbit = Started();
    for (int i = 0; i < c.frames; ++i) Frame(orbit, {c.key});
    ExpectNear(c.expected, Offsets(orbit), 0.0f);
  }
}

TEST_F(KeyboardOrbit, AnOffsetBeyondALoweredLimitComesBackOntoIt) {
  HyBehavior& orbit = Started();
  SetOffsets(orbit, {2.0f, -2.0f, 0});
  SetParam(orbit, "Max Horizontal", "0:90");
  SetParam(orbit, "Min Vertical", "0:-90");
  ASSERT_EQ(Frame(orbit, {kRight, kUp}), HYBR_ACTIVATENEXTFRAME);
  // 2 + min(s, 1.5707964 - 2) = 1.5707964, exactly on the bound.
  ExpectNear({1.5707964f, -1.5707964f, 0}, Offsets(orbit), 0.0f);
}

TEST_F(KeyboardOrbit, WithNoTurningKeyItSwingsBackOnlyWhenReturnsIsOn) {
  struct Case {
    const char* returns;
    LuVector before, after;
  };
  const Case cases[] = {
      // 0.5 - 0.06981317 = 0.43018683 on both angles; dR is never returned.
      {"TRUE", {0.5f, -0.5f, -3}, {0.43018683f, -0.43018683f, -3}},
      // Less than a step away: onto 0, never across.
      {"TRUE", {0.05f, -0.05f, 0}, {0, 0, 0}},
      {"FALSE", {0.5f, -0.5f, -3}, {0.5f, -0.5f, -3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.returns);
    HyBehavior& orbit = Started();
    SetSetting(orbit, "Returns", c.returns);
    SetOffsets(orbit, c.before);
    ASSERT_EQ(Frame(orbit, {}), HYBR_ACTIVATENEXTFRAME);
    ExpectNear(c.after, Offsets(orbit), 1e-7f);
    EXPECT_EQ(Stopping(orbit), 0);  // returning to rest while orbiting does not end the block
  }
}

TEST_F(KeyboardOrbit, ZoomKeysTurnNothingAndTheAnglesStillReturn) {
  HyBehavior& orbit = Started();
  SetOffsets(orbit, {0.5f, 0, 0});
  ASSERT_EQ(Frame(orbit, {kPageUp}), HYBR_ACTIVATENEXTFRAME);
  ExpectNear({0.5f - kReturnStep, 0, -kZoomStep}, Offsets(orbit), 1e-7f);
}

TEST_F(KeyboardOrbit, KeysAreIgnoredWhileReturningAfterOff) {
  HyBehavior& orbit = Started();
  SetOffsets(orbit, {0.5f, 0, -1});
  Activate(orbit, "Off");
  ASSERT_EQ(Frame(orbit, {kRight, kDown, kPageUp}), HYBR_ACTIVATENEXTFRAME);
  ExpectNear({0.5f - kReturnStep, 0, -1}, Offsets(orbit), 1e-7f);
}

TEST_F(KeyboardOrbit, ParametersWithoutValuesUseTheirFallbacks) {
  HyBehavior& orbit = Started();
  for (const char* name : {"Move Speed", "Return Speed", "Min Horizontal", "Max Horizontal", "Min Vertical",
                           "Max Vertical", "Zoom Speed", "Zoom Min", "Zoom Max"})
    Unset(orbit, name);
  // "Move Speed" 0.87 rad/s x 20 ms = 0.0174; 100 frames stop on "Max Horizontal" 1.57.
  ASSERT_EQ(Frame(orbit, {kRight}), HYBR_ACTIVATENEXTFRAME);
  EXPECT_FLOAT_EQ(0.87f * 20 * 0.001f, Offsets(orbit).x);
  for (int i = 0; i < 100; ++i) Frame(orbit, {kRight, kDown});
  EXPECT_EQ(1.57f, Offsets(orbit).x);
  EXPECT_EQ(1.57f, Offsets(orbit).y);
  // "Zoom Speed" 40 and "Zoom Max" 10: 20 frames of zoom in stop at -10.
  for (int i = 0; i < 20; ++i) Frame(orbit, {kRight, kPageUp});
  EXPECT_EQ(-10.0f, Offsets(orbit).z);
  // "Return Speed" 1.75 rad/s x 20 ms = 0.035 a frame.
  Frame(orbit, {});
  EXPECT_FLOAT_EQ(1.57f - 1.75f * 20 * 0.001f, Offsets(orbit).x);
}

}  // namespace
