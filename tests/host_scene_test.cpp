// Scene frames: referentials, keep-children, LookAt and axes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "hy2/Hy2.h"
#include "HyEntityHost.h"
#include "HyLog.h"
#include "HyHostScene.h"

namespace {

void ExpectNear(const LuVector& expected, const LuVector& got, float tolerance = 1e-5f) {
  EXPECT_NEAR(expected.x, got.x, tolerance);
  EXPECT_NEAR(expected.y, got.y, tolerance);
  EXPECT_NEAR(expected.z, got.z, tolerance);
}

class SceneFrames : public ::testing::Test {
 protected:
  HyLog log;
  HyHostScene scene{&log};
};

TEST_F(SceneFrames, PositionsInAReferentialsFrame) {
  // A referential at (10, 0, 0) turned to face -X: its +Z is world -X and its +X is world +Z.
  Hy3dEntity* ref = scene.CreateEntity("Ref");
  ref->SetPosition({10, 0, 0});
  ref->SetOrientation({-1, 0, 0}, {0, 1, 0});
  Hy3dEntity* box = scene.CreateEntity("Box");
  box->SetPosition({0, 0, 2}, ref);  // 2 ahead of the referential
  LuVector world;
  box->GetPosition(&world);
  ExpectNear({8, 0, 0}, world);
  LuVector local;
  box->GetPosition(&local, ref);
  ExpectNear({0, 0, 2}, local);
  box->Translate({1, 0, 0}, ref);  // the referential's right is world +Z
  box->GetPosition(&world);
  ExpectNear({8, 0, 1}, world);
  LuVector right;
  ref->GetAxes(nullptr, nullptr, &right);
  ExpectNear({0, 0, 1}, right);
}

TEST_F(SceneFrames, ChildrenMoveWithTheirParentUnlessKept) {
  Hy3dEntity* parent = scene.CreateEntity("Parent");
  Hy3dEntity* child = scene.CreateEntity("Child");
  child->SetPosition({0, 1, 0});
  ASSERT_EQ(HyEntityHost::SetParent(*child, parent), HY_OK);
  parent->TranslateXYZ(0, 0, 5);
  LuVector p;
  child->GetPosition(&p);
  ExpectNear({0, 1, 5}, p);  // moved along
  parent->TranslateXYZ(0, 0, 5, nullptr, true);
  child->GetPosition(&p);
  ExpectNear({0, 1, 5}, p);  // kept in place
  parent->LookAt({10, 0, 10}, nullptr, true);
  child->GetPosition(&p);
  ExpectNear({0, 1, 5}, p);                                            // turning with keep-children keeps it too
  EXPECT_EQ(HyEntityHost::SetParent(*parent, child), HY_ERR_REFUSED);  // a cycle
}

TEST_F(SceneFrames, TheHierarchyCountChangesWithEveryPlacementInAHierarchy) {
  // What a block keeping a rail's world positions relies on: no entity in a
  // hierarchy moves, turns or changes parent without the count changing.
  Hy3dEntity* parent = scene.CreateEntity("Parent");
  Hy3dEntity* child = scene.CreateEntity("Child");
  HyCamera* camera = scene.CreateCamera("Camera");
  const std::function<void()> changes[] = {
      [&] { HyEntityHost::SetParent(*child, parent); },
      [&] {
        parent->SetPosition({0, 0, 5});
      },
      [&] {
        parent->SetRotation({0, 0.6f, 0, 0.8f});
      },
      [&] {
        child->SetPosition({1, 0, 0});
      },
      [&] {
        child->LookAt({4, 4, 4});
      },
      [&] {
        HyEntityHost::SetLocalPlacement(*child, parent, {2, 0, 0}, {0, 0, 0, 1});
      },
      [&] { HyEntityHost::SetParent(*child, nullptr); },
  };
  for (const auto& change : changes) {
    const std::uint64_t before = HyHierarchyChanges();
    change();
    EXPECT_NE(HyHierarchyChanges(), before);
  }
  // A camera at the top with nothing below it moves inline, in no hierarchy.
  const std::uint64_t before = HyHierarchyChanges();
  camera->SetPosition({3, 3, 3});
  camera->SetRotation({0, 0, 0, 1});
  EXPECT_EQ(HyHierarchyChanges(), before);
}

// A chain deeper than the host composes on each query keeps its world
// placements between queries: every move of an entity in it, or of one above,
// must reach every entity below. Each link stands 1 up in its parent's frame,
// so E_k starts at (0, k, 0); each row's placements are read once first.
TEST_F(SceneFrames, MovingAnAncestorMovesEveryEntityBelowItInADeepChain) {
  constexpr int kLinks = 20;
  constexpr float kHalf = 0.70710678f;  // sin and cos of 45 degrees
  struct Row {
    const char* move;
    std::function<void(std::vector<Hy3dEntity*>&)> apply;
    std::function<LuVector(int)> position;  // E_k's after the move
    LuVector up{0, 1, 0};                   // E_k's from the one moved down
  };
  const Row rows[] = {
      {.move = "the top moved",
       .apply =
           [](auto& e) {
             e[0]->SetPosition({5, 0, 0});
           },
       .position =
           [](int k) {
             return LuVector{5, float(k), 0};
           }},
      {.move = "a middle link moved",
       .apply =
           [](auto& e) {
             e[10]->SetPosition({0, 10, 3});
           },
       .position =
           [](int k) {
             return LuVector{0, float(k), k >= 10 ? 3.0f : 0.0f};
           }},
      {.move = "a middle link moved, keeping those below",
       .apply =
           [](auto& e) {
             e[10]->SetPosition({0, 10, 3}, nullptr, true);
           },
       .position =
           [](int k) {
             return LuVector{0, float(k), k == 10 ? 3.0f : 0.0f};
           }},
      // A quarter turn about +Z takes +Y to -X: E_k (k > 10) stands k - 10 along -X from E10.
      {.move = "a middle link turned",
       .apply =
           [](auto& e) {
             e[10]->SetRotation({0, 0, kHalf, kHalf});
           },
       .position =
           [](int k) {
             return LuVector{k > 10 ? float(10 - k) : 0.0f, float(std::min(k, 10)), 0};
           },
       .up = {-1, 0, 0}},
      {.move = "a middle link placed below the top elsewhere",
       .apply =
           [](auto& e) {
             HyEntityHost::SetLocalPlacement(*e[10], e[0], {7, 0, 0}, HyQuat{});
           },
       .position =
           [](int k) {
             return k >= 10 ? LuVector{7, float(k - 10), 0} : LuVector{0, float(k), 0};
           }},
      {.move = "a middle link put at the top",
       .apply =
           [](auto& e) {
             HyEntityHost::SetParent(*e[10], nullptr);
             e[0]->SetPosition({0, 0, 4});  // no longer above E10
           },
       .position =
           [](int k) {
             return LuVector{0, float(k), k < 10 ? 4.0f : 0.0f};
           }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.move);
    HyLog rowLog;
    HyHostScene rowScene{&rowLog};
    std::vector<Hy3dEntity*> e;
    for (int k = 0; k < kLinks; ++k) {
      e.push_back(rowScene.CreateEntity(std::string("E").append(std::to_string(k))));
      if (k) {
        ASSERT_EQ(HyEntityHost::SetLocalPlacement(*e[k], e[k - 1], {0, 1, 0}, HyQuat{}), HY_OK);
      }
    }
    for (int k = 0; k < kLinks; ++k) ExpectNear({0, float(k), 0}, e[k]->GetWorldPosition());
    row.apply(e);
    for (int k = 0; k < kLinks; ++k) {
      SCOPED_TRACE(k);
      ExpectNear(row.position(k), e[k]->GetWorldPosition(), 1e-4f);
      LuVector up;
      e[k]->GetAxes(nullptr, &up, nullptr);
      ExpectNear(k >= 10 ? row.up : LuVector{0, 1, 0}, up);
    }
  }
}

TEST_F(SceneFrames, LookAtTurnsTheLeastAndKeepsUp) {
  HyCamera* camera = scene.CreateCamera("Cam");
  camera->SetPosition({0, 0, -10});
  camera->LookAt({0, 0, 0});
  LuVector forward, up;
  camera->GetAxes(&forward, &up, nullptr);
  ExpectNear({0, 0, 1}, forward);
  ExpectNear({0, 1, 0}, up);     // already facing: nothing turns
  camera->LookAt({10, 0, -10});  // a quarter turn right, about the up axis
  camera->GetAxes(&forward, &up, nullptr);
  ExpectNear({1, 0, 0}, forward);
  ExpectNear({0, 1, 0}, up);
  camera->LookAt({0, 0, -10});  // its own position: stays as it is
  camera->GetAxes(&forward, nullptr, nullptr);
  ExpectNear({1, 0, 0}, forward);
}

// A point within a millionth of the entity's distance from the origin (at
// least one unit's millionth) is where it is: nothing to turn to. Just beyond,
// it turns.
TEST_F(SceneFrames, LookAtAPointAHairAwayTurnsOnlyBeyondAMillionth) {
  const struct {
    const char* name;
    LuVector position;
    float offset;  // along +X
    LuVector forward;
  } cases[] = {
      {"near, beyond", {0, 0, 0}, 2e-6f, axisX},  // near the origin: a millionth of a unit
      {"near, within", {0, 0, 0}, 0.5e-6f, axisZ},
      {"far, beyond", {0, 0, -1000}, 2e-3f, axisX},  // far out: a millionth of the distance
      {"far, within", {0, 0, -1000}, 0.5e-3f, axisZ},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Hy3dEntity* entity = scene.CreateEntity(c.name);
    entity->SetPosition(c.position);
    ASSERT_EQ(entity->LookAt(c.position + LuVector{c.offset, 0, 0}), HY_OK);
    LuVector forward;
    entity->GetAxes(&forward, nullptr, nullptr);
    ExpectNear(c.forward, forward);
  }
}

TEST_F(SceneFrames, LookAtKeepsTheRollOfEveryStartingOrientation) {
  // Level, rolled a quarter and an eighth turn, upside down, and facing
  // backwards: the orientation comes out of a different largest quaternion
  // component in each, and each keeps its roll (the angle of up about forward,
  // from the right and up axes' heights) while it turns to face the point.
  struct Start {
    LuVector forward, up, point;
  };
  const Start starts[] = {
      {{0, 0, 1}, {0, 1, 0}, {3, 1, 10}},
      {{0, 0, 1}, {1, 0, 0}, {3, 1, 10}},
      {{0, 0, 1}, {-0.70710677f, 0.70710677f, 0}, {-2, 2, 10}},
      {{0, 0, 1}, {0, -1, 0}, {3, 1, 10}},
      {{0, 0, -1}, {0, 1, 0}, {3, -1, -10}},
      {{1, 0, 0}, {0, -1, 0}, {10, 2, -3}},
  };
  auto roll = [](HyCamera* camera) {
    LuVector up, right;
    camera->GetAxes(nullptr, &up, &right);
    return std::atan2(right.y, up.y);
  };
  for (const Start& start : starts) {
    HyCamera* camera = scene.CreateCamera("Cam" + std::to_string(&start - starts));
    ASSERT_EQ(camera->SetOrientation(start.forward, start.up), HY_OK);
    const float before = roll(camera);
    ASSERT_EQ(camera->LookAt(start.point), HY_OK);
    LuVector forward, toward = start.point;
    camera->GetAxes(&forward, nullptr, nullptr);
    Normalize(toward);
    ExpectNear(toward, forward, 1e-5f);
    EXPECT_NEAR(roll(camera), before, 1e-4f) << "start " << (&start - starts);
  }
}

TEST_F(SceneFrames, OrbitOverThePoleNeverFlips) {
  // A camera circling over the top of the origin in the YZ plane, aimed at it
  // every step, from 1 degree to below 180. Each aim turns it about X by the
  // step, so its up turns by the step too: dot(up, previous up) = cos(step),
  // over the pole as well, where it comes out upside down instead of flipping.
  // Starting at 1 degree, the 7, 13 and 29 degree steps cross the top from 85
  // to 92, 79 to 92 and 88 to 117 degrees, never within a degree of straight
  // down, where there is no horizon and the aim takes the least turn; the
  // 1 degree step lands there.
  constexpr float kDegree = 3.14159265f / 180.0f;
  for (const int step : {1, 7, 13, 29}) {
    HyCamera* camera = scene.CreateCamera("Cam" + std::to_string(step));
    LuVector previousUp{0, 1, 0};  // level at angle 0, where it starts facing +Z
    for (int degrees = 1; degrees < 180; degrees += step) {
      const float angle = static_cast<float>(degrees) * kDegree;
      camera->SetPosition({0, 10 * std::sin(angle), -10 * std::cos(angle)});
      ASSERT_EQ(camera->LookAt({0, 0, 0}), HY_OK);
      LuVector forward, up;
      camera->GetAxes(&forward, &up, nullptr);
      const float turn = static_cast<float>(degrees == 1 ? 1 : step) * kDegree;
      EXPECT_NEAR(Dot(up, previousUp), std::cos(turn), 1e-4f) << "step " << step << ", at " << degrees;
      LuVector toward{0, -std::sin(angle), std::cos(angle)};  // -position / 10
      ExpectNear(toward, forward, 1e-4f);
      previousUp = up;
    }
    EXPECT_LT(previousUp.y, 0.0f) << "step " << step;  // carried over the pole: upside down
  }
}

TEST_F(SceneFrames, LookAtAPointStraightBehindAlongTheVertical) {
  // Facing straight down with up along +Z, at a point straight above: the
  // least turn has no axis, so the entity turns half a turn about its up axis.
  // Forward and right reverse ((0, -1, 0) to (0, 1, 0); right = up x forward,
  // (1, 0, 0) to (-1, 0, 0)); up stays (0, 0, 1).
  HyCamera* camera = scene.CreateCamera("Cam");
  ASSERT_EQ(camera->SetOrientation({0, -1, 0}, {0, 0, 1}), HY_OK);
  ASSERT_EQ(camera->LookAt({0, 10, 0}), HY_OK);
  LuVector forward, up, right;
  camera->GetAxes(&forward, &up, &right);
  ExpectNear({0, 1, 0}, forward);
  ExpectNear({0, 0, 1}, up);
  ExpectNear({-1, 0, 0}, right);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(SceneFrames, CirclingAboveATargetKeepsTheHorizonLevel) {
  // A camera 5 above and 10 away from the origin circles it a full turn, aimed
  // every degree. Its right axis stays horizontal: no roll builds up.
  HyCamera* camera = scene.CreateCamera("Cam");
  camera->SetPosition({10, 5, 0});
  camera->LookAt({0, 0, 0});
  for (int i = 1; i <= 360; ++i) {
    const float angle = static_cast<float>(i) * 3.14159265f / 180.0f;
    camera->SetPosition({10 * std::cos(angle), 5, 10 * std::sin(angle)});
    camera->LookAt({0, 0, 0});
  }
  LuVector right, up;
  camera->GetAxes(nullptr, &up, &right);
  EXPECT_NEAR(right.y, 0.0f, 1e-4f);
  EXPECT_GT(up.y, 0.0f);
}

TEST_F(SceneFrames, NonFiniteTransformsAreRefusedAndLogged) {
  HyCamera* camera = scene.CreateCamera("Cam");
  camera->SetPosition({1, 2, 3});
  EXPECT_EQ(camera->SetPosition({NAN, 0, 0}), HY_ERR_REFUSED);
  EXPECT_EQ(camera->Translate({0, INFINITY, 0}), HY_ERR_REFUSED);
  EXPECT_EQ(camera->LookAt({0, 0, NAN}), HY_ERR_REFUSED);
  EXPECT_EQ(camera->SetFieldOfView(NAN), HY_ERR_REFUSED);
  // Through a turned referential too: the converted value is what is tested.
  Hy3dEntity* ref = scene.CreateEntity("Ref");
  ref->SetOrientation({-1, 0, 0}, {0, 1, 0});
  EXPECT_EQ(camera->SetPosition({INFINITY, 0, 0}, ref), HY_ERR_REFUSED);
  EXPECT_EQ(camera->LookAt({0, NAN, 0}, ref), HY_ERR_REFUSED);
  LuVector p;
  camera->GetPosition(&p);
  EXPECT_EQ(p, (LuVector{1, 2, 3}));
  EXPECT_FLOAT_EQ(camera->GetFieldOfView(), 0.8726646f);
  EXPECT_EQ(log.Lines().size(), 6u);
  EXPECT_NE(log.Lines()[0].find("Cam"), std::string::npos);
}

TEST_F(SceneFrames, ClassChainAndTargetAiming) {
  HyTargetCamera* camera = scene.CreateTargetCamera("TCam");
  Hy3dEntity* target = scene.CreateEntity("Target");
  HyBeObject* logic = scene.CreateObject("Logic");
  EXPECT_TRUE(HyIsChildClassOf(camera, HYCID_CAMERA));
  EXPECT_TRUE(HyIsChildClassOf(camera, HYCID_3DENTITY));
  EXPECT_TRUE(HyIsChildClassOf(target, HYCID_BEOBJECT));
  EXPECT_FALSE(HyIsChildClassOf(target, HYCID_CAMERA));
  EXPECT_FALSE(HyIsChildClassOf(logic, HYCID_3DENTITY));
  EXPECT_FALSE(HyIsChildClassOf(nullptr, HYCID_BEOBJECT));
  EXPECT_EQ(scene.CreateEntity("Target"), nullptr);  // names are unique

  camera->SetPosition({0, 0, 0});
  target->SetPosition({0, 0, -5});
  camera->SetCameraTarget(target);
  scene.AimTargetCameras();
  LuVector forward;
  camera->GetAxes(&forward, nullptr, nullptr);
  ExpectNear({0, 0, -1}, forward);
}

}  // namespace

// Bounding boxes: the size's cube, a box set by a loader, an empty one, and a
// world box over a turned parent and its children; cameras add none.
TEST(EntityBoxes, LocalAndWorldBoxes) {
  HyLog log;
  HyHostScene scene{&log};
  LuVector lo, hi;
  Hy3dEntity* plain = scene.CreateEntity("Plain");
  HyEntityHost::SetSize(*plain, 2.0f);
  ASSERT_TRUE(HyEntityHost::GetLocalBox(*plain, &lo, &hi));
  ExpectNear({-1, -1, -1}, lo);  // edge 2 about the origin
  ExpectNear({1, 1, 1}, hi);
  EXPECT_FALSE(HyEntityHost::HasBoxOfItsOwn(*plain));

  // A model root with no mesh of its own (an empty box), turned to face -X
  // and standing at (10, 0, 0); its part reaches from its origin 4 along its +Z.
  Hy3dEntity* root = scene.CreateEntity("Root");
  HyEntityHost::SetLocalBox(*root, {1, 1, 1}, {-1, -1, -1});
  EXPECT_FALSE(HyEntityHost::GetLocalBox(*root, &lo, &hi));
  EXPECT_TRUE(HyEntityHost::HasBoxOfItsOwn(*root));
  EXPECT_FALSE(root->GetWorldBox(&lo, &hi));  // nothing below it yet
  Hy3dEntity* part = scene.CreateEntity("Root/part");
  HyEntityHost::SetLocalBox(*part, {-0.5f, 0, 0}, {0.5f, 1, 4});
  HyEntityHost::SetParent(*part, root);
  root->SetPosition({10, 0, 0});
  root->SetOrientation({-1, 0, 0}, {0, 1, 0});
  HyCamera* camera = scene.CreateCamera("Root/camera");
  HyEntityHost::SetParent(*camera, root);
  camera->SetPosition({50, 50, 50});  // far away, and no box of its own
  EXPECT_FALSE(HyEntityHost::GetLocalBox(*camera, &lo, &hi));
  ASSERT_TRUE(root->GetWorldBox(&lo, &hi));
  // The part's +Z is world -X and its +X is world +Z: x from 10 - 4 to 10, z from -0.5 to 0.5.
  ExpectNear({6, 0, -0.5f}, lo);
  ExpectNear({10, 1, 0.5f}, hi);
  // A child with the size's box one unit to the root's right (world +Z) widens it to z 1.5.
  Hy3dEntity* child = scene.CreateEntity("Child");
  HyEntityHost::SetParent(*child, root);
  child->SetPosition({1, 0, 0}, root);
  ASSERT_TRUE(root->GetWorldBox(&lo, &hi));
  ExpectNear({6, -0.5f, -0.5f}, lo);
  ExpectNear({10.5f, 1, 1.5f}, hi);
}

// Ray casts: the nearest box met, a box turned with its entity, entities
// passed through (the filter's, those below them, cameras), a model's
// triangles in place of its box, and arguments refused.
class RayCasts : public ::testing::Test {
 protected:
  Hy3dEntity* Box(const char* name, const LuVector& at, float size = 1.0f) {
    Hy3dEntity* entity = scene.CreateEntity(name);
    entity->SetPosition(at);
    HyEntityHost::SetSize(*entity, size);
    return entity;
  }
  // Casts from origin along direction within max; the entity met, or null.
  const Hy3dEntity* Cast(const LuVector& origin, const LuVector& direction, float max = 100.0f,
                         std::span<const Hy3dEntity* const> skip = {}) {
    hit = HyRayHit{};
    return scene.RayCast(origin, direction, max, HyRayFilter{skip}, &hit) ? hit.entity : nullptr;
  }

