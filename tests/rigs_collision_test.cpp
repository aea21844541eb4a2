// Camera Collision through the real rigs module and host: the camera moved
// in before a wall between it and its target, the way back out with the
// damping in scene time, what is passed through, the order of calls in the
// frame loop, and what happens without a target or an owner.
#include <cmath>

#include "tests/support/HostFixture.h"

namespace {

class Collision : public RigsFixture {
 protected:
  // The ball at the origin, the camera 10 behind it, and between them a wall
  // whose near face is at z -4.5: 4.5 from the ball.
  void SetUp() override {
    RigsFixture::SetUp();
    ball = host.Scene().CreateEntity("Ball");
    cam = host.Scene().CreateCamera("Cam");
    cam->SetPosition({0, 0, -10});
    wall = host.Scene().CreateEntity("Wall");
    wall->SetLocalBox({-5, -5, -0.5f}, {5, 5, 0.5f});
    wall->SetPosition({0, 0, -5});
  }

  HyBehavior& MakeCollision(std::string_view damping = "0.1") {
    HyBehavior& collision = Make("Camera Collision", cam);
    SetParam(collision, "Target", "Ball");
    SetParam(collision, "Damping (s)", damping);
    Activate(collision, "On");
    return collision;
  }
  void MoveWallAside() { wall->SetPosition({100, 0, -5}); }
  float Z() const { return cam->GetWorldPosition().z; }

