// Frame Entity through the real rigs module and host: the framing distance
// from the fields of view and the viewport's aspect, the move along the line
// of sight and the aim, the easing in scene time, an orthographic camera's
// zoom, and what happens without a box, an entity or an owner.
#include <cmath>
#include <numbers>

#include "tests/support/HostFixture.h"
#include "HyEntityHost.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

class FrameEntity : public RigsFixture {
 protected:
  void SetUp() override {
    RigsFixture::SetUp();
    cam = host.Scene().CreateCamera("Cam");  // at the origin, facing +Z
    // A flat 6 x 8 board: its sphere has the half diagonal 5 as radius.
    board = host.Scene().CreateEntity("Board");
    HyEntityHost::SetLocalBox(*board, {-3, -4, 0}, {3, 4, 0});
    board->SetPosition({0, 0, 40});
  }

  HyBehavior& MakeFrame(std::string_view duration, std::string_view entity = "Board") {
    HyBehavior& frame = Make("Frame Entity", cam);
    SetParam(frame, "Entity", entity);
    SetParam(frame, "Duration (ms)", duration);
    Activate(frame, "In");
    return frame;
  }
  void SetViewport(float width, float height) { host.RenderContext().SetViewRect({0, 0, width, height}); }
  // "In", then frames of frameMs until ms of scene time have passed; the last result.
  int Run(HyBehavior& frame, float ms, float frameMs) {
    int result = Call(frame, frameMs);  // "In": the framing starts from where the camera is
    for (float t = 0.0f; t + frameMs / 2 < ms; t += frameMs) result = Call(frame, frameMs);
    return result;
  }

  LuVector Position() const { return cam->GetWorldPosition(); }
  LuVector Forward() const {
    LuVector forward;
    cam->GetAxes(&forward, nullptr, nullptr);
    return forward;
  }

  HyCamera* cam = nullptr;
  Hy3dEntity* board = nullptr;
};

void ExpectNear(const LuVector& v, const LuVector& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(v.x, expected.x, tolerance);
  EXPECT_NEAR(v.y, expected.y, tolerance);
  EXPECT_NEAR(v.z, expected.z, tolerance);
}

