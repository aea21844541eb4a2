// Camera Collision through the real rigs module and host: the camera moved
// in before a wall between it and its target, the way back out with the
// damping in scene time, what is passed through, the order of calls in the
// frame loop, and what happens without a target or an owner.
#include <cmath>

#include "tests/support/HostFixture.h"
#include "HyEntityHost.h"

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
    HyEntityHost::SetLocalBox(*wall, {-5, -5, -0.5f}, {5, 5, 0.5f});
    wall->SetPosition({0, 0, -5});
  }

  HyBehavior& MakeCollision(std::string_view damping = "0.1") {
    HyBehavior& collision = Make("Camera Collision", cam);
    SetParam(collision, "Target", "Ball");
    SetParam(collision, "Return Damping (s)", damping);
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
  HyEntityHost::SetParent(*carried, ball);
  Hy3dEntity* rig = host.Scene().CreateEntity("Rig");  // the camera's, around it
  HyEntityHost::SetSize(*rig, 3.0f);
  rig->SetPosition({0, 0, -10});
  HyEntityHost::SetParent(*rig, cam);
  HyBehavior& collision = MakeCollision();
  Call(collision);
  EXPECT_FLOAT_EQ(Z(), -10.0f);
  // So is what the ball stands on (a floor whose top is at its centre) or in
  // (a box about it): the ray starts on or in them.
  Hy3dEntity* floor = host.Scene().CreateEntity("Floor");
  HyEntityHost::SetLocalBox(*floor, {-20, -1, -20}, {20, 0, 20});
  Hy3dEntity* shell = host.Scene().CreateEntity("Shell");
  HyEntityHost::SetSize(*shell, 2.0f);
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

TEST_F(Collision, AWallWithinTheRadiusPushesTheCameraOutWithTheSightLineClear) {
  // A wall beside the camera, 0.05 from the sight line along x, reaching
  // from z -11 to -9: the line from the ball is clear, the camera's sphere
  // is not. Swept from the ball, a sphere of 0.2 touches the wall's near
  // edge (x 0.05, z -9) where hypot(0.05, z + 9) = 0.2: at z = -9 + 0.1936.
  HyEntityHost::SetLocalBox(*wall, {0.05f, -5, -1}, {2.05f, 5, 1});
  wall->SetPosition({0, 0, -10});
  HyBehavior& collision = MakeCollision();
  Call(collision);
  EXPECT_NEAR(Z(), -9.0f + std::sqrt(0.04f - 0.0025f), 1e-4f);
  // Radius from the wall: from the edge, the nearest of its points.
  const LuVector edge{0.05f, 0, -9};
  EXPECT_NEAR(Magnitude(cam->GetWorldPosition() - edge), 0.2f, 1e-4f);
  // The sight line is clear all the same: the host's ray cast meets nothing.
  HyRayHit hit;
  const Hy3dEntity* skip[] = {ball};
  EXPECT_FALSE(host.Scene().RayCast({0, 0, 0}, {0, 0, -1}, 10.0f, HyRayFilter{skip}, &hit));
}

TEST_F(Collision, AnOccluderShorterThanTheMinimumIsIgnored) {
  // A post crosses the sight line for one 20 ms frame. With a minimum of 50
  // ms the camera stays 10 from the ball; with none it pops in to the post.
  // One that stays is acted on once it has been there 50 ms: on the third frame.
  MoveWallAside();
  Hy3dEntity* post = host.Scene().CreateEntity("Post");  // a unit box, face at z -6.5
  post->SetPosition({100, 0, -7});
  const struct {
    const char* minimum;
    int frames;             // the post is in the way for these frames
    float duringZ, afterZ;  // on each frame it is there; the frame after it goes
  } cases[] = {
      {.minimum = "50", .frames = 1, .duringZ = -10, .afterZ = -10},
      {.minimum = "0", .frames = 1, .duringZ = -(6.5f - 0.2f), .afterZ = -(10 - 3.7f * std::exp(-0.2f))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.minimum);
    cam->SetPosition({0, 0, -10});
    HyBehavior& collision = MakeCollision("0.1");
    SetParam(collision, "Minimum Occlusion (ms)", c.minimum);
    Call(collision, 20.0f);
    EXPECT_FLOAT_EQ(Z(), -10.0f);
    post->SetPosition({0, 0, -7});
    Call(collision, 20.0f);
    EXPECT_NEAR(Z(), c.duringZ, 1e-4f);
    post->SetPosition({100, 0, -7});
    Call(collision, 20.0f);
    EXPECT_NEAR(Z(), c.afterZ, 1e-4f);
    Activate(collision, "Off");
    Call(collision, 20.0f);
  }
  cam->SetPosition({0, 0, -10});
  HyBehavior& lasting = MakeCollision("0.1");
  SetParam(lasting, "Minimum Occlusion (ms)", "50");
  post->SetPosition({0, 0, -7});
  const float expected[] = {-10, -10, -(6.5f - 0.2f), -(6.5f - 0.2f)};  // 20, 40, 60, 80 ms in the way
  for (const float z : expected) {
    Call(lasting, 20.0f);
    EXPECT_NEAR(Z(), z, 1e-4f);
  }
}

TEST_F(Collision, TheStrategyDecidesWhereTheCameraGoes) {
  // The camera placed 3 above the ball's height and 10 behind, the wall
  // between (its near face at z -4.5, its top at y 5). Pulled forward, the
  // sphere's centre stops at z -4.3 on the line: y 3 x 0.43 = 1.29. At its
  // own height it goes as far in across: (0, 3, -4.3). At its own distance,
  // sqrt(109) = 10.44, it rises round the ball in steps of 10 degrees until
  // the sphere clears the wall's top: from 16.7 degrees up to 56.7.
  const float distance = std::sqrt(109.0f);
  const float raised = std::atan(0.3f) + 4 * 0.17453293f;
  const struct {
    const char* strategy;
    LuVector expected;
  } cases[] = {
      {.strategy = "Pull Forward", .expected = {0, 3 * 0.43f, -4.3f}},
      {.strategy = "Preserve Height", .expected = {0, 3, -4.3f}},
      {.strategy = "Preserve Distance", .expected = {0, distance * std::sin(raised), -distance * std::cos(raised)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.strategy);
    cam->SetPosition({0, 3, -10});
    HyBehavior& collision = MakeCollision();
    SetParam(collision, "Strategy", c.strategy);
    SetParam(collision, "Damping (s)", "0");
    Call(collision);
    const LuVector at = cam->GetWorldPosition();
    EXPECT_NEAR(at.x, c.expected.x, 1e-4f);
    EXPECT_NEAR(at.y, c.expected.y, 1e-4f);
    EXPECT_NEAR(at.z, c.expected.z, 1e-4f);
  }
  // Eased with a damping, the camera is never hidden on the way there (it is
  // pulled forward while the way is in the way); 1 s is five time
  // constants, and it stands at its distance, within 1 %.
  cam->SetPosition({0, 3, -10});
  HyBehavior& eased = MakeCollision();
  SetParam(eased, "Strategy", "Preserve Distance");
  SetParam(eased, "Damping (s)", "0.2");
  const Hy3dEntity* skip[] = {ball};
  for (int frame = 0; frame < 50; ++frame) {
    cam->SetPosition({0, 3, -10});
    Call(eased, 20.0f);
    HyRayHit hit;
    const LuVector at = cam->GetWorldPosition();
    EXPECT_FALSE(host.Scene().SphereCast({0, 0, 0}, at, 0.19f, Magnitude(at), HyRayFilter{skip}, &hit)) << frame;
  }
  EXPECT_NEAR(Magnitude(cam->GetWorldPosition()), distance, 0.01f * distance);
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