  Hy3dEntity* ball = nullptr;
  HyCamera* cam = nullptr;
  Hy3dEntity* wall = nullptr;
};

TEST_F(Collision, TheCameraMovesInToTheRadiusBeforeWhatIsInTheWay) {
  const struct {
    const char* what;
    float wallZ;  // the wall's centre; its near face is 0.5 nearer the ball
    const char* radius;
    float expectZ;
  } cases[] = {
      {.what = "between", .wallZ = -5, .radius = "0.2", .expectZ = -(4.5f - 0.2f)},
      {.what = "radius 0", .wallZ = -5, .radius = "0", .expectZ = -4.5f},
      // The face 0.1 behind the camera is within the radius: in by 0.1.
      {.what = "just behind", .wallZ = -10.6f, .radius = "0.2", .expectZ = -(10.1f - 0.2f)},
      {.what = "clear", .wallZ = -11, .radius = "0.2", .expectZ = -10},  // face at -10.5, beyond the radius
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cam->SetPosition({0, 0, -10});
    wall->SetPosition({0, 0, c.wallZ});
    HyBehavior& collision = MakeCollision();
    SetParam(collision, "Radius", c.radius);
    EXPECT_EQ(Call(collision), HYBR_ACTIVATENEXTFRAME);
    EXPECT_TRUE(Fired(collision, "Exit On"));
    EXPECT_NEAR(Z(), c.expectZ, 1e-5f);
    EXPECT_NEAR(cam->GetWorldPosition().x, 0.0f, 1e-6f);
  }
}

TEST_F(Collision, BackOutWithTheDampingWhetherPlacedAgainOrNot) {
  // Held at -4.3; once the wall is gone the gap to -10 (5.7) closes with the
  // time constant 0.1 s: after 10 frames of 10 ms it is 5.7 / e.
  for (const bool placedEveryFrame : {false, true}) {
    SCOPED_TRACE(placedEveryFrame ? "placed every frame" : "placed once");
    cam->SetPosition({0, 0, -10});
    wall->SetPosition({0, 0, -5});
    HyBehavior& collision = MakeCollision("0.1");
    Call(collision, 10.0f);
    EXPECT_NEAR(Z(), -4.3f, 1e-5f);
    MoveWallAside();
    for (int frame = 0; frame < 10; ++frame) {
      if (placedEveryFrame) cam->SetPosition({0, 0, -10});  // as a rigid follow would
      Call(collision, 10.0f);
    }
    EXPECT_NEAR(Z(), -(10.0f - 5.7f / std::exp(1.0f)), 1e-4f);
    // Long after, back where it was placed, and left there.
    for (int frame = 0; frame < 200; ++frame) Call(collision, 10.0f);
    EXPECT_FLOAT_EQ(Z(), -10.0f);
  }
}

TEST_F(Collision, TheWayBackOutDoesNotDependOnTheFrameTime) {
  const struct {
    int frames;
    float ms;
  } runs[] = {{100, 10.0f}, {50, 20.0f}};
  float ends[2];
  for (int r = 0; r < 2; ++r) {
    cam->SetPosition({0, 0, -10});
    wall->SetPosition({0, 0, -5});
    HyBehavior& collision = MakeCollision("0.5");
    Call(collision, runs[r].ms);
    MoveWallAside();
    for (int frame = 0; frame < runs[r].frames; ++frame) Call(collision, runs[r].ms);
    ends[r] = Z();
  }
  // After 1 s with a time constant of 0.5 s the gap is 5.7 / e^2, still under way.
  EXPECT_NEAR(ends[0], -(10.0f - 5.7f / std::exp(2.0f)), 1e-4f);
  EXPECT_NEAR(ends[0], ends[1], 1e-4f);
}

TEST_F(Collision, TheTargetTheCameraWhatIsBelowThemAndWhatTheTargetStandsOnArePassedThrough) {
  MoveWallAside();
  Hy3dEntity* carried = host.Scene().CreateEntity("Carried");  // the ball's, between it and the camera
  carried->SetPosition({0, 0, -3});
  carried->SetParent(ball);
  Hy3dEntity* rig = host.Scene().CreateEntity("Rig");  // the camera's, around it
  rig->SetSize(3.0f);
  rig->SetPosition({0, 0, -10});
  rig->SetParent(cam);
  HyBehavior& collision = MakeCollision();
  Call(collision);
  EXPECT_FLOAT_EQ(Z(), -10.0f);
  // So is what the ball stands on (a floor whose top is at its centre) or in
  // (a box about it): the ray starts on or in them.
  Hy3dEntity* floor = host.Scene().CreateEntity("Floor");
  floor->SetLocalBox({-20, -1, -20}, {20, 0, 20});
  Hy3dEntity* shell = host.Scene().CreateEntity("Shell");
  shell->SetSize(2.0f);
  Call(collision);
  EXPECT_FLOAT_EQ(Z(), -10.0f);
  // Anything else in the way counts, a box without a parent as much as the wall.
  Hy3dEntity* post = host.Scene().CreateEntity("Post");
  post->SetPosition({0, 0, -7});
  Call(collision);
  EXPECT_NEAR(Z(), -(6.5f - 0.2f), 1e-5f);
}

TEST_F(Collision, InTheFrameLoopThePictureIsMovedInAndThePlacementKept) {
  // A damped Follow holds the camera at its goal 10 behind the still ball;
  // the instances run in the order they were created.
  const auto makeFollow = [this](std::string_view damping) {
    HyBehavior& follow = Make("Follow", cam);
    SetParam(follow, "Target", "Ball");
    SetParam(follow, "Offset", "0,0,-10");
    SetParam(follow, "Damping (s)", damping);
    Activate(follow, "On");
  };
  host.RenderContext().SetActiveCamera(cam);
  const auto drawnZ = [this] {
    HyViewPose pose;
    EXPECT_TRUE(host.RenderContext().GetLastView(&pose));
    return pose.position.z;
  };
  makeFollow("0.3");
  MakeCollision("0.1");
  host.RunFrame(10.0f);
  EXPECT_NEAR(drawnZ(), -4.3f, 1e-5f);  // drawn from before the wall
  EXPECT_FLOAT_EQ(Z(), -10.0f);         // and put back where the follow placed it
  // The way back out has the collision's time constant alone, the follow's
  // own never entering: after 0.1 s the gap is 5.7 / e.
  MoveWallAside();
  for (int frame = 0; frame < 10; ++frame) host.RunFrame(10.0f);
  EXPECT_NEAR(drawnZ(), -(10.0f - 5.7f / std::exp(1.0f)), 1e-4f);

  // A second follow, created after the collision, places the camera after it: the wall is ignored.
  wall->SetPosition({0, 0, -5});
  makeFollow("0");
  host.RunFrame(10.0f);
  EXPECT_NEAR(drawnZ(), -10.0f, 1e-5f);
}

TEST_F(Collision, OffMissingValuesAndNoOwner) {
  HyBehavior& collision = MakeCollision();
  Unset(collision, "Radius");  // the fallback: 0.2
  Call(collision);
  EXPECT_NEAR(Z(), -4.3f, 1e-5f);
  Activate(collision, "Off");
  EXPECT_EQ(Call(collision), HYBR_OK);
  EXPECT_TRUE(Fired(collision, "Exit Off"));
  EXPECT_NEAR(Z(), -4.3f, 1e-5f);  // left where it is

  HyBehavior& untargeted = MakeCollision();
  Unset(untargeted, "Target");
  EXPECT_EQ(Call(untargeted), HYERR_NOINPUTOBJECT);

  HyBehavior& ownerless = Make("Camera Collision", nullptr);
  Activate(ownerless, "On");
  EXPECT_EQ(Call(ownerless), HYERR_NOTARGET);
  EXPECT_TRUE(IsOn(ownerless, "On"));  // nothing done before the owner check
}

}  // namespace