TEST_F(FrameEntity, TheDistanceFitsTheNarrowerFieldOfView) {
  // Distance r (1 + margin) / sin(min(h, v) / 2), v = 2 atan(tan(h / 2) / aspect); r = 5, margin 10%.
  const struct Case {
    const char* what;
    float fov, width, height;
    float distance;
  } cases[] = {
      // Square, h 60 degrees: v = h, sin 30 = 1/2, so 5.5 * 2.
      {.what = "square", .fov = kPi / 3, .width = 400, .height = 400, .distance = 11.0f},
      // Twice as wide, h 90: v = 2 atan(1/2) is the narrower, sin(atan(1/2)) = 1/sqrt 5.
      {.what = "wide", .fov = kPi / 2, .width = 800, .height = 400, .distance = 5.5f * std::sqrt(5.0f)},
      // Twice as tall, h 60: v = 2 atan(tan 30 * 2) is wider, h binds: 11 as for the square.
      {.what = "tall", .fov = kPi / 3, .width = 200, .height = 400, .distance = 11.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cam->SetPosition({0, 0, 0});
    cam->SetFieldOfView(c.fov);
    SetViewport(c.width, c.height);
    HyBehavior& frame = MakeFrame("0");
    EXPECT_EQ(Call(frame), HYBR_OK);
    EXPECT_TRUE(Fired(frame, "Out"));
    ExpectNear(Position(), {0, 0, 40 - c.distance});  // along the line of sight to the centre (0,0,40)
  }
}

TEST_F(FrameEntity, WithoutARenderContextThePictureIsSixteenByNine) {
  cam->SetFieldOfView(kPi / 2);
  HyBehavior& frame = MakeFrame("0");
  EXPECT_EQ(CallWithRenderContext(frame, nullptr), HYBR_OK);
  // v = 2 atan(9/16) binds: sin(atan(9/16)) = (9/16) / sqrt(1 + (9/16)^2) = 9 / sqrt(337).
  ExpectNear(Position(), {0, 0, 40 - 5.5f * std::sqrt(337.0f) / 9.0f});
}

TEST_F(FrameEntity, MovesAlongTheLineToTheCentreAndAimsAtIt) {
  // The board's sphere is centred at (30, 0, 40): 50 away along (0.6, 0, 0.8).
  board->SetPosition({30, 0, 40});
  cam->SetFieldOfView(kPi / 3);
  SetViewport(400, 400);
  HyBehavior& frame = MakeFrame("0");
  Call(frame);
  ExpectNear(Position(), LuVector(30, 0, 40) - LuVector(0.6f, 0, 0.8f) * 11.0f);
  ExpectNear(Forward(), {0.6f, 0, 0.8f}, 1e-5f);
  LuVector up;
  cam->GetAxes(nullptr, &up, nullptr);
  EXPECT_NEAR(up.y, 1.0f, 1e-5f);  // still level
}

TEST_F(FrameEntity, TheBoxIncludesTheChildrenAndTheMarginCanBeUnset) {
  // A child 10 to the right widens the box to x -3 to 13 (centre (5, 0, 40)); with a
  // depth of 0 and a height of 8: r = sqrt(8^2 + 4^2) = sqrt 80.
  Hy3dEntity* child = host.Scene().CreateEntity("Child");
  HyEntityHost::SetLocalBox(*child, {-3, -4, 0}, {3, 4, 0});
  HyEntityHost::SetParent(*child, board);
  child->SetPosition({10, 0, 40});
  cam->SetPosition({5, 0, 0});
  cam->SetFieldOfView(kPi / 3);
  SetViewport(400, 400);
  HyBehavior& frame = MakeFrame("0");
  Unset(frame, "Margin (%)");  // the fallback: 10%
  Call(frame);
  ExpectNear(Position(), {5, 0, 40 - 2.0f * 1.1f * std::sqrt(80.0f)});
}

TEST_F(FrameEntity, EasesWithSmoothstepWhateverTheFrameTime) {
  cam->SetFieldOfView(kPi / 3);
  SetViewport(400, 400);
  // From (0,0,0) to the goal (0,0,29): 29 along +Z.
  const struct {
    float ms, frameMs;
    float z;
  } cases[] = {
      {.ms = 250, .frameMs = 10, .z = 29 * 0.15625f},  // t = 1/4: t^2 (3 - 2t) = 5/32
      {.ms = 500, .frameMs = 20, .z = 29 * 0.5f},      // halfway in time is halfway
      {.ms = 1000, .frameMs = 10, .z = 29},            // 100 frames of 10 ms ...
      {.ms = 1000, .frameMs = 20, .z = 29},            // ... and 50 of 20 ms end at the goal
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ms);
    cam->SetPosition({0, 0, 0});
    HyBehavior& frame = MakeFrame("1000");
    const int result = Run(frame, c.ms, c.frameMs);
    EXPECT_EQ(result, c.ms < 1000 ? HYBR_ACTIVATENEXTFRAME : HYBR_OK);
    EXPECT_EQ(Fired(frame, "Out"), c.ms >= 1000);
    ExpectNear(Position(), {0, 0, c.z});
  }
}