  HyLog log;
  HyHostScene scene{&log};
  HyRayHit hit;
};

TEST_F(RayCasts, TheNearestBoxWithinTheDistance) {
  Hy3dEntity* far = Box("Far", {0, 0, 20});
  Hy3dEntity* near = Box("Near", {0, 0, 10}, 2.0f);
  EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 5}), near);  // any length of direction
  EXPECT_FLOAT_EQ(hit.distance, 9.0f);          // Near's face at 10 - 2 / 2
  ExpectNear({0, 0, 9}, hit.point);
  EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 1}, 8.5f), nullptr);  // short of it
  EXPECT_EQ(Cast({0, 0, 15}, {0, 0, 1}), far);           // past Near: Far's face at 19.5
  EXPECT_FLOAT_EQ(hit.distance, 4.5f);
  EXPECT_EQ(Cast({0, 0, 10.5f}, {0, 0, 1}), near);  // from inside: met where it starts
  EXPECT_FLOAT_EQ(hit.distance, 0.0f);
  EXPECT_EQ(Cast({0, 5, 0}, {0, 0, 1}), nullptr);  // above both
}

TEST_F(RayCasts, ABoxTurnsWithItsEntity) {
  // A plank 4 long along its own Z, turned to face +X at (0, 0, 5): in the
  // world it reaches x -2 to 2 and z 4.5 to 5.5. Unturned, it would reach z 3.
  Hy3dEntity* plank = scene.CreateEntity("Plank");
  HyEntityHost::SetLocalBox(*plank, {-0.5f, -0.5f, -2}, {0.5f, 0.5f, 2});
  plank->SetPosition({0, 0, 5});
  plank->SetOrientation({1, 0, 0}, {0, 1, 0});
  EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 1}), plank);
  EXPECT_NEAR(hit.distance, 4.5f, 1e-5f);
  EXPECT_EQ(Cast({1.9f, 0, 0}, {0, 0, 1}), plank);  // within its turned length
  EXPECT_EQ(Cast({2.1f, 0, 0}, {0, 0, 1}), nullptr);
  // Along the diagonal from (-3, 0, 2): x = -3 + t / sqrt 2 reaches -2 at t = sqrt 2 (z 3, short
  // of the plank's face at 4.5), z reaches 4.5 at t = 2.5 sqrt 2 (x -0.5): met there.
  EXPECT_EQ(Cast({-3, 0, 2}, {1, 0, 1}), plank);
  EXPECT_NEAR(hit.distance, 2.5f * std::sqrt(2.0f), 1e-5f);
}

