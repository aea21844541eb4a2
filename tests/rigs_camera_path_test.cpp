// Camera Path through the real rigs module and host: the spline through the
// path's children at a constant speed by arc length, shaped by the curve,
// looped or ending with "Out", its open ends, facing along the path with the
// rotation damping, a rail that changes under way, and what happens with too
// few children, without an owner, a path or parameters.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/HostFixture.h"
#include "HyEntityHost.h"

namespace {

void ExpectNear(const LuVector& a, const LuVector& b, float tolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

class CameraPath : public RigsFixture {
 protected:
  void SetUp() override {
    RigsFixture::SetUp();
    cam = host.Scene().CreateCamera("Cam");
    path = host.Scene().CreateEntity("Path");
    path->SetPosition({0, 5, 0});  // the children's world positions count, not their offsets from it
  }

  // Children of the path at these world positions, in this order.
  void AddPoints(std::initializer_list<LuVector> points) {
    for (const LuVector& p : points) {
      Hy3dEntity* child = host.Scene().CreateEntity("Point " + std::to_string(path->GetChildren().size()));
      child->SetPosition(p);
      HyEntityHost::SetParent(*child, path);
    }
  }

  // The look ahead rigid unless a damping is given: the facing is the spline's own way.
  HyBehavior& MakePath(const char* duration, const char* loop = "FALSE", const char* rotationDamping = "0") {
    HyBehavior& rail = Make("Camera Path", cam);
    SetParam(rail, "Path", "Path");
    SetParam(rail, "Duration (ms)", duration);
    SetParam(rail, "Loop", loop);
    SetParam(rail, "Rotation Damping (s)", rotationDamping);
    Activate(rail, "In");
    return rail;
  }

  LuVector Position() const {
    LuVector p;
    cam->GetPosition(&p);
    return p;
  }
  LuVector Forward() const {
    LuVector forward;
    cam->GetAxes(&forward, nullptr, nullptr);
    return forward;
  }

  HyCamera* cam = nullptr;
  Hy3dEntity* path = nullptr;
};

TEST_F(CameraPath, GoesAlongAStraightLineByItsLengthShapedByTheCurve) {
  // Children 1 and 9 units apart on one line: the spline stays on it, 10 units long.
  AddPoints({{0, 0, 0}, {1, 0, 0}, {10, 0, 0}});
  struct Case {
    const char* name;
    const char* duration;  // null: the fallback, 5000 ms
    const char* curve;     // null: none, y = x
    int frames;            // of 10 ms after the "In" frame
    float expectedX;
  } cases[] = {
      {.name = "halfway in time", .duration = "1000", .curve = "0,0;1,1", .frames = 50, .expectedX = 5.0f},
      {.name = "no curve: evenly", .duration = "1000", .curve = nullptr, .frames = 50, .expectedX = 5.0f},
      // the curve passes through (0.5, 0.25): a quarter of 10 units
      {.name = "eased", .duration = "1000", .curve = "0,0;0.5,0.25;1,1", .frames = 50, .expectedX = 2.5f},
      {.name = "fallback duration", .duration = nullptr, .curve = "0,0;1,1", .frames = 250, .expectedX = 5.0f},
      // 0.3 s of 1 s on the line: 3 units, past the child at 1 with no pause there
      {.name = "past the middle child", .duration = "1000", .curve = "0,0;1,1", .frames = 30, .expectedX = 3.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HyBehavior& rail = MakePath("1000");
    if (c.duration) {
      SetParam(rail, "Duration (ms)", c.duration);
    } else {
      Unset(rail, "Duration (ms)");
    }
    if (c.curve) {
      SetParam(rail, "Progression Curve", c.curve);
    } else {
      Unset(rail, "Progression Curve");
    }
    EXPECT_EQ(Call(rail, 10.0f), HYBR_ACTIVATENEXTFRAME);
    EXPECT_EQ(Position(), LuVector(0, 0, 0));  // the "In" frame is time 0: on the first child
    for (int frame = 0; frame < c.frames; ++frame) EXPECT_EQ(Call(rail, 10.0f), HYBR_ACTIVATENEXTFRAME);
    ExpectNear(Position(), {c.expectedX, 0, 0}, 1e-4f);
    ExpectNear(Forward(), {1, 0, 0}, 1e-5f);  // along the line
  }
}

TEST_F(CameraPath, EndsOnTheLastChildWithOut) {
  AddPoints({{0, 0, 0}, {1, 0, 0}, {10, 0, 0}});
  HyBehavior& rail = MakePath("1000");
  Call(rail, 10.0f);
  for (int frame = 1; frame < 100; ++frame) ASSERT_EQ(Call(rail, 10.0f), HYBR_ACTIVATENEXTFRAME) << frame;
  EXPECT_FALSE(Fired(rail, "Out"));
  EXPECT_EQ(Call(rail, 10.0f), HYBR_OK);  // 100 x 10 ms: the whole duration
  EXPECT_TRUE(Fired(rail, "Out"));
  EXPECT_EQ(Position(), LuVector(10, 0, 0));
}

TEST_F(CameraPath, KeepsAConstantSpeedThroughUnevenlySpacedChildren) {
  AddPoints({{0, 0, 0}, {2, 0, 0}, {10, 0, 8}, {10, 3, 10}});
  HyBehavior& rail = MakePath("1000");
  Call(rail, 10.0f);
  std::vector<float> steps;
  float nearest[4] = {1e9f, 1e9f, 1e9f, 1e9f};
  const LuVector children[4] = {{0, 0, 0}, {2, 0, 0}, {10, 0, 8}, {10, 3, 10}};
  LuVector last = Position();
  const auto note = [&] {
    for (int i = 0; i < 4; ++i) nearest[i] = std::min(nearest[i], Magnitude(last - children[i]));
  };
  note();
  for (int frame = 0; frame < 100; ++frame) {
    Call(rail, 10.0f);
    steps.push_back(Magnitude(Position() - last));
    last = Position();
    note();
  }
  const auto [shortest, longest] = std::minmax_element(steps.begin(), steps.end());
  // The spline is over 16 units long, so a frame's step is at least 0.16. An
  // equal share of time per segment would make the steps go as the segments'
  // lengths, 2 to over 11 units: more than 5 times over.
  EXPECT_GT(*shortest, 0.16f);
  EXPECT_LT(*longest / *shortest, 1.01f);
  // It passes through every child: each lies within half a step of some frame.
  for (float d : nearest) EXPECT_LT(d, 0.5f * *longest + 1e-4f);
}

TEST_F(CameraPath, LoopsRoundAClosedSplineWithoutOut) {
  // A square: by its symmetry each side takes a quarter of the lap, and at a
  // corner the spline runs parallel to the diagonal between its neighbours.
  AddPoints({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}});
  HyBehavior& rail = MakePath("1000", "TRUE");
  Call(rail, 10.0f);
  const struct {
    int frames;  // of 10 ms, run one after the other
    LuVector position;
    LuVector forward;
  } stops[] = {
      {25, {10, 0, 0}, {0.70710678f, 0, 0.70710678f}},  // a quarter lap: the second corner
      {75, {0, 0, 0}, {0.70710678f, 0, -0.70710678f}},  // a whole lap: back at the first
      {25, {10, 0, 0}, {0.70710678f, 0, 0.70710678f}},  // and on round again
  };
  for (const auto& stop : stops) {
    for (int frame = 0; frame < stop.frames; ++frame) {
      ASSERT_EQ(Call(rail, 10.0f), HYBR_ACTIVATENEXTFRAME);
      ASSERT_FALSE(Fired(rail, "Out"));
    }
    ExpectNear(Position(), stop.position, 1e-4f);
    ExpectNear(Forward(), stop.forward, 1e-4f);
  }
}

TEST_F(CameraPath, TheEndDoesNotDependOnTheFrameTime) {
  AddPoints({{0, 0, 0}, {2, 0, 0}, {10, 0, 8}, {10, 3, 10}});
  LuVector positions[2], forwards[2];
  const struct {
    int frames;
    float ms;
  } runs[] = {{100, 10.0f}, {50, 20.0f}};
  for (int r = 0; r < 2; ++r) {
    HyBehavior& rail = MakePath("3000");
    Call(rail, runs[r].ms);  // the "In" frame, time 0
    for (int frame = 0; frame < runs[r].frames; ++frame) Call(rail, runs[r].ms);
    positions[r] = Position();
    forwards[r] = Forward();
  }
  ExpectNear(positions[0], positions[1], 1e-5f);
  ExpectNear(forwards[0], forwards[1], 1e-5f);
}

TEST_F(CameraPath, AnOpenEndLeavesStraightTowardsItsNeighbourOnACurvedRail) {
  // Each open end runs towards a point mirrored through the end child, so
  // the spline starts on the first child facing the second and ends on the
  // last facing away from the one before it, however the rail bends between.
  const float s = std::sqrt(0.5f);
  const struct {
    const char* what;
    std::vector<LuVector> points;
  } rails[] = {
      {.what = "a quarter circle", .points = {{10, 0, 0}, {10 * s, 0, 10 * s}, {0, 0, 10}}},
      {.what = "an S bend, rising", .points = {{0, 0, 0}, {4, 1, 4}, {8, 2, 0}, {12, 3, 4}}},
      {.what = "unevenly spaced", .points = {{0, 0, 0}, {0.5f, 0, 0.2f}, {9, 0, 6}, {9, 4, 12}}},
  };
  for (const auto& rail : rails) {
    SCOPED_TRACE(rail.what);
    for (Hy3dEntity* child : std::vector<Hy3dEntity*>(path->GetChildren())) HyEntityHost::SetParent(*child, nullptr);
    for (const LuVector& p : rail.points) {
      Hy3dEntity* child =
          host.Scene().CreateEntity(std::string(rail.what) + std::to_string(path->GetChildren().size()));
      child->SetPosition(p);
      HyEntityHost::SetParent(*child, path);
    }
    const std::vector<LuVector>& p = rail.points;
    const std::size_t n = p.size();
    HyBehavior& run = MakePath("1000");
    Call(run, 10.0f);  // "In": time 0
    LuVector first = p[1] - p[0], last = p[n - 1] - p[n - 2];
    Normalize(first);
    Normalize(last);
    ExpectNear(Position(), p[0], 1e-5f);
    ExpectNear(Forward(), first, 1e-3f);
    for (int frame = 0; frame < 100; ++frame) Call(run, 10.0f);
    EXPECT_TRUE(Fired(run, "Out"));
    ExpectNear(Position(), p[n - 1], 1e-5f);
    ExpectNear(Forward(), last, 1e-3f);
  }
}

TEST_F(CameraPath, TheLookAheadTurnsNoFasterThanTheRotationDamping) {
  // An L: 10 along +X, then 10 along +Z, taken in 1 s. Rigid, the camera
  // faces the way the rail runs on every frame; with a damping of 0.2 s it
  // trails the turn at the corner, never more than the turn itself, and the
  // trailing is alike at any frame time.
  AddPoints({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}});
  const auto angleAfter = [this](const char* damping, float ms, float time) {
    HyBehavior& run = MakePath("1000", "FALSE", damping);
    Call(run, ms);  // "In": facing along at once
    float t = 0.0f;
    for (; t + ms <= time + 1e-3f; t += ms) Call(run, ms);
    if (t < time - 1e-3f) Call(run, time - t);
    return std::atan2(Forward().x, Forward().z);  // heading from +Z towards +X
  };
  const float rigid = angleAfter("0", 10.0f, 600.0f);
  float damped[4];
  const float frameTimes[] = {10.0f, 16.6f, 33.0f, 50.0f};
  for (int r = 0; r < 4; ++r) damped[r] = angleAfter("0.2", frameTimes[r], 600.0f);
  // Past the corner the rail's heading has come down from 90 degrees towards
  // 0; the damped camera lags behind it, still nearer +X.
  EXPECT_LT(rigid, 1.2f);
  EXPECT_GT(damped[0], rigid + 0.05f);
  for (int r = 1; r < 4; ++r) EXPECT_NEAR(damped[r], damped[0], 0.01f) << frameTimes[r];
  LuVector up;
  cam->GetAxes(nullptr, &up, nullptr);
  EXPECT_NEAR(up.y, 1.0f, 1e-5f);  // a level rail keeps it level
}

TEST_F(CameraPath, ARailThatChangesUnderWayIsFollowed) {
  // The length table is kept between frames; moving the last child makes a
  // new rail, and the run goes on along it by the new lengths.
  AddPoints({{0, 0, 0}, {1, 0, 0}, {10, 0, 0}});
  HyBehavior& run = MakePath("1000");
  Call(run, 10.0f);
  for (int frame = 0; frame < 50; ++frame) Call(run, 10.0f);
  ExpectNear(Position(), {5, 0, 0}, 1e-4f);
  path->GetChildren()[2]->SetPosition({20, 0, 0});
  Call(run, 10.0f);  // 0.51 of the now 20 units
  ExpectNear(Position(), {10.2f, 0, 0}, 1e-3f);
}

TEST_F(CameraPath, TheKeptRailIsReadAgainWhenThePathItsParentOrTheLoopChanges) {
  // The rail's points are kept while nothing in the hierarchy moved: a run
  // changed under way must stand where a run made with the change from its
  // start stands, to the bit.
  AddPoints({{0, 0, 0}, {1, 0, 0}, {10, 0, 0}});
  Hy3dEntity* other = host.Scene().CreateEntity("Other");
  for (const LuVector& p : {LuVector{0, 0, 5}, LuVector{4, 2, 5}, LuVector{8, 0, 9}}) {
    Hy3dEntity* child = host.Scene().CreateEntity("Other " + std::to_string(other->GetChildren().size()));
    child->SetPosition(p);
    HyEntityHost::SetParent(*child, other);
  }
  const struct {
    const char* change;
    const char* name;
    const char* value;
  } cases[] = {{"another path", "Path", "Other"}, {"the loop closed", "Loop", "TRUE"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    HyCamera* changed = host.Scene().CreateCamera(std::string("Changed ") + c.change);
    HyCamera* fresh = host.Scene().CreateCamera(std::string("Fresh ") + c.change);
    HyBehavior& a = Make("Camera Path", changed);
    HyBehavior& b = Make("Camera Path", fresh);
    for (HyBehavior* run : {&a, &b}) {
      SetParam(*run, "Path", "Path");
      SetParam(*run, "Duration (ms)", "1000");
      Activate(*run, "In");
    }
    SetParam(b, c.name, c.value);
    for (int frame = 0; frame < 20; ++frame) Call(a, 10.0f), Call(b, 10.0f);
    SetParam(a, c.name, c.value);
    Call(a, 10.0f), Call(b, 10.0f);
    LuVector where, expected;
    changed->GetPosition(&where);
    fresh->GetPosition(&expected);
    EXPECT_EQ(where, expected);
  }
  // The path itself moved carries its children, and the run, with it.
  HyBehavior& run = MakePath("1000");
  for (int frame = 0; frame < 20; ++frame) Call(run, 10.0f);
  const LuVector before = Position();
  path->SetPosition({0, 8, 0});
  Call(run, 0.0f);
  ExpectNear(Position(), before + LuVector(0, 3, 0), 1e-5f);
}

TEST_F(CameraPath, WithoutLookAheadOffOrAZeroDurationTheRunIsCut) {
  AddPoints({{0, 0, 0}, {1, 0, 0}, {10, 0, 0}});
  HyBehavior& still = MakePath("1000");
  SetParam(still, "Look Ahead", "FALSE");
  for (int frame = 0; frame < 20; ++frame) Call(still, 10.0f);
  ExpectNear(Forward(), {0, 0, 1}, 0.0f);  // never turned

  HyBehavior& stopped = MakePath("1000");
  for (int frame = 0; frame < 20; ++frame) Call(stopped, 10.0f);
  const LuVector where = Position();
  Activate(stopped, "Off");
  EXPECT_EQ(Call(stopped, 10.0f), HYBR_OK);
  EXPECT_FALSE(Fired(stopped, "Out"));
  EXPECT_EQ(Position(), where);

  HyBehavior& instant = MakePath("0", "TRUE");
  EXPECT_EQ(Call(instant, 10.0f), HYBR_OK);  // over at once, looping or not
  EXPECT_TRUE(Fired(instant, "Out"));
  EXPECT_EQ(Position(), LuVector(10, 0, 0));
}

TEST_F(CameraPath, TooFewChildrenEndAtOnceAndMissingObjectsAreReported) {
  cam->SetPosition({7, 7, 7});
  HyBehavior& none = MakePath("1000");
  EXPECT_EQ(Call(none), HYBR_OK);
  EXPECT_TRUE(Fired(none, "Out"));
  EXPECT_EQ(Position(), LuVector(7, 7, 7));  // no child: not moved

  AddPoints({{3, 0, 4}});
  HyBehavior& one = MakePath("1000", "TRUE");
  EXPECT_EQ(Call(one), HYBR_OK);
  EXPECT_TRUE(Fired(one, "Out"));
  EXPECT_EQ(Position(), LuVector(3, 0, 4));  // on the one child

  HyBehavior& pathless = MakePath("1000");
  Unset(pathless, "Path");
  EXPECT_EQ(Call(pathless), HYERR_NOINPUTOBJECT);

  HyBehavior& ownerless = Make("Camera Path", nullptr);
  Activate(ownerless, "In");
  EXPECT_EQ(Call(ownerless), HYERR_NOTARGET);
  EXPECT_TRUE(IsOn(ownerless, "In"));  // nothing done before the owner check
}

}  // namespace
