// Mouse Camera Orbit: motion and wheel steps with their clamps, a camera that
// stays where the mouse left it, "Resume" during and after the return, and the
// block's shape following "Returns".
#include <string>

#include "tests/orbit_fixture.h"
#include "HyBehaviorHost.h"

namespace {

// Feeds mouse motion to the orbit block one frame at a time and checks the offsets, return codes,
// outputs and camera position that result. A test takes a block from the fixture, usually already
// started, prepares its settings, offsets or inputs, then calls Frame, which runs the block once
// on that motion. The preparation has to come before Frame, because the block acts on it within
// that call. Offsets carry over from frame to frame on the same block, so expected values after
// several frames are sums.
constexpr char kMouse[] = "Mouse Camera Orbit";

class MouseOrbit : public OrbitFixture {
 protected:
  // Table rows call this afresh, so that one row's offsets do not leak into the next. It also
  // repoints camera, so PositionOf(*camera) refers to the latest block's camera.
  HyBehavior& Started() {
    camera = CameraAt({10, 0, 0});
    HyBehavior& orbit = MakeOrbit(kMouse, camera);
    // EXPECT rather than ASSERT: gtest's ASSERT macros need a function returning void.
    EXPECT_EQ(Start(orbit), HYBR_ACTIVATENEXTFRAME);
    return orbit;
  }
  // One frame with this mouse motion (x, y) and wheel (z).
  int Frame(HyBehavior& orbit, const LuVector& motion) {
    Input().AddMouseMotion(motion.x, motion.y, motion.z);
    const int result = Call(orbit);
    // Closes the input frame so that this motion is not counted again by the next call; the tests
    // with a resting mouse depend on it.
    Input().EndFrame();
    return result;
  }

  HyCamera* camera = nullptr;
};

TEST_F(MouseOrbit, MotionTurnsAgainstItsSignWithinTheLimits) {
  struct Case {
    const char* name;
    // Positive x lowers dH and positive y lowers dV: y = -5 gives dV = +5 steps.
    LuVector motion;
    const char* limits;
    const char* minHorizontal;
    const char* maxHorizontal;
    LuVector expected;
  };
  const Case cases[] = {
      // dH - 10 x 0.034906588 = -0.34906588.
      {"right", {10, 0, 0}, "TRUE", "0:-180", "0:180", {-10 * kMoveStep, 0, 0}},
      {"down", {0, -5, 0}, "TRUE", "0:-180", "0:180", {0, 5 * kMoveStep, 0}},
      // Clamped to "Min Horizontal" -10 degrees = -0.17453292.
      {"right, clamped", {10, 0, 0}, "TRUE", "0:-10", "0:180", {-0.17453292f, 0, 0}},
      {"right, no limits", {10, 0, 0}, "FALSE", "0:-10", "0:180", {-10 * kMoveStep, 0, 0}},
      // Bounds crossed (min 30 degrees above max 10 degrees): the lower bound wins, 0.5235988.
      {"still, crossed bounds", {0, 0, 0}, "TRUE", "0:30", "0:10", {0.5235988f, 0, 0}},
      {"left, crossed bounds", {-10, 0, 0}, "TRUE", "0:30", "0:10", {0.5235988f, 0, 0}},
  };
  // The crossed rows fix the order of the clamp. Left by 10 gives +0.349; cut to the maximum
  // 0.1745 and then raised to the minimum, it ends at 0.5236, while the other order would end at
  // 0.1745. The still row shows that the clamp applies without motion too.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HyBehavior& orbit = Started();
    SetSetting(orbit, "Limits", c.limits);
    SetParam(orbit, "Min Horizontal", c.minHorizontal);
    SetParam(orbit, "Max Horizontal", c.maxHorizontal);
    ASSERT_EQ(Frame(orbit, c.motion), HYBR_ACTIVATENEXTFRAME);
    const LuVector offsets = Offsets(orbit);
    EXPECT_FLOAT_EQ(c.expected.x, offsets.x);
    EXPECT_FLOAT_EQ(c.expected.y, offsets.y);
    EXPECT_EQ(0.0f, offsets.z);
  }
}

