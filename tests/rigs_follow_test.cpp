// Follow through the real rigs module and host: the goal in the target's frame
// or the world's, the damping as a time constant in scene time, a moving
// target trailed alike at any frame time, the aim, and what happens without
// an owner or a target.
#include <cmath>

#include "tests/support/HostFixture.h"

namespace {

class Follow : public RigsFixture {
 protected:
  void SetUp() override {
    RigsFixture::SetUp();
    ball = host.Scene().CreateEntity("Ball");
    cam = host.Scene().CreateCamera("Cam");
  }

  HyBehavior& MakeFollow(std::string_view damping) {
    HyBehavior& follow = Make("Follow", cam);
    SetParam(follow, "Target", "Ball");
    SetParam(follow, "Damping (s)", damping);
    Activate(follow, "On");
    return follow;
  }

  LuVector Position(const Hy3dEntity& entity) const {
    LuVector p;
    entity.GetPosition(&p);
    return p;
  }

  Hy3dEntity* ball = nullptr;
  HyCamera* cam = nullptr;
};

void ExpectNear(const LuVector& a, const LuVector& b, float tolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST_F(Follow, RigidPlacesAtTheOffsetInTheTargetsFrameOrTheWorldsAndAims) {
  ball->SetPosition({1, 0, 0});
  ball->LookAt({2, 0, 0});  // the ball faces +X: its right is -Z, its back -X
  struct Case {
    const char* inTargetFrame;
    LuVector expected;  // ball (1,0,0) + offset (0,2,-6) along its axes or the world's
  } cases[] = {
      {.inTargetFrame = "TRUE", .expected = {1 - 6, 2, 0}},
      {.inTargetFrame = "FALSE", .expected = {1, 2, -6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inTargetFrame);
    HyBehavior& follow = MakeFollow("0");
    SetParam(follow, "Offset In Target Frame", c.inTargetFrame);
    EXPECT_EQ(Call(follow, 20.0f), HYBR_ACTIVATENEXTFRAME);
    EXPECT_TRUE(Fired(follow, "Exit On"));
    ExpectNear(Position(*cam), c.expected, 1e-5f);
    LuVector forward;
    cam->GetAxes(&forward, nullptr, nullptr);
    const LuVector towards = LuVector(1, 0, 0) - c.expected;
    const float length = std::sqrt(towards.x * towards.x + towards.y * towards.y + towards.z * towards.z);
    ExpectNear(forward, towards * (1.0f / length), 1e-5f);
  }
}

TEST_F(Follow, AfterOneTimeConstantTheGapIsOneOverE) {
  // Goal (0,2,-6) from a still ball at the origin; the camera starts 10 above it.
  cam->SetPosition({0, 12, -6});
  HyBehavior& follow = MakeFollow("0.3");
  Call(follow, 10.0f);  // "On": time 0, nothing closed yet
  EXPECT_FLOAT_EQ(Position(*cam).y, 12.0f);
  for (int frame = 0; frame < 30; ++frame) {
    if (frame == 15) Activate(follow, "On");  // again while running: no pause
    Call(follow, 10.0f);                      // 30 x 10 ms = 0.3 s
  }
  // gap = 10 * (exp(-0.01 / 0.3))^30 = 10 / e
  EXPECT_NEAR(Position(*cam).y - 2.0f, 10.0f / std::exp(1.0f), 1e-4f);
}

TEST_F(Follow, TheEndDoesNotDependOnTheFrameTime) {
  // From (5,0,5) to the goal (0,2,-6) of a still ball at the origin: 1 s
  // after "On" with a time constant of 0.4 s, e^-2.5 of the gap (5,-2,11) is left.
  const LuVector start{5, 0, 5}, goal{0, 2, -6};
  for (const float ms : {10.0f, 20.0f, 50.0f}) {
    SCOPED_TRACE(ms);
    cam->SetPosition(start);
    HyBehavior& follow = MakeFollow("0.4");
    Call(follow, 1000.0f);  // "On", after a frame of any length: time 0
    for (float t = 0.0f; t + ms / 2 < 1000.0f; t += ms) Call(follow, ms);
    ExpectNear(Position(*cam), goal + (start - goal) * std::exp(-2.5f), 1e-4f);
  }
}

TEST_F(Follow, AMovingTargetIsTrailedByItsSpeedTimesTheDampingAtAnyFrameTime) {
  // The ball goes 5 units a second along +X from "On", the camera starting at
  // its goal: 1 s later it trails by 5 * 0.3 * (1 - e^(-1 / 0.3)) = 1.4465.
  for (const float ms : {10.0f, 20.0f, 50.0f}) {
    SCOPED_TRACE(ms);
    ball->SetPosition({0, 0, 0});
    cam->SetPosition({0, 2, -6});
    HyBehavior& follow = MakeFollow("0.3");
    Call(follow, ms);  // "On": time 0
    float t = 0.0f;
    while (t + ms / 2 < 1000.0f) {
      t += ms;
      ball->SetPosition({0.005f * t, 0, 0});
      Call(follow, ms);
    }
    EXPECT_NEAR(Position(*ball).x - Position(*cam).x, 1.5f * (1.0f - std::exp(-1.0f / 0.3f)), 1e-4f);
  }
}

TEST_F(Follow, OffEndsWithoutMovingAndMissingObjectsAreReported) {
  HyBehavior& follow = MakeFollow("0");
  Activate(follow, "Off");
  EXPECT_EQ(Call(follow), HYBR_OK);
  EXPECT_TRUE(Fired(follow, "Exit Off"));
  ExpectNear(Position(*cam), {0, 0, 0}, 0.0f);

  HyBehavior& untargeted = MakeFollow("0");
  Unset(untargeted, "Target");
  EXPECT_EQ(Call(untargeted), HYERR_NOINPUTOBJECT);

  HyBehavior& ownerless = Make("Follow", nullptr);
  Activate(ownerless, "On");
  EXPECT_EQ(Call(ownerless), HYERR_NOTARGET);
  EXPECT_TRUE(IsOn(ownerless, "On"));  // nothing done before the owner check
}

}  // namespace