TEST_F(RayCasts, TheFilterPassesThroughItsEntitiesAndThoseBelowThem) {
  Hy3dEntity* target = Box("Target", {0, 0, 5});
  Hy3dEntity* held = Box("Held", {0, 0, 7});
  HyEntityHost::SetParent(*held, target);
  HyCamera* camera = scene.CreateCamera("Camera");  // no box of its own: never met
  camera->SetPosition({0, 0, 3});
  Hy3dEntity* wall = Box("Wall", {0, 0, 10});
  const Hy3dEntity* skip[] = {target};
  EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 1}), target);
  EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 1}, 100.0f, skip), wall);  // through Target and Held
  EXPECT_FLOAT_EQ(hit.distance, 9.5f);
  const Hy3dEntity* skipHeld[] = {held};
  EXPECT_EQ(Cast({0, 0, 6}, {0, 0, 1}, 100.0f, skipHeld), wall);  // from inside Target, through Held
}

TEST_F(RayCasts, AModelsTrianglesStandInForItsBox) {
  // The box reaches z 0 to 4 in the entity's frame, its one triangle stands at
  // z 3 with corners (-1,-1), (1,-1), (0,1); the entity at (0, 0, 10).
  Hy3dEntity* model = scene.CreateEntity("Model");
  HyEntityHost::SetLocalBox(*model, {-1, -1, 0}, {1, 1, 4});
  const LuVector corners[] = {{-1, -1, 3}, {1, -1, 3}, {0, 1, 3}, {5, 5, 5}};  // the fourth is left over
  HyEntityHost::SetLocalTriangles(*model, corners);
  model->SetPosition({0, 0, 10});
  EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 1}), model);
  EXPECT_FLOAT_EQ(hit.distance, 13.0f);            // the triangle, not the box's face at 10
  EXPECT_EQ(Cast({0, 0, 20}, {0, 0, -1}), model);  // from behind: both faces meet
  EXPECT_FLOAT_EQ(hit.distance, 7.0f);
  EXPECT_EQ(Cast({0.9f, 0.9f, 0}, {0, 0, 1}), nullptr);   // in the box, beside the triangle
  EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 1}, 12.0f), nullptr);  // the box is within reach, the triangle is not
  HyEntityHost::SetLocalTriangles(*model, {});
  EXPECT_EQ(Cast({0.9f, 0.9f, 0}, {0, 0, 1}), model);  // none: the box again
  EXPECT_FLOAT_EQ(hit.distance, 10.0f);
}

