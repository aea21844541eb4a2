// Compose through the real rigs module and host: the target's point on the
// picture (the rigs' own projection, rigs/View.h) kept in the soft zone on
// every frame however fast the target goes, no turn while it stays in the
// dead zone, the way to the dead zone's edge eased alike at any frame time,
// the screen point and the look ahead, the horizon level, and what happens
// without an owner or a target.
#include <cmath>

#include "blocks/rigs/View.h"
#include "tests/support/HostFixture.h"

namespace {

class Compose : public RigsFixture {
 protected:
  void SetUp() override {
    RigsFixture::SetUp();
    host.RenderContext().SetViewRect({0, 0, 640, 360});
    ball = host.Scene().CreateEntity("Ball");
    cam = host.Scene().CreateCamera("Cam");  // at the origin, facing +Z, 50 degrees across
  }

  HyBehavior& MakeCompose(std::string_view damping) {
    HyBehavior& compose = Make("Compose", cam);
    SetParam(compose, "Target", "Ball");
    SetParam(compose, "Damping (s)", damping);
    Activate(compose, "On");
    return compose;
  }

  // The ball's point on the camera's picture.
  ScreenPoint BallOnScreen() const {
    ScreenPoint screen{99.0f, 99.0f};
    EXPECT_TRUE(
        Project(FrameOf(*cam), SpreadOf(cam->GetFieldOfView(), 640.0f / 360.0f), ball->GetWorldPosition(), &screen));
    return screen;
  }
  LuVector Forward() const {
    LuVector forward;
    cam->GetAxes(&forward, nullptr, nullptr);
    return forward;
  }
  void ExpectLevel() const {
    LuVector up, right;
    cam->GetAxes(nullptr, &up, &right);
    EXPECT_NEAR(right.y, 0.0f, 1e-5f);
    EXPECT_GT(up.y, 0.0f);
  }

