// Vertigo, the dolly-zoom: the camera's travel and field of view over the
// steps, the effect run frame by frame through a "Loop Out" -> "Loop In" link,
// and the starts and steps that cannot run.
#include <cmath>

#include "tests/support/HostFixture.h"
#include "HyBehaviorHost.h"
#include "HyFrameObserver.h"

namespace {

constexpr float kFov = 0.87266463f;  // 50 degrees, the camera's start
// tan(fov / 2) * 10 = 4.6630766: the half-width at the focal depth 10, kept
// throughout the effect.
constexpr float kFovAtDepth5 = 1.5010904f;   // 2 atan(4.6630766 / 5)
constexpr float kFovAtDepth20 = 0.4581234f;  // 2 atan(4.6630766 / 20)

class Vertigo : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    // Turned to look along the world's +X, so only its own axes give the
    // right depths; the focal entity stands 10 straight ahead.
    camera = host.Scene().CreateCamera("Cam");
    camera->LookAt({1.0f, 0.0f, 0.0f});
    camera->SetFieldOfView(kFov);
    focal = host.Scene().CreateEntity("Focal");
    focal->SetPosition({10.0f, 0.0f, 0.0f});
  }

  HyBehavior& Effect(const char* frames, const char* forward = "TRUE", const char* amount = "50",
                     const char* curve = "0,0;1,1") {
    HyBehavior& block = Make("Vertigo", camera);
    SetParam(block, "Focal Point", "Focal");
    SetParam(block, "Number of Frames", frames);
    SetParam(block, "Forward", forward);
    SetParam(block, "Distortion Amount", amount);
    SetParam(block, "Progression Curve", curve);
    return block;
  }

  // "In": the effect is prepared and "Loop Out" fired; the camera is untouched.
  void Start(HyBehavior& block) {
    const LuVector before = camera->GetWorldPosition();
    const float fovBefore = camera->GetFieldOfView();
    Activate(block, "In");
    EXPECT_EQ(Call(block), HYBR_OK);
    EXPECT_FALSE(IsOn(block, "In"));
    EXPECT_TRUE(Fired(block, "Loop Out"));
    EXPECT_FALSE(Fired(block, "Out"));
    EXPECT_EQ(camera->GetWorldPosition(), before);
    EXPECT_EQ(camera->GetFieldOfView(), fovBefore);
  }

  // One "Loop In"; returns the block's result.
  int Step(HyBehavior& block) {
    Activate(block, "Loop In");
    const int result = Call(block);
    EXPECT_FALSE(IsOn(block, "Loop In"));
    return result;
  }

  // count steps that all succeed; "Out" fires on the last only.
  void Steps(HyBehavior& block, int count, bool endsWithOut) {
    for (int i = 1; i <= count; ++i) {
      ASSERT_EQ(Step(block), HYBR_OK) << "step " << i;
      const bool last = endsWithOut && i == count;
      ASSERT_EQ(Fired(block, "Out"), last) << "step " << i;
      ASSERT_EQ(Fired(block, "Loop Out"), !last) << "step " << i;
    }
  }

  // The focal entity's depth along the camera's own Z axis.
  float Depth() const {
    LuVector p;
    focal->GetPosition(&p, camera);
    return p.z;
  }

  HyCamera* camera = nullptr;
  Hy3dEntity* focal = nullptr;
};