TEST_F(RayCasts, ArgumentsThatAreNotFiniteOrNoDirectionMeetNothing) {
  Box("Box", {0, 0, 5});
  const float nan = std::nanf("");
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    const char* what;
    LuVector origin, direction;
    float max;
  } cases[] = {
      {.what = "no direction", .origin = {0, 0, 0}, .direction = {0, 0, 0}, .max = 100},
      {.what = "origin NaN", .origin = {nan, 0, 0}, .direction = {0, 0, 1}, .max = 100},
      {.what = "direction infinite", .origin = {0, 0, 0}, .direction = {0, 0, inf}, .max = 100},
      {.what = "distance negative", .origin = {0, 0, 0}, .direction = {0, 0, 1}, .max = -1},
      {.what = "distance infinite", .origin = {0, 0, 0}, .direction = {0, 0, 1}, .max = inf},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HyRayHit untouched{nullptr, -7.0f, {}};
    EXPECT_FALSE(scene.RayCast(c.origin, c.direction, c.max, {}, &untouched));
    EXPECT_FLOAT_EQ(untouched.distance, -7.0f);
  }
  EXPECT_TRUE(scene.RayCast({0, 0, 0}, {0, 0, 1}, 100.0f, {}, nullptr));  // a null hit: only the answer
}

