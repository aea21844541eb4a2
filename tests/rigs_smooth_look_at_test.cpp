// Smooth Look At through the real rigs module and host: the angle to the
// target closed with a time constant in scene time along the great circle, a
// target going round trailed alike at any frame time, the roll kept as the host's LookAt keeps it, and what happens
// without an owner, a target or a damping.
#include <cmath>

#include "tests/support/HostFixture.h"

namespace {

constexpr float kPi = 3.14159265f;

void ExpectNear(const LuVector& a, const LuVector& b, float tolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

class SmoothLookAt : public RigsFixture {
 protected:
  void SetUp() override {
    RigsFixture::SetUp();
    ball = host.Scene().CreateEntity("Ball");
    cam = host.Scene().CreateCamera("Cam");
  }

  // damping null: left without a value, so the block's fallback shows.
  HyBehavior& MakeLookAt(const char* damping) {
    HyBehavior& look = Make("Smooth Look At", cam);
    SetParam(look, "Target", "Ball");
    if (damping) {
      SetParam(look, "Damping (s)", damping);
    } else {
      Unset(look, "Damping (s)");
    }
    Activate(look, "On");
    return look;
  }

  LuVector Forward(const Hy3dEntity& entity) const {
    LuVector forward;
    entity.GetAxes(&forward, nullptr, nullptr);
    return forward;
  }
  LuVector Up(const Hy3dEntity& entity) const {
    LuVector up;
    entity.GetAxes(nullptr, &up, nullptr);
    return up;
  }
  // Angle between the camera's forward axis and the way to the ball, radians.
  float AngleToBall() const {
    LuVector position, aim;
    cam->GetPosition(&position);
    ball->GetPosition(&aim);
    LuVector wanted = aim - position;
    Normalize(wanted);
    const LuVector forward = Forward(*cam);
    return std::atan2(Magnitude(Cross(forward, wanted)), Dot(forward, wanted));
  }

  Hy3dEntity* ball = nullptr;
  HyCamera* cam = nullptr;
};

TEST_F(SmoothLookAt, AfterOneTimeConstantTheAngleIsOneOverEAlongTheGreatCircle) {
  struct Case {
    const char* name;
    const char* damping;  // null: the fallback
    int frames;           // of 10 ms: one time constant
    LuVector ball;        // seen from the camera at the origin facing +Z
    float startAngle;     // radians
    LuVector plane;       // normal of the great circle the forward axis stays in
  } cases[] = {
      {.name = "to the side",
       .damping = "0.3",
       .frames = 30,
       .ball = {10 * std::sin(1.0f), 0, 10 * std::cos(1.0f)},
       .startAngle = 1.0f,
       .plane = {0, 1, 0}},
      {.name = "above",
       .damping = "0.3",
       .frames = 30,
       .ball = {0, 10 * std::sin(0.8f), 10 * std::cos(0.8f)},
       .startAngle = 0.8f,
       .plane = {1, 0, 0}},
      {.name = "straight behind",
       .damping = "0.3",
       .frames = 30,
       .ball = {0, 0, -10},
       .startAngle = kPi,
       .plane = {0, 1, 0}},
      {.name = "fallback damping 0.2 s",
       .damping = nullptr,
       .frames = 20,
       .ball = {10 * std::sin(1.0f), 0, 10 * std::cos(1.0f)},
       .startAngle = 1.0f,
       .plane = {0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cam->SetOrientation({0, 0, 1}, {0, 1, 0});
    ball->SetPosition(c.ball);
    HyBehavior& look = MakeLookAt(c.damping);
    EXPECT_EQ(Call(look, 10.0f), HYBR_ACTIVATENEXTFRAME);  // "On": time 0
    EXPECT_NEAR(AngleToBall(), c.startAngle, 1e-5f);
    for (int frame = 0; frame < c.frames; ++frame) EXPECT_EQ(Call(look, 10.0f), HYBR_ACTIVATENEXTFRAME);
    // angle = start * (exp(-0.01 / tau))^(tau / 0.01) = start / e
    EXPECT_NEAR(AngleToBall(), c.startAngle / std::exp(1.0f), 1e-4f);
    EXPECT_NEAR(Dot(Forward(*cam), c.plane), 0.0f, 1e-5f);
  }
}

TEST_F(SmoothLookAt, EndsWhereOneLookAtEndsRollIncluded) {
  // A rolled camera: its up leans towards +X. The reference turns once with the host's LookAt.
  Hy3dEntity* reference = host.Scene().CreateEntity("Reference");
  ball->SetPosition({4, 3, 5});
  const struct {
    const char* damping;
    int frames;                         // of 10 ms
  } runs[] = {{"0", 1}, {"0.1", 200}};  // rigid; 20 time constants leave e^-20 of the angle
  for (const auto& run : runs) {
    SCOPED_TRACE(run.damping);
    cam->SetOrientation({0, 0, 1}, {0.3f, 1, 0});
    reference->SetOrientation({0, 0, 1}, {0.3f, 1, 0});
    reference->LookAt({4, 3, 5});
    HyBehavior& look = MakeLookAt(run.damping);
    for (int frame = 0; frame < run.frames; ++frame) Call(look, 10.0f);
    ExpectNear(Forward(*cam), Forward(*reference), 1e-5f);
    ExpectNear(Up(*cam), Up(*reference), 1e-5f);
  }
}

TEST_F(SmoothLookAt, TheEndDoesNotDependOnTheFrameTime) {
  // The ball 1 radian to the side: 1 s after "On" with a time constant of
  // 0.4 s, e^-2.5 of the angle is left, whatever the frame time.
  ball->SetPosition({10 * std::sin(1.0f), 0, 10 * std::cos(1.0f)});
  LuVector ups[3];
  const float frameTimes[] = {10.0f, 20.0f, 50.0f};
  for (int r = 0; r < 3; ++r) {
    const float ms = frameTimes[r];
    SCOPED_TRACE(ms);
    cam->SetOrientation({0, 0, 1}, {0.3f, 1, 0});
    HyBehavior& look = MakeLookAt("0.4");
    Call(look, 1000.0f);  // "On", after a frame of any length: time 0
    for (float t = 0.0f; t + ms / 2 < 1000.0f; t += ms) Call(look, ms);
    EXPECT_NEAR(AngleToBall(), std::exp(-2.5f), 1e-4f);
    ups[r] = Up(*cam);
  }
  ExpectNear(ups[0], ups[1], 1e-5f);
  ExpectNear(ups[0], ups[2], 1e-5f);
}

TEST_F(SmoothLookAt, ATargetGoingRoundIsTrailedByItsRateTimesTheDampingAtAnyFrameTime) {
  // From "On" the ball goes round the camera at 0.5 rad/s, 10 away, the
  // camera facing it at first: 1 s later it trails by 0.5 * 0.2 * (1 - e^-5)
  // = 0.09933 rad.
  for (const float ms : {10.0f, 20.0f, 50.0f}) {
    SCOPED_TRACE(ms);
    cam->SetOrientation({0, 0, 1}, {0, 1, 0});
    ball->SetPosition({0, 0, 10});
    HyBehavior& look = MakeLookAt("0.2");
    Call(look, ms);  // "On": time 0
    float t = 0.0f;
    while (t + ms / 2 < 1000.0f) {
      t += ms;
      const float angle = 0.0005f * t;
      ball->SetPosition({10 * std::sin(angle), 0, 10 * std::cos(angle)});
      Call(look, ms);
    }
    EXPECT_NEAR(AngleToBall(), 0.1f * (1.0f - std::exp(-5.0f)), 1e-4f);
    EXPECT_NEAR(Dot(Forward(*cam), {0, 1, 0}), 0.0f, 1e-5f);  // level: it turned about up only
  }
}

TEST_F(SmoothLookAt, OffEndsWithoutTurningAndMissingObjectsAreReported) {
  ball->SetPosition({10, 0, 0});
  HyBehavior& look = MakeLookAt("0");
  EXPECT_EQ(Call(look), HYBR_ACTIVATENEXTFRAME);
  EXPECT_TRUE(Fired(look, "Exit On"));
  Activate(look, "Off");
  ball->SetPosition({0, 0, 10});
  EXPECT_EQ(Call(look), HYBR_OK);
  EXPECT_TRUE(Fired(look, "Exit Off"));
  ExpectNear(Forward(*cam), {1, 0, 0}, 1e-6f);  // still on where the ball was

  // A target on the camera itself: nowhere to turn, and nothing broken.
  ball->SetPosition({0, 0, 0});
  HyBehavior& onOwner = MakeLookAt("0.2");
  EXPECT_EQ(Call(onOwner), HYBR_ACTIVATENEXTFRAME);
  ExpectNear(Forward(*cam), {1, 0, 0}, 1e-6f);

  HyBehavior& untargeted = MakeLookAt("0.2");
  Unset(untargeted, "Target");
  EXPECT_EQ(Call(untargeted), HYERR_NOINPUTOBJECT);

  HyBehavior& ownerless = Make("Smooth Look At", nullptr);
  Activate(ownerless, "On");
  EXPECT_EQ(Call(ownerless), HYERR_NOTARGET);
  EXPECT_TRUE(IsOn(ownerless, "On"));  // nothing done before the owner check
}

}  // namespace