TEST_F(MouseOrbit, TheWheelZoomsByATenthOfTheKeyScale) {
  struct Case {
    const char* name;
    float wheel;
    int frames;
    const char* limits;
    float expected;
  };
  const Case cases[] = {
      // 120 x 40 x 20 x 0.0001 = 9.6 closer.
      {"one notch in", 120, 1, "FALSE", -9.6f},
      {"one notch out", -120, 1, "FALSE", 9.6f},
      // -19.2 clamped to -"Zoom Max" = -10.
      {"two notches in, limits", 120, 2, "TRUE", -10.0f},
      // 9.6 x 5 = 48 clamped to -"Zoom Min" = 40.
      {"five notches out, limits", -120, 5, "TRUE", 40.0f},
      {"no wheel", 0, 1, "TRUE", 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HyBehavior& orbit = Started();
    SetSetting(orbit, "Limits", c.limits);
    // The wheel adds up over frames: five notches out pass 9.6, 19.2, 28.8 and 38.4 before the
    // fifth meets the limit.
    for (int i = 0; i < c.frames; ++i) ASSERT_EQ(Frame(orbit, {0, 0, c.wheel}), HYBR_ACTIVATENEXTFRAME);
    EXPECT_NEAR(c.expected, Offsets(orbit).z, 1e-5f);
  }
}

TEST_F(MouseOrbit, AStillMouseLeavesTheCameraWhereItIsWhateverReturnsSays) {
  for (const char* returns : {"TRUE", "FALSE"}) {
    SCOPED_TRACE(returns);
    HyBehavior& orbit = Started();
    SetSetting(orbit, "Returns", returns);
    ASSERT_EQ(Frame(orbit, {10, 0, 120}), HYBR_ACTIVATENEXTFRAME);
    const LuVector offsets = Offsets(orbit);
    const LuVector at = PositionOf(*camera);
    // Five frames are enough to expose an unwanted return: the turn of 0.349 would be used up by
    // five return steps of 0.0698.
    for (int i = 0; i < 5; ++i) ASSERT_EQ(Frame(orbit, {0, 0, 0}), HYBR_ACTIVATENEXTFRAME);
    ExpectNear(offsets, Offsets(orbit), 0.0f);
    ExpectNear(at, PositionOf(*camera), 1e-6f);
  }
}

TEST_F(MouseOrbit, MotionAndWheelAreIgnoredWhileReturning) {
  HyBehavior& orbit = Started();
  SetOffsets(orbit, {0.5f, 0, -2});
  Activate(orbit, "Off");
  // Steered, this frame would add 0.349 to dH, take 0.349 from dV and zoom 9.6 closer; only the
  // return step may show.
  ASSERT_EQ(Frame(orbit, {-10, 10, 120}), HYBR_ACTIVATENEXTFRAME);
  ExpectNear({0.5f - kReturnStep, 0, -2}, Offsets(orbit), 1e-7f);
}

TEST_F(MouseOrbit, ResumeDuringTheReturnHandsTheCameraBackToTheMouse) {
  HyBehavior& orbit = Started();
  SetOffsets(orbit, {0.5f, 0, 0});
  Activate(orbit, "Off");
  ASSERT_EQ(Frame(orbit, {}), HYBR_ACTIVATENEXTFRAME);
  ASSERT_EQ(Stopping(orbit), 1);

  Activate(orbit, "Resume");
  EXPECT_EQ(Frame(orbit, {10, 0, 0}), HYBR_ACTIVATENEXTFRAME);
  EXPECT_TRUE(Fired(orbit, "Exit Resume"));
  EXPECT_FALSE(Fired(orbit, "Exit Off"));
  // The block has to clear its own input, or the next frame would be handled as another "Resume".
  EXPECT_FALSE(IsOn(orbit, "Resume"));
  EXPECT_EQ(Stopping(orbit), 0);
  // The same call steers again: 0.5 - 0.0698 - 10 x 0.0349 = 0.08112094.
  EXPECT_FLOAT_EQ(0.5f - kReturnStep - 10 * kMoveStep, Offsets(orbit).x);
  // And the camera stays there while the mouse rests.
  ASSERT_EQ(Frame(orbit, {}), HYBR_ACTIVATENEXTFRAME);
  EXPECT_FLOAT_EQ(0.5f - kReturnStep - 10 * kMoveStep, Offsets(orbit).x);
}

TEST_F(MouseOrbit, ResumeAfterTheEndGoesOnFromRestWithTheStoredZoom) {
  HyBehavior& orbit = Started();
  SetOffsets(orbit, {0.1f, 0, -2});
  Activate(orbit, "Off");
  ASSERT_EQ(Frame(orbit, {}), HYBR_ACTIVATENEXTFRAME);  // 0.1 -> 0.0302
  ASSERT_EQ(Frame(orbit, {}), HYBR_OK);                 // -> 0: ended
  ASSERT_TRUE(Fired(orbit, "Exit Off"));

  Activate(orbit, "Resume");
  // The ended block returned HYBR_OK, so this result shows that it asks for frames again.
  EXPECT_EQ(Frame(orbit, {0, 0, 0}), HYBR_ACTIVATENEXTFRAME);
  EXPECT_TRUE(Fired(orbit, "Exit Resume"));
  EXPECT_EQ(Stopping(orbit), 0);
  // The return brings back only the angles, so the zoom of -2 outlives the end of the block.
  ExpectNear({0, 0, -2}, Offsets(orbit), 0.0f);
  ExpectNear({8, 0, 0}, PositionOf(*camera), 1e-5f);  // at rest, 10 - 2 from the target
  ASSERT_EQ(Frame(orbit, {-10, 0, 0}), HYBR_ACTIVATENEXTFRAME);
  EXPECT_FLOAT_EQ(10 * kMoveStep, Offsets(orbit).x);
}

TEST_F(MouseOrbit, ResumeWhileOrbitingOnlyFiresItsOutput) {
  HyBehavior& orbit = Started();
  SetOffsets(orbit, {0.2f, 0, 0});
  Activate(orbit, "Resume");
  EXPECT_EQ(Frame(orbit, {}), HYBR_ACTIVATENEXTFRAME);
  EXPECT_TRUE(Fired(orbit, "Exit Resume"));
  // An offset of exactly 0.2 shows that "Resume" neither restarts the orbit nor takes a return
  // step.
  ExpectNear({0.2f, 0, 0}, Offsets(orbit), 0.0f);
}

TEST_F(MouseOrbit, ResumeBeforeAnyOnStartsWhereTheCameraStands) {
  camera = CameraAt({0, 3, -4});
  HyBehavior& orbit = MakeOrbit(kMouse, camera);
  // No Start here: the block's initial values still hold the kNotStarted marker when "Resume"
  // arrives, so this call has to measure the camera first.
  Activate(orbit, "Resume");
  EXPECT_EQ(Frame(orbit, {}), HYBR_ACTIVATENEXTFRAME);
  EXPECT_TRUE(Fired(orbit, "Exit Resume"));
  ExpectNear({0, 3, -4}, PositionOf(*camera), 1e-5f);  // not thrown to the marker's numbers
  const LuVector start = Initial(orbit);
  EXPECT_NE(start.x, kNotStarted);
  // The z of the initial values is the radius: sqrt(9 + 16) = 5.
  EXPECT_NEAR(5.0f, start.z, 1e-5f);
  // The camera starts acos(3/5) = 0.927 from +Y, so a turn of -0.349 leaves it at 0.578, short of
  // the pole.
  ASSERT_EQ(Frame(orbit, {0, 10, 0}), HYBR_ACTIVATENEXTFRAME);  // and the mouse steers it
  EXPECT_FLOAT_EQ(-10 * kMoveStep, Offsets(orbit).y);
  EXPECT_NEAR(5.0f, Distance(PositionOf(*camera), {0, 0, 0}), 1e-5f);
}

TEST_F(MouseOrbit, EditedReturnsRemovesAndRestoresResume) {
  HyBehavior& orbit = MakeOrbit(kMouse, nullptr);
  struct Step {
    const char* returns;
    int triggers;  // inputs and outputs each
  };
  const Step steps[] = {
      {"TRUE", 3},                // as declared: nothing to add
      {"FALSE", 2},               // "Resume" and "Exit Resume" removed
      {"FALSE", 2}, {"TRUE", 3},  // added back as input 2 and output 2
      {"TRUE", 3},
  };
  // The steps share one block and depend on their order. A repeated value checks that a second
  // edit neither removes nor adds a trigger again.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.returns);
    SetSetting(orbit, "Returns", s.returns);
    EXPECT_EQ(host.SendMessage(orbit, HYMSG_SETTINGSEDITED), 0);
    EXPECT_EQ(orbit.GetInputCount(), s.triggers);
    EXPECT_EQ(orbit.GetOutputCount(), s.triggers);
    // The triggers that stay keep their indices in both shapes.
    EXPECT_EQ(HyBehaviorHost::GetInputName(orbit, 0), "On");
    EXPECT_EQ(HyBehaviorHost::GetOutputName(orbit, 1), "Exit Off");
    if (s.triggers == 3) {
      EXPECT_EQ(HyBehaviorHost::GetInputName(orbit, 2), "Resume");
      EXPECT_EQ(HyBehaviorHost::GetOutputName(orbit, 2), "Exit Resume");
    }
  }
}

TEST_F(MouseOrbit, WithoutResumeTheBlockStillRunsAndReturns) {
  HyBehavior& orbit = Started();
  SetSetting(orbit, "Returns", "FALSE");
  host.SendMessage(orbit, HYMSG_SETTINGSEDITED);
  ASSERT_EQ(orbit.GetInputCount(), 2);
  ASSERT_EQ(Frame(orbit, {10, 0, 0}), HYBR_ACTIVATENEXTFRAME);
  EXPECT_FLOAT_EQ(-10 * kMoveStep, Offsets(orbit).x);
  Activate(orbit, "Off");
  // With "Returns" at FALSE, "Off" ends the block in a single call; stepping back from -0.349
  // would have taken about five.
  EXPECT_EQ(Frame(orbit, {}), HYBR_OK);
  EXPECT_TRUE(Fired(orbit, "Exit Off"));
}

}  // namespace