// Sphere casts: the distance the centre goes before the sphere touches a
// box's face, edge or corner or a model's triangle, a sphere that starts
// touching, the filter, and arguments refused.
TEST_F(RayCasts, ASphereTouchesFacesEdgesCornersAndTriangles) {
  Hy3dEntity* box = Box("Box", {0, 0, 10}, 2.0f);  // x, y -1 to 1, z 9 to 11
  const struct {
    const char* what;
    LuVector origin, direction;
    float radius;
    float distance;  // of the centre when it touches; < 0: it meets nothing
    LuVector point;
  } cases[] = {
      // The face at z 9, 0.5 ahead of the centre's stop: 8.5.
      {.what = "face",
       .origin = {0, 0, 0},
       .direction = {0, 0, 1},
       .radius = 0.5f,
       .distance = 8.5f,
       .point = {0, 0, 9}},
      // Beside the box by 1.3 in x, 0.3 off its edge at x 1: a sphere of 0.5
      // touches the edge where sqrt(0.5^2 - 0.3^2) = 0.4 short of z 9.
      {.what = "edge",
       .origin = {1.3f, 0, 0},
       .direction = {0, 0, 1},
       .radius = 0.5f,
       .distance = 8.6f,
       .point = {1, 0, 9}},
      // Off the corner (1, 1, 9) by 0.3 in x and y: sqrt(0.25 - 0.18) short of z 9.
      {.what = "corner",
       .origin = {1.3f, 1.3f, 0},
       .direction = {0, 0, 1},
       .radius = 0.5f,
       .distance = 9.0f - std::sqrt(0.07f),
       .point = {1, 1, 9}},
      {.what = "clear by 0.1",
       .origin = {1.6f, 0, 0},
       .direction = {0, 0, 1},
       .radius = 0.5f,
       .distance = -1,
       .point = {}},
      // Starting 0.3 beside the face at x 1 with a radius of 0.5: met at once.
      {.what = "starts touching",
       .origin = {1.3f, 0, 10},
       .direction = {0, 0, 1},
       .radius = 0.5f,
       .distance = 0,
       .point = {1, 0, 10}},
      {.what = "radius 0 is the ray",
       .origin = {0, 0, 0},
       .direction = {0, 0, 1},
       .radius = 0,
       .distance = 9,
       .point = {0, 0, 9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HyRayHit found;
    const bool met = scene.SphereCast(c.origin, c.direction, c.radius, 100.0f, {}, &found);
    ASSERT_EQ(met, c.distance >= 0.0f);
    if (!met) continue;
    EXPECT_EQ(found.entity, box);
    EXPECT_NEAR(found.distance, c.distance, 1e-4f);
    ExpectNear(c.point, found.point);
  }

  // A model's triangle at z 3 of its frame, with corners (-1,-1), (1,-1),
  // (0,1), stands for its box: a sphere of 0.5 from z 0 stops 0.5 short of
  // it, at 12.5, and one passing 0.3 beside its corner (1, -1) touches it.
  Hy3dEntity* model = scene.CreateEntity("Model");
  HyEntityHost::SetLocalBox(*model, {-1, -1, 0}, {1, 1, 4});
  const LuVector corners[] = {{-1, -1, 3}, {1, -1, 3}, {0, 1, 3}};
  HyEntityHost::SetLocalTriangles(*model, corners);
  model->SetPosition({0, 0, 10});
  const Hy3dEntity* skip[] = {box};
  HyRayHit found;
  ASSERT_TRUE(scene.SphereCast({0, 0, 0}, {0, 0, 1}, 0.5f, 100.0f, HyRayFilter{skip}, &found));
  EXPECT_EQ(found.entity, model);
  EXPECT_NEAR(found.distance, 12.5f, 1e-4f);
  ASSERT_TRUE(scene.SphereCast({1.3f, -1, 0}, {0, 0, 1}, 0.5f, 100.0f, HyRayFilter{skip}, &found));
  EXPECT_NEAR(found.distance, 13.0f - 0.4f, 1e-4f);
  ExpectNear({1, -1, 13}, found.point);
  EXPECT_FALSE(scene.SphereCast({0.9f, 0.9f, 0}, {0, 0, 1}, 0.1f, 100.0f, HyRayFilter{skip}, &found));

  HyRayHit untouched{nullptr, -7.0f, {}};
  EXPECT_FALSE(scene.SphereCast({0, 0, 0}, {0, 0, 1}, -1.0f, 100.0f, {}, &untouched));
  EXPECT_FALSE(scene.SphereCast({0, 0, 0}, {0, 0, 1}, std::nanf(""), 100.0f, {}, &untouched));
  EXPECT_FALSE(scene.SphereCast({0, 0, 0}, {0, 0, 0}, 1.0f, 100.0f, {}, &untouched));
  EXPECT_FLOAT_EQ(untouched.distance, -7.0f);
}
