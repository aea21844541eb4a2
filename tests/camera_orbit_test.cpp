// Camera Orbit: one move per activation, sized by frame time and distance; the
// distance it aims at; key fallbacks; target cameras and the orbited entity.
#include <initializer_list>
#include <string>

#include "tests/orbit_fixture.h"
#include "HyBehaviorHost.h"
#include "HyEntityHost.h"
#include "HyParameterSlotHost.h"

namespace {

constexpr char kCameraOrbit[] = "Camera Orbit";
// Key codes in the form SetKeyDown takes; the tests hold them down by number and do not go through
// key names.
constexpr int kLeft = 203, kRight = 205, kUp = 200, kDown = 208, kPageUp = 201, kPageDown = 209;
constexpr int kRightShift = 54, kNumpadMinus = 74, kNumpadPlus = 78;

// Builds on OrbitFixture for the host, the input state and the calls; it adds one complete move
// and a reader for the distance the block reports.
class CameraOrbitTest : public OrbitFixture {
 protected:
  // "In" once with these keys held.
  int Move(HyBehavior& orbit, std::initializer_list<int> keys, float deltaMs = 20.0f) {
    // The keys have to be down before the block is called and are released straight after it, so a
    // move never leaves a key held for the next one. The result is kept across the release.
    for (int key : keys) Input().SetKeyDown(key, true);
    Activate(orbit, "In");
    const int result = Call(orbit, deltaMs);
    Input().ReleaseAllKeys();
    return result;
  }
  // The block must have an output named "Distance": the index found is cast to an unsigned type
  // without a check. The -1 is a value no distance can have, so a copy that wrote nothing would
  // show up in the caller's comparison.
  static float DistanceOut(const HyBehavior& orbit) {
    const HyParameterSlot& slot = HyBehaviorHost::OutParameters(
        orbit)[static_cast<std::size_t>(HyBehaviorHost::FindOutParameter(orbit, "Distance"))];
    EXPECT_TRUE(HyParameterSlotHost::HasValue(slot));
    float distance = -1.0f;
    slot.CopyTo(&distance);
    return distance;
  }
};

// From (0, 0, -10) facing the origin, at 20 ms: s = 0.001 x 20 x 10 = 0.2 (0.6 with
// "Key Speed x2"). A sideways s lengthens the distance to sqrt(100 + s^2); the
// camera then moves forward by the excess: sqrt(100.04) - 10 = 0.0019998,
// sqrt(100.36) - 10 = 0.0179838. The zoom keys by default are "Numpad -" (in)
// and "Numpad +" (out).
struct MoveCase {
  const char* name;
  std::initializer_list<int> keys;
  float deltaMs;
  // Where the camera stands after the move, in world coordinates.
  LuVector at;
  // The value of the "Distance" output, which is the distance aimed at: zooming changes it, moving
  // sideways does not.
  float distance;
};
// Opposite keys cancel, and a frame time of 0 makes s = 0, so those rows end where they began even
// with keys held.
const MoveCase kMoveCases[] = {
    {"no key", {}, 20, {0, 0, -10}, 10},
    {"right", {kRight}, 20, {0.2f, 0, -9.9980002f}, 10},
    {"left", {kLeft}, 20, {-0.2f, 0, -9.9980002f}, 10},
    {"up", {kUp}, 20, {0, 0.2f, -9.9980002f}, 10},
    {"down", {kDown}, 20, {0, -0.2f, -9.9980002f}, 10},
    {"right, three times as fast", {kRight, kRightShift}, 20, {0.6f, 0, -9.9820162f}, 10},
    {"zoom in", {kNumpadMinus}, 20, {0, 0, -9.8f}, 9.8f},
    {"zoom out", {kNumpadPlus}, 20, {0, 0, -10.2f}, 10.2f},
    {"zoom in, three times as fast", {kNumpadMinus, kRightShift}, 20, {0, 0, -9.4f}, 9.4f},
    // Forward by 0.0019998 + 0.2; the distance aimed at is 10 - 0.2.
    {"right and zoom in", {kRight, kNumpadMinus}, 20, {0.2f, 0, -9.7980002f}, 9.8f},
    {"left and right", {kLeft, kRight}, 20, {0, 0, -10}, 10},
    {"up and down", {kUp, kDown}, 20, {0, 0, -10}, 10},
    {"zoom in and out", {kNumpadMinus, kNumpadPlus}, 20, {0, 0, -10}, 10},
    {"no frame time", {kRight, kNumpadMinus}, 0, {0, 0, -10}, 10},
};

TEST_F(CameraOrbitTest, OneMovePerActivation) {
  // Each case takes its own camera and block, because s grows with the distance: a start at 9.8
  // instead of 10 would give 0.196, not 0.2.
  for (const MoveCase& c : kMoveCases) {
    SCOPED_TRACE(c.name);
    HyCamera* camera = CameraAt({0, 0, -10});
    HyBehavior& orbit = Make(kCameraOrbit, camera);
    EXPECT_EQ(Move(orbit, c.keys, c.deltaMs), HYBR_OK);
    EXPECT_TRUE(Fired(orbit, "Out"));
    // Move only switches "In" on, so finding it off shows that the block consumed the activation.
    EXPECT_FALSE(IsOn(orbit, "In"));
    // The tolerance is tight enough to tell the order of steps. Turning before the forward move
    // would pull x from 0.2 to about 0.19996, which is 4e-5 off.
    ExpectNear(c.at, PositionOf(*camera), 2e-5f);
    EXPECT_NEAR(c.distance, DistanceOut(orbit), 2e-5f);
    EXPECT_TRUE(Faces(*camera, {0, 0, 0}));
  }
}

// The zoom rows use keys that differ from the defaults, so they show the fallback taking over. The
// rotation rows use keys that also work by default, so they show that a zero does not disable the
// key. The speed key moves nothing by itself, hence the added right key: 0.003 x 20 x 10 = 0.6.
TEST_F(CameraOrbitTest, SettingsThatReadZeroUseTheirFallbackKeys) {
  struct Case {
    const char* setting;
    std::initializer_list<int> keys;  // the fallback, with what shows its effect
    LuVector at;
  };
  const Case cases[] = {
      {"Key Zoom In", {kPageUp}, {0, 0, -9.8f}},
      {"Key Zoom Out", {kPageDown}, {0, 0, -10.2f}},
      {"Key Rotate Up", {kUp}, {0, 0.2f, -9.9980002f}},
      {"Key Rotate Down", {kDown}, {0, -0.2f, -9.9980002f}},
      {"Key Rotate Left", {kLeft}, {-0.2f, 0, -9.9980002f}},
      {"Key Rotate Right", {kRight}, {0.2f, 0, -9.9980002f}},
      {"Key Speed x2", {kRightShift, kRight}, {0.6f, 0, -9.9820162f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    HyCamera* camera = CameraAt({0, 0, -10});
    HyBehavior& orbit = Make(kCameraOrbit, camera);
    SetLocalInt(orbit, c.setting, 0);
    EXPECT_EQ(Move(orbit, c.keys), HYBR_OK);
    ExpectNear(c.at, PositionOf(*camera), 2e-5f);
  }
}

// Counterpart of the fallback test: with the settings left alone, page up and page down leave the
// distance at 10.
TEST_F(CameraOrbitTest, ZoomKeysByDefaultAreTheNumpadKeysNotTheirFallbacks) {
  struct Case {
    const char* name;
    int key;
    float distance;
  };
  const Case cases[] = {
      {"Numpad - zooms in", kNumpadMinus, 9.8f},
      {"Numpad + zooms out", kNumpadPlus, 10.2f},
      {"page up is no key of it", kPageUp, 10},
      {"page down is no key of it", kPageDown, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HyCamera* camera = CameraAt({0, 0, -10});
    HyBehavior& orbit = Make(kCameraOrbit, camera);
    EXPECT_EQ(Move(orbit, {c.key}), HYBR_OK);
    EXPECT_NEAR(c.distance, DistanceOut(orbit), 2e-5f);
  }
}

TEST_F(CameraOrbitTest, ATargetCameraHasItsEntityPutOnTheOrbitedEntityAndIsNotTurned) {
  Hy3dEntity* centre = host.Scene().CreateEntity("Centre");
  centre->SetPosition({1, 2, 3});
  HyTargetCamera* camera = host.Scene().CreateTargetCamera("TargetCamera");
  camera->SetPosition({0, 0, -10});
  Hy3dEntity* aimedAt = host.Scene().CreateEntity("Aim");
  aimedAt->SetPosition({4, 4, 4});
  Hy3dEntity* child = host.Scene().CreateEntity("AimChild");
  child->SetPosition({4, 5, 4});
  // The child sits (0, 1, 0) from its parent, an offset that must survive when the parent is moved
  // to (1, 2, 3).
  ASSERT_EQ(HyEntityHost::SetParent(*child, aimedAt), HY_OK);
  camera->SetCameraTarget(aimedAt);
  HyBehavior& orbit = Make(kCameraOrbit, camera);
  SetParam(orbit, "Target", "Centre");

  EXPECT_EQ(Move(orbit, {kRight}), HYBR_OK);
  ExpectNear({1, 2, 3}, PositionOf(*aimedAt), 1e-6f);
  ExpectNear({1, 3, 3}, PositionOf(*child), 1e-6f);  // its children go with it
  ExpectNear({0, 0, 1}, Forward(*camera), 1e-6f);    // no LookAt
  // D0 = |(0, 0, -10) - (1, 2, 3)| = sqrt(174); the aimed distance stays D0.
  EXPECT_NEAR(std::sqrt(174.0f), DistanceOut(orbit), 1e-4f);
  // s = 0.02 x sqrt(174) = 0.26381812 along its own x (still world +X).
  EXPECT_NEAR(0.02f * std::sqrt(174.0f), PositionOf(*camera).x, 1e-5f);
}

// No SetCameraTarget here, which is the one difference in setup that matters. The centre lies off
// the camera's starting line of sight, so facing it requires a turn.
TEST_F(CameraOrbitTest, ATargetCameraWithoutEntityIsTurnedLikeAnyCamera) {
  Hy3dEntity* centre = host.Scene().CreateEntity("Centre");
  centre->SetPosition({1, 2, 3});
  HyTargetCamera* camera = host.Scene().CreateTargetCamera("TargetCamera");
  camera->SetPosition({0, 0, -10});
  HyBehavior& orbit = Make(kCameraOrbit, camera);
  SetParam(orbit, "Target", "Centre");
  EXPECT_EQ(Move(orbit, {kUp}), HYBR_OK);
  EXPECT_TRUE(Faces(*camera, {1, 2, 3}));
  EXPECT_NEAR(std::sqrt(174.0f), Distance(PositionOf(*camera), {1, 2, 3}), 1e-3f);
}

// With the distance at 0 there is no direction to turn to and s is 0, so place and orientation are
// compared with zero tolerance. A NaN distance would fail the last check.
TEST_F(CameraOrbitTest, ACameraOnTheOrbitedPointStaysThere) {
  Hy3dEntity* centre = host.Scene().CreateEntity("Centre");
  centre->SetPosition({1, 2, 3});
  HyCamera* camera = CameraAt({1, 2, 3});
  HyBehavior& orbit = Make(kCameraOrbit, camera);
  SetParam(orbit, "Target", "Centre");
  EXPECT_EQ(Move(orbit, {kRight, kUp, kPageUp, kRightShift}), HYBR_OK);  // s = 0.003 x 20 x 0
  ExpectNear({1, 2, 3}, PositionOf(*camera), 0.0f);
  ExpectNear({0, 0, 1}, Forward(*camera), 0.0f);
  EXPECT_EQ(0.0f, DistanceOut(orbit));
}

// The error is returned, yet "Out" fires and "In" is cleared, so whatever is linked after the
// block still runs.
TEST_F(CameraOrbitTest, WithoutACameraOutStillFires) {
  HyBehavior& orbit = Make(kCameraOrbit, nullptr);
  EXPECT_EQ(Move(orbit, {kRight}), HYERR_NOTARGET);
  EXPECT_TRUE(Fired(orbit, "Out"));
  EXPECT_FALSE(IsOn(orbit, "In"));
}

// The right key really is down, so an unchanged position shows that the block did not read it. The
// turn towards the origin needs no keys and still happens; the distance is sqrt(3^2 + 10^2) =
// sqrt(109).
TEST_F(CameraOrbitTest, WithoutAnInputManagerNoKeyIsHeld) {
  HyCamera* camera = CameraAt({3, 0, -10});  // not yet facing the origin
  HyBehavior& orbit = Make(kCameraOrbit, camera);
  Input().SetKeyDown(kRight, true);
  Activate(orbit, "In");
  EXPECT_EQ(CallWithoutInputManager(orbit), HYBR_OK);
  ExpectNear({3, 0, -10}, PositionOf(*camera), 1e-6f);
  EXPECT_TRUE(Faces(*camera, {0, 0, 0}));
  EXPECT_NEAR(std::sqrt(109.0f), DistanceOut(orbit), 1e-5f);
}

}  // namespace