  Hy3dEntity* ball = nullptr;
  HyCamera* cam = nullptr;
};

TEST_F(Compose, AFastTargetNeverLeavesTheSoftZone) {
  // 60 units a second across the view 10 ahead, and a rise: far faster than
  // a 0.5 s damping follows, so the soft zone's edge (0.4 of the picture
  // from the centre) has to hold it. Each frame the ball moves before the
  // block runs, as a track moves it.
  for (const float ms : {10.0f, 20.0f, 50.0f}) {
    SCOPED_TRACE(ms);
    cam->SetOrientation({0, 0, 1}, {0, 1, 0});
    ball->SetPosition({-6, 0, 10});
    HyBehavior& compose = MakeCompose("0.5");
    float widest = 0.0f;
    for (int frame = 0; static_cast<float>(frame) * ms < 2000.0f; ++frame) {
      const float t = static_cast<float>(frame) * ms;
      ball->SetPosition({-6 + 0.06f * t, 0.01f * t, 10});
      ASSERT_EQ(Call(compose, ms), HYBR_ACTIVATENEXTFRAME);
      const ScreenPoint screen = BallOnScreen();
      ASSERT_LE(std::abs(screen.x), 0.4f + 1e-4f) << t;
      ASSERT_LE(std::abs(screen.y), 0.4f + 1e-4f) << t;
      widest = std::max(widest, std::abs(screen.x));
      ExpectLevel();
    }
    EXPECT_GT(widest, 0.39f);  // the hard edge did the holding
  }
}

TEST_F(Compose, NoTurnWhileTheTargetStaysInTheDeadZone) {
  // The dead zone is 10 % of the picture: 0.05 either side of the centre.
  // 10 ahead with a view 2 tan 25° x 10 = 9.33 across (5.25 high), the ball
  // wanders within 0.4 across and 0.2 up: at most 0.043 and 0.038.
  ball->SetPosition({0, 0, 10});
  HyBehavior& compose = MakeCompose("0");  // rigid: any turn at all would show
  for (int frame = 0; frame < 100; ++frame) {
    const float f = static_cast<float>(frame);
    ball->SetPosition({0.4f * std::sin(0.1f * f), 0.2f * std::cos(0.13f * f), 10});
    Call(compose, 20.0f);
    const LuVector forward = Forward();
    ASSERT_EQ(forward.x, 0.0f) << frame;
    ASSERT_EQ(forward.y, 0.0f) << frame;
  }
  // One step out, to 0.6 across (0.064 of the picture): rigid, the camera
  // turns at once to leave it on the dead zone's edge.
  ball->SetPosition({0.6f, 0, 10});
  Call(compose, 20.0f);
  EXPECT_NEAR(BallOnScreen().x, 0.05f, 1e-5f);
  EXPECT_NEAR(BallOnScreen().y, 0.0f, 1e-5f);
}

TEST_F(Compose, TheWayToTheDeadZonesEdgeIsTheSameAtAnyFrameTime) {
  // The ball at 0.3 of the picture to the right and 0.1 up: after 1 s with a
  // 0.5 s damping the gaps to the zone's edges (0.25 and 0.05) are e^-2 of
  // themselves: at 0.05 + 0.25 e^-2 = 0.0838 and 0.05 + 0.05 e^-2 = 0.0568,
  // one pose at every frame time (the last frame takes what is left of the second).
  const ViewSpread spread = SpreadOf(0.8726646f, 640.0f / 360.0f);
  LuVector start = Unproject(spread, {0.3f, 0.1f}) * 10.0f;
  const float e2 = std::exp(-2.0f);
  LuVector forwards[4];
  const float frameTimes[] = {10.0f, 16.6f, 33.0f, 50.0f};
  for (int r = 0; r < 4; ++r) {
    const float ms = frameTimes[r];
    SCOPED_TRACE(ms);
    cam->SetOrientation({0, 0, 1}, {0, 1, 0});
    ball->SetPosition(start);
    HyBehavior& compose = MakeCompose("0.5");
    Call(compose, 1000.0f);  // "On", after a frame of any length: time 0
    float t = 0.0f;
    for (; t + ms <= 1000.0f + 1e-3f; t += ms) Call(compose, ms);
    if (t < 1000.0f - 1e-3f) Call(compose, 1000.0f - t);
    EXPECT_NEAR(BallOnScreen().x, 0.05f + 0.25f * e2, 2e-4f);
    EXPECT_NEAR(BallOnScreen().y, 0.05f + 0.05f * e2, 2e-4f);
    ExpectLevel();
    forwards[r] = Forward();
  }
  for (int r = 1; r < 4; ++r) {
    EXPECT_NEAR(forwards[r].x, forwards[0].x, 1e-4f);
    EXPECT_NEAR(forwards[r].y, forwards[0].y, 1e-4f);
  }
}

TEST_F(Compose, AMovingTargetIsTrailedAlikeAtAnyFrameTime) {
  // The ball goes round the camera at 0.5 rad/s, 10 away, from straight
  // ahead: it leaves the dead zone and the camera trails it by the same
  // angle 1 s later at every frame time (each frame solved as the target
  // moving evenly over it; the last frame takes what is left of the second).
  float headings[4];
  const float frameTimes[] = {10.0f, 16.6f, 33.0f, 50.0f};
  for (int r = 0; r < 4; ++r) {
    const float ms = frameTimes[r];
    SCOPED_TRACE(ms);
    cam->SetOrientation({0, 0, 1}, {0, 1, 0});
    ball->SetPosition({0, 0, 10});
    HyBehavior& compose = MakeCompose("0.3");
    Call(compose, ms);  // "On": time 0
    const auto step = [&](float t, float frame) {
      ball->SetPosition({10 * std::sin(0.0005f * t), 0, 10 * std::cos(0.0005f * t)});
      Call(compose, frame);
    };
    float t = 0.0f;
    for (; t + ms <= 1000.0f + 1e-3f; t += ms) step(t + ms, ms);
    if (t < 1000.0f - 1e-3f) step(1000.0f, 1000.0f - t);
    headings[r] = std::atan2(Forward().x, Forward().z);
    EXPECT_GT(BallOnScreen().x, 0.05f);  // outside the dead zone, trailing
  }
  for (int r = 1; r < 4; ++r) EXPECT_NEAR(headings[r], headings[0], 2e-3f) << frameTimes[r];
}

TEST_F(Compose, TheScreenPointAndTheLookAhead) {
  // Rigid with no dead zone, at (-0.25, 0.2): the ball is put exactly there.
  ball->SetPosition({3, 1, 12});
  HyBehavior& placed = MakeCompose("0");
  SetParam(placed, "Screen X", "-0.25");
  SetParam(placed, "Screen Y", "0.2");
  SetParam(placed, "Dead Zone Width", "0");
  SetParam(placed, "Dead Zone Height", "0");
  Call(placed, 20.0f);
  EXPECT_NEAR(BallOnScreen().x, -0.25f, 1e-5f);
  EXPECT_NEAR(BallOnScreen().y, 0.2f, 1e-5f);
  ExpectLevel();
  Activate(placed, "Off");
  EXPECT_EQ(Call(placed, 20.0f), HYBR_OK);
  EXPECT_TRUE(Fired(placed, "Exit Off"));

  // Looking 0.5 s ahead of a ball going 4 units a second along +X, its
  // velocity smoothed over 0.01 s: after 1 s the camera aims 2 units ahead
  // of it, at the centre.
  cam->SetOrientation({0, 0, 1}, {0, 1, 0});
  ball->SetPosition({0, 0, 10});
  HyBehavior& ahead = MakeCompose("0");
  SetParam(ahead, "Dead Zone Width", "0");
  SetParam(ahead, "Dead Zone Height", "0");
  SetParam(ahead, "Look Ahead (s)", "0.5");
  SetParam(ahead, "Look Ahead Smoothing (s)", "0.01");
  for (int frame = 0; frame <= 50; ++frame) {
    ball->SetPosition({0.08f * static_cast<float>(frame), 0, 10});
    Call(ahead, 20.0f);
  }
  const LuVector forward = Forward();
  EXPECT_NEAR(forward.x / forward.z, (4.0f + 2.0f) / 10.0f, 1e-3f);
}

TEST_F(Compose, MissingObjectsAreReported) {
  HyBehavior& untargeted = MakeCompose("0.5");
  Unset(untargeted, "Target");
  EXPECT_EQ(Call(untargeted), HYERR_NOINPUTOBJECT);

  HyBehavior& ownerless = Make("Compose", nullptr);
  Activate(ownerless, "On");
  EXPECT_EQ(Call(ownerless), HYERR_NOTARGET);
  EXPECT_TRUE(IsOn(ownerless, "On"));  // nothing done before the owner check

  // A target behind the camera is put on the screen point at once.
  ball->SetPosition({0, 0, -10});
  HyBehavior& behind = MakeCompose("0.5");
  Call(behind, 20.0f);
  EXPECT_NEAR(Forward().z, -1.0f, 1e-5f);
  ExpectLevel();
}

}  // namespace