TEST_F(Vertigo, KeepsTheFocalHalfWidthWhileTravelling) {
  struct Case {
    const char* name;
    const char* forward;
    const char* amount;
    const char* curve;
    LuVector focalAt;  // world position
    float depth;       // after the last step
    float fov;
  };
  const Case cases[] = {
      // Forward: 50 % of the depth towards it, 10 -> 5.
      {"forward", "TRUE", "50", "0,0;1,1", {10, 0, 0}, 5.0f, kFovAtDepth5},
      // Backward: 0.5 / (1 - 0.5) = 1 times the depth away, 10 -> 20.
      {"backward", "FALSE", "50", "0,0;1,1", {10, 0, 0}, 20.0f, kFovAtDepth20},
      // No travel: every step sets the start field of view again.
      {"no distortion", "TRUE", "0", "0,0;1,1", {10, 0, 0}, 10.0f, kFov},
      {"flat curve", "TRUE", "50", "0,0;1,0", {10, 0, 0}, 10.0f, kFov},
      // Only the depth counts: an entity off the axis at depth 10 gives the same.
      {"off the axis", "TRUE", "50", "0,0;1,1", {10, -2, 3}, 5.0f, kFovAtDepth5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    camera->SetPosition({0.0f, 0.0f, 0.0f});
    camera->SetFieldOfView(kFov);
    focal->SetPosition(c.focalAt);
    HyBehavior& block = Effect("100", c.forward, c.amount, c.curve);
    Start(block);
    Steps(block, 100, true);
    EXPECT_NEAR(Depth(), c.depth, 1e-3f);
    EXPECT_NEAR(camera->GetFieldOfView(), c.fov, 1e-4f);
  }
}

// The field of view is not range-checked: whatever finite angle the camera
// holds enters tan and atan as it is, the camera travels as usual, and the
// last step sets 2 atan(tan(fov / 2) x 10 / 5), the depth going 10 -> 5.
TEST_F(Vertigo, AnyFiniteFieldOfViewFollowsTheFormula) {
  struct Case {
    const char* name;
    float fov;       // the camera's at "In"
    float finalFov;  // after the last step
  };
  const Case cases[] = {
      // Half-width tan(0) x 10 = 0: every step sets 0.
      {.name = "zero", .fov = 0.0f, .finalFov = 0.0f},
      // Half-width -4.6630766: the 50-degree case with its sign turned.
      {.name = "negative", .fov = -kFov, .finalFov = -kFovAtDepth5},
      // Float pi / 2 lies just above the true one: tan = -22877332, half-width
      // -2.2877334e8, and 2 atan(-4.5754667e7) = -3.1415927.
      {.name = "pi", .fov = 3.1415927f, .finalFov = -3.1415927f},
      // tan(1.6) x 10 = -342.32507; 2 atan(-342.32507 / 5) = -3.1123827.
      {.name = "just above pi", .fov = 3.2f, .finalFov = -3.1123827f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    camera->SetPosition({0.0f, 0.0f, 0.0f});
    ASSERT_EQ(camera->SetFieldOfView(c.fov), HY_OK);
    HyBehavior& block = Effect("100");
    Start(block);
    Steps(block, 100, true);
    EXPECT_NEAR(Depth(), 5.0f, 1e-3f);
    EXPECT_NEAR(camera->GetFieldOfView(), c.finalFov, 1e-4f);
  }
}

TEST_F(Vertigo, OneFrameDoesTheWholeTravelInOneStep) {
  HyBehavior& block = Effect("1");
  Start(block);
  Steps(block, 1, true);
  EXPECT_NEAR(Depth(), 5.0f, 1e-5f);  // movement 5 * (y(1) - y(0)) = 5
  EXPECT_NEAR(camera->GetFieldOfView(), kFovAtDepth5, 1e-5f);
}

// Without a curve the travel progresses evenly; "Number of Frames", "Forward"
// and "Distortion Amount" without a value take their declared defaults.
TEST_F(Vertigo, WithoutValuesRunsTheDeclaredDefaultsAlongAStraightCurve) {
  HyBehavior& block = Make("Vertigo", camera);
  SetParam(block, "Focal Point", "Focal");
  for (const char* name : {"Number of Frames", "Forward", "Distortion Amount", "Progression Curve"}) Unset(block, name);
  Start(block);
  Steps(block, 100, true);            // 100 frames
  EXPECT_NEAR(Depth(), 5.0f, 1e-3f);  // forward, 50 %
  EXPECT_NEAR(camera->GetFieldOfView(), kFovAtDepth5, 1e-4f);
}

TEST_F(Vertigo, InRestartsFromWhereTheCameraStands) {
  HyBehavior& block = Effect("100");
  Start(block);
  Steps(block, 50, false);  // half-way: depth 7.5
  ASSERT_NEAR(Depth(), 7.5f, 1e-3f);
  Activate(block, "In");
  EXPECT_EQ(Call(block), HYBR_OK);
  EXPECT_TRUE(Fired(block, "Loop Out"));
  Steps(block, 100, true);
  // The half-width at depth 7.5 is still 4.6630766; depth 7.5 * 0.5 = 3.75,
  // so the field of view ends at 2 atan(4.6630766 / 3.75).
  EXPECT_NEAR(Depth(), 3.75f, 1e-3f);
  EXPECT_NEAR(camera->GetFieldOfView(), 1.7870113f, 1e-4f);
}

// Linked "Loop Out" -> "Loop In" one frame later, the host runs the effect on
// its own: one start and N steps, "Out" on the N-th.
TEST_F(Vertigo, RunsFrameByFrameThroughALoopLink) {
  struct Counter : HyFrameObserver {
    const HyBehavior* block = nullptr;
    int calls = 0, loopOuts = 0, outs = 0, callOfOut = 0;
    void OnBlockCall(int, const HyBehavior& b, int result) override {
      if (&b != block) return;
      ++calls;
      EXPECT_EQ(result, HYBR_OK);
    }
    void OnOutputFired(int, const HyBehavior& b, int output) override {
      if (&b != block) return;
      if (HyBehaviorHost::GetOutputName(b, output) == "Loop Out") ++loopOuts;
      if (HyBehaviorHost::GetOutputName(b, output) == "Out") ++outs, callOfOut = calls;
    }
    void OnOutputParameter(int, const HyBehavior&, int) override {}
    void OnFrameEnd(int) override {}
  } counter;

  HyBehavior& block = Effect("10");
  std::string error;
  ASSERT_TRUE(host.Link(&block, HyBehaviorHost::FindOutput(block, "Loop Out"), &block,
                        HyBehaviorHost::FindInput(block, "Loop In"), 1, &error))
      << error;
  counter.block = &block;
  host.SetObserver(&counter);
  Activate(block, "In");
  for (int frame = 0; frame < 30; ++frame) host.RunFrame(20.0f);
  host.SetObserver(nullptr);

  EXPECT_EQ(counter.calls, 11);     // the start and 10 steps, then the host stops calling
  EXPECT_EQ(counter.loopOuts, 10);  // the start and steps 1 to 9
  EXPECT_EQ(counter.outs, 1);
  EXPECT_EQ(counter.callOfOut, 11);
  EXPECT_NEAR(Depth(), 5.0f, 1e-4f);
  EXPECT_NEAR(camera->GetFieldOfView(), kFovAtDepth5, 1e-4f);
}

// A start that has nothing to count, nothing to frame or no finite value to
// work with ends at once: "Out" fires, no step follows, and the camera keeps
// its place and field of view.
TEST_F(Vertigo, AStartThatCannotRunEndsAtOnce) {
  struct Case {
    const char* name;
    const char* frames;
    const char* forward;
    const char* amount;
    LuVector focalAt;
    float fov;
  };
  const Case cases[] = {
      {"no frames", "0", "TRUE", "50", {10, 0, 0}, kFov},
      {"negative frames", "-3", "TRUE", "50", {10, 0, 0}, kFov},
      {"100 % backwards: 1 / (1 - 1) has no finite travel", "100", "FALSE", "100", {10, 0, 0}, kFov},
      {"focal entity in the camera's plane: no depth to frame", "100", "TRUE", "50", {0, 0, 4}, kFov},
      // tan(pi / 2) = -22877332 in floats, x 1e32 = -2.3e39: beyond the float
      // range, so the half-width is not finite (the travel, 5e31, is).
      {"half-width overflows: field of view pi at depth 1e32", "100", "TRUE", "50", {1e32f, 0, 0}, 3.1415927f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    camera->SetPosition({0.0f, 0.0f, 0.0f});
    camera->SetFieldOfView(c.fov);
    focal->SetPosition(c.focalAt);
    HyBehavior& block = Effect(c.frames, c.forward, c.amount);
    Activate(block, "In");
    EXPECT_EQ(Call(block), HYBR_OK);
    EXPECT_FALSE(IsOn(block, "In"));
    EXPECT_TRUE(Fired(block, "Out"));
    EXPECT_FALSE(Fired(block, "Loop Out"));
    // A "Loop In" afterwards finds no effect under way.
    EXPECT_EQ(Step(block), HYBR_OK);
    EXPECT_FALSE(Fired(block, "Out"));
    EXPECT_FALSE(Fired(block, "Loop Out"));
    EXPECT_EQ(camera->GetWorldPosition(), (LuVector{0, 0, 0}));
    EXPECT_EQ(camera->GetFieldOfView(), c.fov);
  }
}

TEST_F(Vertigo, LoopInBeforeAnyInDoesNothing) {
  HyBehavior& block = Effect("100");
  EXPECT_EQ(Step(block), HYBR_OK);
  EXPECT_FALSE(Fired(block, "Out"));
  EXPECT_FALSE(Fired(block, "Loop Out"));
  EXPECT_EQ(camera->GetWorldPosition(), (LuVector{0, 0, 0}));
  EXPECT_EQ(camera->GetFieldOfView(), kFov);
}

TEST_F(Vertigo, FocalEntityInTheCameraPlaneAtAStepKeepsTheFieldOfView) {
  HyBehavior& block = Effect("4");
  Start(block);
  Steps(block, 1, false);  // depth 10 - 1.25 = 8.75
  const float fov = camera->GetFieldOfView();
  const LuVector cameraAt = camera->GetWorldPosition();
  focal->SetPosition({cameraAt.x + 1.25f, 0.0f, 6.0f});  // beside the camera once it has moved 1.25
  Steps(block, 1, false);
  EXPECT_NEAR(Depth(), 0.0f, 1e-5f);
  EXPECT_EQ(camera->GetFieldOfView(), fov);
  Steps(block, 2, true);  // the count went on: two steps remain
}

TEST_F(Vertigo, MissingFocalEntityStopsTheStartOrTheStep) {
  HyBehavior& block = Effect("4");
  SetParam(block, "Focal Point", "");
  Activate(block, "In");
  EXPECT_EQ(Call(block), HYERR_NOINPUTOBJECT);
  EXPECT_TRUE(IsOn(block, "In"));
  EXPECT_FALSE(Fired(block, "Loop Out"));

  SetParam(block, "Focal Point", "Focal");
  Start(block);
  Steps(block, 1, false);  // depth 10 - 5 / 4 = 8.75
  const float fov = camera->GetFieldOfView();
  SetParam(block, "Focal Point", "");
  // The step has moved the camera before it finds no focal entity: it returns
  // with the field of view, the count and the curve position unchanged.
  EXPECT_EQ(Step(block), HYERR_NOINPUTOBJECT);
  EXPECT_FALSE(Fired(block, "Out"));
  EXPECT_FALSE(Fired(block, "Loop Out"));
  EXPECT_EQ(camera->GetFieldOfView(), fov);
  SetParam(block, "Focal Point", "Focal");
  EXPECT_NEAR(Depth(), 7.5f, 1e-4f);
  // Three steps remain, the first over the same stretch of curve again:
  // 7.5 - 3 * 1.25 = 3.75.
  Steps(block, 3, true);
  EXPECT_NEAR(Depth(), 3.75f, 1e-4f);
}

TEST_F(Vertigo, WithoutATargetNothingHappens) {
  HyBehavior& block = Make("Vertigo", nullptr);
  Activate(block, "In");
  EXPECT_EQ(Call(block), HYERR_NOTARGET);
  EXPECT_TRUE(IsOn(block, "In"));
  EXPECT_FALSE(Fired(block, "Loop Out"));
}

}  // namespace