TEST_F(FrameEntity, ASecondInCarriesOnAtTheSpeedItHad) {
  // Half way to the board (at full speed, 1.5 x 29 units a second) the board
  // moves and "In" comes again: the camera goes on at the speed it had, and
  // turns to the board's new place without stopping first.
  cam->SetFieldOfView(kPi / 3);
  SetViewport(400, 400);
  HyBehavior& frame = MakeFrame("1000");
  LuVector path[102];
  for (int i = 0; i <= 50; ++i) {
    Call(frame, 10.0f);
    path[i] = Position();
  }
  board->SetPosition({0, 10, 40});
  Activate(frame, "In");
  for (int i = 51; i <= 101; ++i) {
    Call(frame, 10.0f);
    path[i] = Position();
  }
  const float before = Magnitude(path[50] - path[49]);
  EXPECT_GT(before, 0.4f);  // 1.5 x 29 units a second: 0.435 a frame
  for (int i : {51, 52}) EXPECT_NEAR(Magnitude(path[i] - path[i - 1]), before, 0.25f * before) << i;
  while (Call(frame, 10.0f) == HYBR_ACTIVATENEXTFRAME) {
  }
  EXPECT_TRUE(Fired(frame, "Out"));  // framed where the board stands now, aimed at its centre
  ExpectNear(Forward(), [&] {
    LuVector to = LuVector(0, 10, 40) - Position();
    Normalize(to);
    return to;
  }());
}

TEST_F(FrameEntity, TheTurnIsEasedToo) {
  // The camera faces +X, the centre lies 40 along +Z: after half the time it
  // stands halfway to (0, 0, 29) and aims at the point halfway from where it
  // looked, (40, 0, 0), to the centre: from (0, 0, 14.5) to (20, 0, 20).
  cam->SetFieldOfView(kPi / 3);
  SetViewport(400, 400);
  cam->LookAt({1, 0, 0});
  HyBehavior& frame = MakeFrame("1000");
  Run(frame, 500, 20);
  ExpectNear(Position(), {0, 0, 14.5f});
  const float length = std::sqrt(20.0f * 20.0f + 5.5f * 5.5f);
  ExpectNear(Forward(), {20.0f / length, 0, 5.5f / length}, 1e-5f);
}

TEST_F(FrameEntity, AnOrthographicCameraZoomsInsteadOfMoving) {
  cam->SetProjectionMode(HY_PROJECTION_ORTHOGRAPHIC);
  cam->SetPosition({0, 0, 10});
  SetViewport(640, 360);
  HyBehavior& frame = MakeFrame("0");
  Call(frame);
  ExpectNear(Position(), {0, 0, 10});
  // The view is 16/9 times as wide as high: its height 1 / (zoom 16/9) takes the diameter 2 * 5.5.
  EXPECT_NEAR(cam->GetOrthographicZoom(), 9.0f / (16.0f * 11.0f), 1e-6f);
}

TEST_F(FrameEntity, NothingToFrameOrNoOneToMove) {
  HyEntityHost::SetLocalBox(*board, {1, 1, 1}, {-1, -1, -1});  // no box: a model's node without a mesh
  cam->SetPosition({1, 2, 3});
  HyBehavior& boxless = MakeFrame("0");
  EXPECT_EQ(Call(boxless), HYBR_OK);
  EXPECT_TRUE(Fired(boxless, "Out"));
  ExpectNear(Position(), {1, 2, 3}, 0.0f);

  Hy3dEntity* point = host.Scene().CreateEntity("Point");
  HyEntityHost::SetSize(*point, 0.0f);  // no size: a box with no extent
  HyBehavior& sizeless = MakeFrame("0", "Point");
  EXPECT_EQ(Call(sizeless), HYBR_OK);
  EXPECT_TRUE(Fired(sizeless, "Out"));
  ExpectNear(Position(), {1, 2, 3}, 0.0f);

  HyBehavior& unset = MakeFrame("0");
  Unset(unset, "Entity");
  EXPECT_EQ(Call(unset), HYERR_NOINPUTOBJECT);
  EXPECT_FALSE(Fired(unset, "Out"));

  HyBehavior& ownerless = Make("Frame Entity", nullptr);
  Activate(ownerless, "In");
  EXPECT_EQ(Call(ownerless), HYERR_NOTARGET);
  EXPECT_TRUE(IsOn(ownerless, "In"));  // nothing done before the owner check
}

}  // namespace
