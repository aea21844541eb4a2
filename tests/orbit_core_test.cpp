// The orbit engine shared by the device orbits: the start it measures, its life
// cycle, the wrap of the angle offsets, how it places and aims cameras, its
// callback, and what it does where the start or the device is missing. Driven
// through Keyboard Camera Orbit with no key held unless a case says otherwise.
#include <cmath>
#include <string>

#include "tests/orbit_fixture.h"
#include "HyBehaviorHost.h"
#include "HyEntityHost.h"

namespace {

constexpr char kKeyboard[] = "Keyboard Camera Orbit";
constexpr int kRightArrow = 205;
constexpr int kDownArrow = 208;
constexpr int kUpArrow = 200;
constexpr int kZoomOutKey = 209;  // page down
constexpr int kZoomInKey = 201;   // page up

class OrbitCore : public OrbitFixture {};

// --- The start measured at "On" ---

TEST_F(OrbitCore, StartAnglesAndRadiusAndThePlaceTheyGive) {
  struct Case {
    const char* name;
    LuVector at;
    bool upsideDown;  // up vector (0, -1, 0), still facing the target
    LuVector start;   // expected (H0, V0, R0)
  };
  const Case cases[] = {
      // On +X: azimuth 0, on the equator (V0 = acos 0 = pi/2 as a float), 10 away.
      {"+X", {10, 0, 0}, false, {0.0f, 1.5707964f, 10.0f}},
      // On -Z: acos(d.X) = pi/2, negated since d.Z < 0.
      {"-Z", {0, 0, -5}, false, {-1.5707964f, 1.5707964f, 5.0f}},
      // (3, 4, 0): d = (0.6, 0.8, 0), V0 = acos 0.8 = 0.6435011, R0 = 5.
      {"above +X", {3, 4, 0}, false, {0.0f, 0.6435011f, 5.0f}},
      // Upside down: H0 + pi wrapped, V0 negated; the same point.
      {"+X upside down", {10, 0, 0}, true, {3.1415927f, -1.5707964f, 10.0f}},
      // -pi/2 + pi = pi/2.
      {"-Z upside down", {0, 0, -5}, true, {1.5707963f, -1.5707964f, 5.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HyCamera* camera = CameraAt(c.at);
    LuVector towards = -c.at;
    if (c.upsideDown) camera->SetOrientation(towards, {0, -1, 0});
    const LuVector forwardBefore = Forward(*camera);
    HyBehavior& orbit = MakeOrbit(kKeyboard, camera);

    EXPECT_EQ(Start(orbit), HYBR_ACTIVATENEXTFRAME);
    EXPECT_TRUE(Fired(orbit, "Exit On"));
    EXPECT_FALSE(IsOn(orbit, "On"));
    ExpectNear(c.start, Initial(orbit), 2e-6f);
    ExpectNear({0, 0, 0}, Offsets(orbit), 0.0f);
    ExpectNear(c.at, PositionOf(*camera), 0.0f);  // the "On" call moves nothing
    ExpectNear(forwardBefore, Forward(*camera), 0.0f);

    EXPECT_EQ(Call(orbit), HYBR_ACTIVATENEXTFRAME);  // zero offsets: placed where it stood
    ExpectNear(c.at, PositionOf(*camera), 1e-5f * 10);
    EXPECT_TRUE(Faces(*camera, {0, 0, 0}));
  }
}

// --- Life cycle ---

TEST_F(OrbitCore, OnAndOffAsTheyMeetEachState) {
  struct Case {
    const char* name;
    bool started;
    const char* returns;
    LuVector offsets;  // set after the start
    bool on, off;
    int result;
    bool exitOn, exitOff;
    bool marker;  // the marker stands in "Initial Angles & Radius" afterwards
    int stopping;
    bool onLeftActive;
    LuVector at;  // where the camera stands after the call
  };
  constexpr float r = 10.0f;
  // dR = -2 at rest: placed 8 from the target, and the end test ignores dR.
  const LuVector zoomed{8, 0, 0};
  // After one return step from dH = 0.3: H = 0.3 - 0.06981317 = 0.23018683.
  const LuVector returning{r * std::cos(0.23018683f), 0, r * std::sin(0.23018683f)};
  // clang-format off
  const Case cases[] = {
      {"Off, never started", false, "TRUE", {}, false, true, HYBR_OK, false, true, true, 0, false, {r, 0, 0}},
      {"Off, never started, Returns FALSE", false, "FALSE", {}, false, true, HYBR_OK, false, true, true, 0, false,
       {r, 0, 0}},
      // Ends at once; the camera stays where it stood.
      {"Off while orbiting, Returns FALSE", true, "FALSE", {0.3f, 0, 0}, false, true, HYBR_OK, false, true, true,
       0, false, {r, 0, 0}},
      {"Off at rest, Returns TRUE", true, "TRUE", {0, 0, -2}, false, true, HYBR_OK, false, true, false, 1, false,
       zoomed},
      {"Off away from rest, Returns TRUE", true, "TRUE", {0.3f, 0, 0}, false, true, HYBR_ACTIVATENEXTFRAME, false,
       false, false, 1, false, returning},
      // "Off" sets "Stopping", then "On" restarts and clears it.
      {"On and Off, Returns TRUE", true, "TRUE", {0.3f, 0, 0}, true, true, HYBR_ACTIVATENEXTFRAME, true, false,
       false, 0, false, {r, 0, 0}},
      // "Off" ends at once and "On" waits for the next call.
      {"On and Off, Returns FALSE", true, "FALSE", {0.3f, 0, 0}, true, true, HYBR_OK, false, true, true, 0, true,
       {r, 0, 0}},
      {"On, never started", false, "TRUE", {}, true, false, HYBR_ACTIVATENEXTFRAME, true, false, false, 0, false,
       {r, 0, 0}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HyCamera* camera = CameraAt({r, 0, 0});
    HyBehavior& orbit = MakeOrbit(kKeyboard, camera);
    if (c.started) {
      ASSERT_EQ(Start(orbit), HYBR_ACTIVATENEXTFRAME);
      SetOffsets(orbit, c.offsets);
    }
    SetSetting(orbit, "Returns", c.returns);
    if (c.on) Activate(orbit, "On");
    if (c.off) Activate(orbit, "Off");

    EXPECT_EQ(Call(orbit), c.result);
    EXPECT_EQ(Fired(orbit, "Exit On"), c.exitOn);
    EXPECT_EQ(Fired(orbit, "Exit Off"), c.exitOff);
    EXPECT_FALSE(IsOn(orbit, "Off"));
    EXPECT_EQ(IsOn(orbit, "On"), c.onLeftActive);
    EXPECT_EQ(Initial(orbit).x == kNotStarted, c.marker);
    EXPECT_EQ(Stopping(orbit), c.stopping);
    ExpectNear(c.at, PositionOf(*camera), 1e-4f);
  }
}

TEST_F(OrbitCore, OffWithoutACameraStillEndsAndOnWithoutOneReportsIt) {
  HyBehavior& orbit = MakeOrbit(kKeyboard, nullptr);
  Activate(orbit, "Off");
  EXPECT_EQ(Call(orbit), HYBR_OK);  // "Off" ends at once before the camera is looked for
  EXPECT_TRUE(Fired(orbit, "Exit Off"));
  Activate(orbit, "On");
  EXPECT_EQ(Call(orbit), HYERR_NOTARGET);
  EXPECT_FALSE(Fired(orbit, "Exit On"));
}

TEST_F(OrbitCore, ReturnEndsAtTheZoomedDistanceAndOnRestartsFromThere) {
  HyCamera* camera = CameraAt({10, 0, 0});
  HyBehavior& orbit = MakeOrbit(kKeyboard, camera);
  ASSERT_EQ(Start(orbit), HYBR_ACTIVATENEXTFRAME);
  Input().SetKeyDown(kRightArrow, true);
  Input().SetKeyDown(kZoomInKey, true);
  for (int i = 0; i < 5; ++i) ASSERT_EQ(Call(orbit), HYBR_ACTIVATENEXTFRAME);
  Input().ReleaseAllKeys();
  // dH = 5 x 0.034906588 = 0.17453294; dR = 5 x -0.8 = -4.
  ExpectNear({0.17453294f, 0, -4}, Offsets(orbit), 1e-6f);

  // Back at 0.06981317 rad a frame: 0.1745 -> 0.1047 -> 0.0349 -> 0, the third call ends.
  Activate(orbit, "Off");
  int calls = 0;
  int result = HYBR_ACTIVATENEXTFRAME;
  while (result == HYBR_ACTIVATENEXTFRAME && calls < 10) {
    result = Call(orbit);
    ++calls;
    EXPECT_EQ(Fired(orbit, "Exit Off"), result == HYBR_OK);
  }
  EXPECT_EQ(calls, 3);
  ExpectNear({0, 0, -4}, Offsets(orbit), 0.0f);       // the zoom stays stored
  ExpectNear({6, 0, 0}, PositionOf(*camera), 1e-5f);  // R0 + dR = 10 - 4
  EXPECT_EQ(Stopping(orbit), 1);                      // stays TRUE once ended

  // "On" again measures a new start where the camera now stands.
  EXPECT_EQ(Start(orbit), HYBR_ACTIVATENEXTFRAME);
  EXPECT_TRUE(Fired(orbit, "Exit On"));
  ExpectNear({0, 1.5707964f, 6}, Initial(orbit), 1e-5f);
  ExpectNear({0, 0, 0}, Offsets(orbit), 0.0f);
  EXPECT_EQ(Stopping(orbit), 0);
}

// The end waits for both angle offsets: here the vertical one, which has
// further to go, and the return lands exactly on the start.
TEST_F(OrbitCore, ReturnFromAVerticalTurnEndsExactlyWhereTheOrbitStarted) {
  HyCamera* camera = CameraAt({10, 0, 0});
  HyBehavior& orbit = MakeOrbit(kKeyboard, camera);
  ASSERT_EQ(Start(orbit), HYBR_ACTIVATENEXTFRAME);
  ASSERT_EQ(Call(orbit), HYBR_ACTIVATENEXTFRAME);  // zero offsets: the start position
  const LuVector start = PositionOf(*camera);
  // H0 = 0, V0 = 1.5707964, R0 = 10: (10 sin V0, 10 cos V0, 0) = (10, -4.371139e-7, 0).
  ExpectNear({10, -4.371139e-7f, 0}, start, 1e-6f);

  // A key step is 2 degrees (0.034906588 rad): right and up for one frame, up
  // for four more: dH = 2 degrees, dV = -10 degrees (up lowers V).
  Input().SetKeyDown(kRightArrow, true);
  Input().SetKeyDown(kUpArrow, true);
  ASSERT_EQ(Call(orbit), HYBR_ACTIVATENEXTFRAME);
  Input().SetKeyDown(kRightArrow, false);
  for (int i = 0; i < 4; ++i) ASSERT_EQ(Call(orbit), HYBR_ACTIVATENEXTFRAME);
  Input().ReleaseAllKeys();
  ExpectNear({kMoveStep, -5 * kMoveStep, 0}, Offsets(orbit), 1e-6f);
  // V = 80 degrees, H = 2 degrees: (10 sin 80 cos 2, 10 cos 80, 10 sin 80 sin 2).
  ExpectNear({9.842078f, 1.7364818f, 0.34368993f}, PositionOf(*camera), 1e-5f);

  // Back at 4 degrees (0.06981317 rad) a frame on each axis: dH 2 -> 0 in the
  // "Off" call; dV -10 -> -6 -> -2 -> 0, so the third call ends.
  Activate(orbit, "Off");
  for (int call = 1; call <= 2; ++call) {
    SCOPED_TRACE(call);
    EXPECT_EQ(Call(orbit), HYBR_ACTIVATENEXTFRAME);
    EXPECT_FALSE(Fired(orbit, "Exit Off"));
    EXPECT_EQ(Offsets(orbit).x, 0.0f);
  }
  EXPECT_EQ(Call(orbit), HYBR_OK);
  EXPECT_TRUE(Fired(orbit, "Exit Off"));
  ExpectNear({0, 0, 0}, Offsets(orbit), 0.0f);  // a return never crosses 0: it lands on it
  EXPECT_EQ(PositionOf(*camera), start);        // the same offsets give the same point, to the bit
  EXPECT_TRUE(Faces(*camera, {0, 0, 0}));
  EXPECT_EQ(Stopping(orbit), 1);       // stays TRUE once ended
  EXPECT_EQ(Initial(orbit).z, 10.0f);  // the start is kept for the next "Off"
}

TEST_F(OrbitCore, ARadiusBelowZeroPutsTheCameraOnTheFarSide) {
  HyCamera* camera = CameraAt({10, 0, 0});
  HyBehavior& orbit = MakeOrbit(kKeyboard, camera);
  ASSERT_EQ(Start(orbit), HYBR_ACTIVATENEXTFRAME);
  SetSetting(orbit, "Returns", "FALSE");
  SetOffsets(orbit, {0, 0, -13});  // R = 10 - 13 = -3
  EXPECT_EQ(Call(orbit), HYBR_ACTIVATENEXTFRAME);
  ExpectNear({-3, 0, 0}, PositionOf(*camera), 1e-5f);
}

// --- Wrap of the angle offsets ---

TEST_F(OrbitCore, AngleOffsetsWrapWithTheSignOfTheOffsetAndTheZoomDoesNot) {
  struct Case {
    LuVector before, after;
  };
  const Case cases[] = {
      // fmod(-7, 6.2831855) = -7 + 6.2831855 = -0.7168145, not 5.566371.
      {{-7.0f, 0, 0}, {-0.7168145f, 0, 0}},
      {{0, 7.0f, 0}, {0, 0.7168145f, 0}},
      // 13 - 2 x 6.2831855 = 0.43362904; dR is never wrapped.
      {{13.0f, -13.0f, 100.0f}, {0.43362904f, -0.43362904f, 100.0f}},
      // Within a turn nothing changes, also past half a turn (no wrap to [-pi, pi]).
      {{4.0f, -4.0f, 0}, {4.0f, -4.0f, 0}},
      // Exactly the full turn (the float nearest 2 pi) wraps to 0.
      {{6.2831855f, -6.2831855f, 0}, {0, 0, 0}},
  };
  HyCamera* camera = CameraAt({10, 0, 0});
  HyBehavior& orbit = MakeOrbit(kKeyboard, camera);
  ASSERT_EQ(Start(orbit), HYBR_ACTIVATENEXTFRAME);
  SetSetting(orbit, "Returns", "FALSE");
  for (const Case& c : cases) {
    SetOffsets(orbit, c.before);
    EXPECT_EQ(Call(orbit), HYBR_ACTIVATENEXTFRAME);
    const LuVector after = Offsets(orbit);
    EXPECT_FLOAT_EQ(c.after.x, after.x) << c.before.x;
    EXPECT_FLOAT_EQ(c.after.y, after.y) << c.before.y;
    EXPECT_FLOAT_EQ(c.after.z, after.z) << c.before.z;
  }
}

// --- Aiming ---

TEST_F(OrbitCore, PlainCamerasTurnToTheTargetTargetCamerasHaveTheirEntityMoved) {
  enum Kind { kPlain, kTargetCameraWithEntity, kTargetCameraWithoutEntity };
  for (Kind kind : {kPlain, kTargetCameraWithEntity, kTargetCameraWithoutEntity}) {
    SCOPED_TRACE(kind);
    const std::string suffix = std::to_string(kind);
    HyCamera* camera = nullptr;
    Hy3dEntity* aimedAt = nullptr;
    Hy3dEntity* child = nullptr;
    if (kind == kPlain) {
      camera = CameraAt({0, 0, -10});
    } else {
      HyTargetCamera* targetCamera = host.Scene().CreateTargetCamera("TargetCamera" + suffix);
      targetCamera->SetPosition({0, 0, -10});
      if (kind == kTargetCameraWithEntity) {
        aimedAt = host.Scene().CreateEntity("Aim" + suffix);
        aimedAt->SetPosition({3, 3, 3});
        child = host.Scene().CreateEntity("AimChild" + suffix);
        child->SetPosition({3, 4, 3});
        ASSERT_EQ(HyEntityHost::SetParent(*child, aimedAt), HY_OK);
        targetCamera->SetCameraTarget(aimedAt);
      }
      camera = targetCamera;
    }
    HyBehavior& orbit = MakeOrbit(kKeyboard, camera);
    SetParam(orbit, "Target Position", "0,0,0");
    ASSERT_EQ(Start(orbit), HYBR_ACTIVATENEXTFRAME);
    Input().SetKeyDown(kRightArrow, true);
    EXPECT_EQ(Call(orbit), HYBR_ACTIVATENEXTFRAME);
    Input().ReleaseAllKeys();

    // H = -pi/2 + 0.034906588: the camera has moved round, off the -Z axis.
    const float h = -1.5707964f + kMoveStep;
    ExpectNear({10 * std::cos(h), 0, 10 * std::sin(h)}, PositionOf(*camera), 1e-4f);
    if (kind == kTargetCameraWithEntity) {
      ExpectNear({0, 0, 0}, PositionOf(*aimedAt), 1e-6f);
      ExpectNear({3, 4, 3}, PositionOf(*child), 1e-6f);  // children stay in place
      ExpectNear({0, 0, 1}, Forward(*camera), 1e-6f);    // the block does not turn it
    } else {
      EXPECT_TRUE(Faces(*camera, {0, 0, 0}));
    }
  }
}

TEST_F(OrbitCore, TargetReferentialFramesEveryPositionAndIsFollowedWhenItMoves) {
  // A referential at (5, 0, 0) facing -X: its +Z is world -X and its +X is world +Z.
  Hy3dEntity* ref = host.Scene().CreateEntity("Ref");
  ref->SetPosition({5, 0, 0});
  ref->SetOrientation({-1, 0, 0}, {0, 1, 0});
  HyCamera* camera = CameraAt({0, 0, 0});
  camera->SetPosition({10, 0, 0}, ref);  // world (5, 0, 10)
  HyBehavior& orbit = MakeOrbit(kKeyboard, camera);
  SetParam(orbit, "Target Position", "0,0,0");  // the referential's origin
  SetParam(orbit, "Target Referential", "Ref");
  SetSetting(orbit, "Limits", "FALSE");
  SetSetting(orbit, "Returns", "FALSE");

  ASSERT_EQ(Start(orbit), HYBR_ACTIVATENEXTFRAME);
  ExpectNear({0, 1.5707964f, 10}, Initial(orbit), 1e-6f);  // measured in the referential's frame

  Input().SetKeyDown(kRightArrow, true);
  EXPECT_EQ(Call(orbit), HYBR_ACTIVATENEXTFRAME);
  Input().ReleaseAllKeys();
  // In the referential: (10 cos s, 0, 10 sin s); in the world: (5 - 10 sin s, 0, 10 cos s).
  const float s = kMoveStep;
  ExpectNear({10 * std::cos(s), 0, 10 * std::sin(s)}, PositionOf(*camera, ref), 1e-4f);
  ExpectNear({5 - 10 * std::sin(s), 0, 10 * std::cos(s)}, PositionOf(*camera), 1e-4f);
  EXPECT_TRUE(Faces(*camera, {5, 0, 0}));

  // The referential moves and turns on: the camera keeps its place in its frame.
  ref->SetPosition({5, 0, 3});
  ref->SetOrientation({0, 0, 1}, {0, 1, 0});  // frame axes now the world's
  EXPECT_EQ(Call(orbit), HYBR_ACTIVATENEXTFRAME);
  ExpectNear({10 * std::cos(s), 0, 10 * std::sin(s)}, PositionOf(*camera, ref), 1e-4f);
  ExpectNear({5 + 10 * std::cos(s), 0, 3 + 10 * std::sin(s)}, PositionOf(*camera), 1e-4f);
  EXPECT_TRUE(Faces(*camera, {5, 0, 3}));
}

// --- Callback ---

TEST_F(OrbitCore, ResetAndSceneActivationForgetTheStart) {
  for (const char* block : {kKeyboard, "Mouse Camera Orbit", "Joystick Camera Orbit"}) {
    for (int message : {HYMSG_RESET, HYMSG_SCENEACTIVATED}) {
      SCOPED_TRACE(std::string(block) + " message " + std::to_string(message));
      HyCamera* camera = CameraAt({10, 0, 0});
      HyBehavior& orbit = Make(block, camera);
      ASSERT_EQ(Start(orbit), HYBR_ACTIVATENEXTFRAME);
      ASSERT_NE(Initial(orbit).x, kNotStarted);
      EXPECT_EQ(host.SendMessage(orbit, message), 0);
      ExpectNear({kNotStarted, kNotStarted, kNotStarted}, Initial(orbit), 0.0f);
    }
  }
}

TEST_F(OrbitCore, EditedSettingsGreyOutTheParametersTheyMakeUnused) {
  const char* limitParams[] = {"Min Horizontal", "Max Horizontal", "Min Vertical",
                               "Max Vertical",   "Zoom Min",       "Zoom Max"};
  struct Case {
    const char* limits;
    const char* returns;
  };
  const Case cases[] = {{"TRUE", "TRUE"}, {"FALSE", "TRUE"}, {"TRUE", "FALSE"}, {"FALSE", "FALSE"}};
  for (const char* block : {kKeyboard, "Mouse Camera Orbit", "Joystick Camera Orbit"}) {
    HyBehavior& orbit = MakeOrbit(block, nullptr);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(block) + " Limits " + c.limits + " Returns " + c.returns);
      SetSetting(orbit, "Limits", c.limits);
      SetSetting(orbit, "Returns", c.returns);
      EXPECT_EQ(host.SendMessage(orbit, HYMSG_SETTINGSEDITED), 0);
      const bool limits = std::string(c.limits) == "TRUE";
      for (const char* name : limitParams)
        EXPECT_EQ(HyBehaviorHost::IsInputParameterEnabled(orbit, HyBehaviorHost::FindInParameter(orbit, name)), limits)
            << name;
      EXPECT_EQ(HyBehaviorHost::IsInputParameterEnabled(orbit, HyBehaviorHost::FindInParameter(orbit, "Return Speed")),
                std::string(c.returns) == "TRUE");
      for (const char* name : {"Zoom Speed", "Move Speed", "Target Position", "Target Referential"})
        EXPECT_TRUE(HyBehaviorHost::IsInputParameterEnabled(orbit, HyBehaviorHost::FindInParameter(orbit, name)))
            << name;
    }
  }
}

TEST_F(OrbitCore, UnreadableSettingsCountAsTrue) {
  // With "Returns" and "Limits" giving no value, "Off" returns the camera and
  // the editor keeps every parameter enabled.
  HyCamera* camera = CameraAt({10, 0, 0});
  HyBehavior& orbit = MakeOrbit(kKeyboard, camera);
  ASSERT_EQ(Start(orbit), HYBR_ACTIVATENEXTFRAME);
  SetOffsets(orbit, {0.3f, 0, 0});
  Unset(orbit, "Returns");
  Unset(orbit, "Limits");
  host.SendMessage(orbit, HYMSG_SETTINGSEDITED);
  EXPECT_TRUE(HyBehaviorHost::IsInputParameterEnabled(orbit, HyBehaviorHost::FindInParameter(orbit, "Return Speed")));
  EXPECT_TRUE(HyBehaviorHost::IsInputParameterEnabled(orbit, HyBehaviorHost::FindInParameter(orbit, "Zoom Max")));
  Activate(orbit, "Off");
  EXPECT_EQ(Call(orbit), HYBR_ACTIVATENEXTFRAME);  // returning, not ended
  EXPECT_EQ(Stopping(orbit), 1);
}

// --- Where the start or the device is missing ---

TEST_F(OrbitCore, ACameraOnItsTargetBacksAwayAlongItsLineOfSight) {
  HyCamera* camera = CameraAt({2, 1, 0});
  camera->SetOrientation({0, 0, 1}, {0, 1, 0});
  HyBehavior& orbit = MakeOrbit(kKeyboard, camera);
  SetParam(orbit, "Target Position", "2,1,0");
  SetSetting(orbit, "Limits", "FALSE");
  ASSERT_EQ(Start(orbit), HYBR_ACTIVATENEXTFRAME);
  const LuVector start = Initial(orbit);
  EXPECT_TRUE(Finite(start));
  EXPECT_EQ(start.z, 0.0f);

  EXPECT_EQ(Call(orbit), HYBR_ACTIVATENEXTFRAME);
  ExpectNear({2, 1, 0}, PositionOf(*camera), 1e-6f);  // stays on the target
  ExpectNear({0, 0, 1}, Forward(*camera), 1e-6f);

  Input().SetKeyDown(kZoomOutKey, true);
  EXPECT_EQ(Call(orbit), HYBR_ACTIVATENEXTFRAME);
  // dR = +0.8, straight back from where it looks.
  ExpectNear({2, 1, -0.8f}, PositionOf(*camera), 1e-5f);
  ExpectNear({0, 0, 1}, Forward(*camera), 1e-5f);
}

TEST_F(OrbitCore, ACameraStraightAboveOrBelowItsTargetLeavesThePoleBehindItsView) {
  struct Case {
    const char* name;
    float y;  // +10 above the target, -10 below
    LuVector forward, up;
    int key;          // the key that leaves the pole: down from above, up from below
    LuVector behind;  // the horizontal direction it leaves towards
  };
  const Case cases[] = {
      // Looking down with screen-up +Z: towards -Z, the bottom of its view.
      {"above, looking down", 10, {0, -1, 0}, {0, 0, 1}, kDownArrow, {0, 0, -1}},
      // Tilted a little either way (the second one's up vector dips below the
      // horizon, which counts as upside down): still towards -Z.
      {"above, looking down, tilted to +Z", 10, {0, -1, 0.001f}, {0, 0.001f, 1}, kDownArrow, {0, 0, -1}},
      {"above, looking down, tilted to -Z", 10, {0, -1, -0.001f}, {0, -0.001f, 1}, kDownArrow, {0, 0, -1}},
      // Looking along +X: back along -X, upright or hanging upside down.
      {"above, looking level", 10, {1, 0, 0}, {0, 1, 0}, kDownArrow, {-1, 0, 0}},
      {"above, looking level, upside down", 10, {1, 0, 0}, {0, -1, 0}, kDownArrow, {-1, 0, 0}},
      {"below, looking up", -10, {0, 1, 0}, {0, 0, 1}, kUpArrow, {0, 0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HyCamera* camera = CameraAt({0, c.y, 0});
    camera->SetOrientation(c.forward, c.up);
    HyBehavior& orbit = MakeOrbit(kKeyboard, camera);
    SetSetting(orbit, "Returns", "FALSE");
    SetSetting(orbit, "Limits", "FALSE");
    ASSERT_EQ(Start(orbit), HYBR_ACTIVATENEXTFRAME);
    EXPECT_TRUE(Finite(Initial(orbit)));

    EXPECT_EQ(Call(orbit), HYBR_ACTIVATENEXTFRAME);
    ExpectNear({0, c.y, 0}, PositionOf(*camera), 1e-5f);

    Input().SetKeyDown(c.key, true);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Call(orbit), HYBR_ACTIVATENEXTFRAME);
    Input().ReleaseAllKeys();
    // 10 x 0.034906588 = 0.34906588 rad away from the pole, on the expected side.
    const float v = 10 * kMoveStep;
    ExpectNear(c.behind * (10 * std::sin(v)) + LuVector{0, c.y * std::cos(v), 0}, PositionOf(*camera), 1e-4f);
    EXPECT_TRUE(Faces(*camera, {0, 0, 0}));
  }
}

TEST_F(OrbitCore, AFrameWithoutAStartTakesItFromWhereTheCameraStands) {
  // A reset while the block runs: the next frame re-measures the start rather
  // than throw the camera 12345789 units away, and the orbit goes on smoothly.
  HyCamera* camera = CameraAt({10, 0, 0});
  HyBehavior& orbit = MakeOrbit(kKeyboard, camera);
  ASSERT_EQ(Start(orbit), HYBR_ACTIVATENEXTFRAME);
  Input().SetKeyDown(kRightArrow, true);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(Call(orbit), HYBR_ACTIVATENEXTFRAME);
  const LuVector before = PositionOf(*camera);

  host.SendMessage(orbit, HYMSG_RESET);
  EXPECT_EQ(Call(orbit), HYBR_ACTIVATENEXTFRAME);
  EXPECT_FALSE(Fired(orbit, "Exit On"));
  const LuVector after = PositionOf(*camera);
  EXPECT_NEAR(10.0f, Distance(after, {0, 0, 0}), 1e-4f);
  // One step of 0.034906588 rad at radius 10 from where it stood: a chord of about 0.349.
  EXPECT_NEAR(10 * kMoveStep, Distance(before, after), 1e-3f);
  const LuVector start = Initial(orbit);
  EXPECT_NE(start.x, kNotStarted);
  EXPECT_NEAR(10.0f, start.z, 1e-4f);
  ExpectNear({kMoveStep, 0, 0}, Offsets(orbit), 1e-6f);
}

TEST_F(OrbitCore, AResetDuringTheReturnEndsItWhereTheCameraStands) {
  HyCamera* camera = CameraAt({10, 0, 0});
  HyBehavior& orbit = MakeOrbit(kKeyboard, camera);
  ASSERT_EQ(Start(orbit), HYBR_ACTIVATENEXTFRAME);
  SetOffsets(orbit, {1.0f, 0, 0});
  Activate(orbit, "Off");
  ASSERT_EQ(Call(orbit), HYBR_ACTIVATENEXTFRAME);
  const LuVector before = PositionOf(*camera);

  host.SendMessage(orbit, HYMSG_RESET);
  EXPECT_EQ(Call(orbit), HYBR_OK);  // the new start is the rest: the return is over
  EXPECT_TRUE(Fired(orbit, "Exit Off"));
  ExpectNear(before, PositionOf(*camera), 1e-4f);
}

TEST_F(OrbitCore, WithoutAnInputManagerTheDeviceReadsIdle) {
  HyCamera* camera = CameraAt({10, 0, 0});
  HyBehavior& orbit = MakeOrbit(kKeyboard, camera);
  ASSERT_EQ(Start(orbit), HYBR_ACTIVATENEXTFRAME);
  SetOffsets(orbit, {0.1f, 0, -2});
  Input().SetKeyDown(kRightArrow, true);  // held on the host, but no manager is given

  // Idle keys: it swings back, 0.1 -> 0.0302 -> 0, and dR stays.
  EXPECT_EQ(CallWithoutInputManager(orbit), HYBR_ACTIVATENEXTFRAME);
  EXPECT_FLOAT_EQ(0.1f - kReturnStep, Offsets(orbit).x);
  Activate(orbit, "Off");
  EXPECT_EQ(CallWithoutInputManager(orbit), HYBR_OK);
  EXPECT_TRUE(Fired(orbit, "Exit Off"));
  ExpectNear({8, 0, 0}, PositionOf(*camera), 1e-5f);
}

}  // namespace
