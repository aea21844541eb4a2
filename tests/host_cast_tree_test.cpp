// The scene's casts through its bounding volume hierarchy against a test of
// every entity in turn: over many random scenes, rays and spheres, the same
// entity, distance and point, bit for bit, before and after entities move,
// turn, change their boxes or triangles, change parents and are added.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "HyTestSwitches.h"
#include "HyEntityHost.h"
#include "HyHostScene.h"
#include "HyLog.h"
#include "hy2/Hy2.h"

namespace {

bool SameBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

class CastTree : public ::testing::Test {
 protected:
  ~CastTree() override { HySetBruteForceCasts(false); }

  float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); }
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }
  LuVector Point(float extent) {
    return {Uniform(-extent, extent), Uniform(-extent, extent), Uniform(-extent, extent)};
  }
  // Now and then exactly along an axis, to reach the slab test's parallel
  // case, or nearly: so little off it that one over the least part is no float.
  LuVector Direction() {
    if (Pick(6) == 0) {
      LuVector d{0, 0, 0};
      (Pick(3) == 0 ? d.x : Pick(2) == 0 ? d.y : d.z) = Pick(2) ? 1.0f : -1.0f;
      if (Pick(2) == 0) (d.x == 0.0f ? d.x : d.y) = Pick(2) ? 1e-39f : -1e-39f;
      return d;
    }
    LuVector d = Point(1.0f);
    return d.x == 0.0f && d.y == 0.0f && d.z == 0.0f ? LuVector{1, 0, 0} : d;
  }
  HyQuat Rotation() {
    HyQuat q{Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1)};
    const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return n > 1e-3f ? HyQuat{q.x / n, q.y / n, q.z / n, q.w / n} : HyQuat{};
  }

  // A random change to one entity: what casts read of it.
  void Change(Hy3dEntity& e) { Change(e, Pick(6)); }
  void Change(Hy3dEntity& e, int kind) {
    focus = &e;
    switch (kind) {
      case 0: e.SetPosition(Point(20.0f)); break;
      case 1: e.SetRotation(Rotation()); break;
      case 2: HyEntityHost::SetSize(e, Uniform(0.1f, 4.0f)); break;
      case 3: {
        const LuVector lo = Point(2.0f);
        HyEntityHost::SetLocalBox(e, lo, {lo.x + Uniform(0, 3), lo.y + Uniform(0, 3), lo.z + Uniform(0, 3)});
        break;
      }
      case 4:
        HyEntityHost::SetLocalTriangles(e,
                                        Pick(2) ? std::span<const LuVector>(triangles) : std::span<const LuVector>());
        break;
      default: {  // a parent's move moves what is below it
        // Now and then below a camera, which has no box but moves what is below it.
        Hy3dEntity* parent = Pick(4) == 0 && !cameras.empty() ? cameras[Pick(static_cast<int>(cameras.size()))]
                                                              : entities[Pick(static_cast<int>(entities.size()))];
        HyEntityHost::SetParent(e, Pick(3) == 0 ? nullptr : parent);  // a cycle is refused: nothing changes
      }
    }
  }

  void Add(int count) {
    for (int k = 0; k < count; ++k) {
      const std::string name = std::to_string(entities.size() + cameras.size());
      if (Pick(10) == 0) {
        cameras.push_back(scene->CreateCamera(name));
        cameras.back()->SetPosition(Point(20.0f));
        continue;
      }
      Hy3dEntity* e = scene->CreateEntity(name);
      e->SetPosition(Point(20.0f));
      e->SetRotation(Rotation());
      HyEntityHost::SetSize(*e, Uniform(0.1f, 4.0f));
      entities.push_back(e);
      if (Pick(4) == 0) Change(*e);
      // Now and then a second entity exactly on the first: a tie the later one wins.
      if (Pick(8) == 0) {
        Hy3dEntity* twin = scene->CreateEntity(std::to_string(entities.size() + cameras.size()) + "-twin");
        twin->SetPosition(e->GetWorldPosition());
        twin->SetRotation(e->GetWorldRotation());
        HyEntityHost::SetSize(*twin, HyEntityHost::GetSize(*e));
        entities.push_back(twin);
      }
    }
  }

  // Casts from all over, some from inside entities, and compares both ways.
  void CompareCasts(int casts) {
    for (int k = 0; k < casts; ++k) {
      const LuVector origin =
          Pick(4) == 0 ? entities[Pick(static_cast<int>(entities.size()))]->GetWorldPosition() : Point(30.0f);
      // Half of them at or about the entity changed last, where a stale tree is wrong.
      LuVector direction = Direction();
      if (focus && k % 2 == 0) {
        const LuVector off = Point(2.0f), centre = focus->GetWorldPosition();
        const LuVector at{centre.x + off.x, centre.y + off.y, centre.z + off.z};
        direction = {at.x - origin.x, at.y - origin.y, at.z - origin.z};
        if (direction.x == 0.0f && direction.y == 0.0f && direction.z == 0.0f) direction = {0, 0, 1};
      }
      const float max = Pick(5) == 0 ? Uniform(0.0f, 5.0f) : Uniform(40.0f, 80.0f);
      const float radius = Pick(3) == 0 ? 0.0f : Uniform(0.0f, 2.0f);
      std::vector<const Hy3dEntity*> skip;
      if (Pick(3) == 0) skip.push_back(entities[Pick(static_cast<int>(entities.size()))]);
      const HyRayFilter filter{skip};
      for (const bool sphere : {false, true}) {
        HyRayHit tree{}, every{};
        HySetBruteForceCasts(false);
        const bool met = sphere ? scene->SphereCast(origin, direction, radius, max, filter, &tree)
                                : scene->RayCast(origin, direction, max, filter, &tree);
        HySetBruteForceCasts(true);
        const bool expected = sphere ? scene->SphereCast(origin, direction, radius, max, filter, &every)
                                     : scene->RayCast(origin, direction, max, filter, &every);
        HySetBruteForceCasts(false);
        ASSERT_EQ(expected, met) << (sphere ? "sphere" : "ray") << " cast " << k;
        if (!met) continue;
        ++hits;
        ASSERT_EQ(every.entity, tree.entity) << (sphere ? "sphere" : "ray") << " cast " << k;
        ASSERT_TRUE(SameBits(every.distance, tree.distance)) << every.distance << " against " << tree.distance;
        ASSERT_TRUE(SameBits(every.point.x, tree.point.x) && SameBits(every.point.y, tree.point.y) &&
                    SameBits(every.point.z, tree.point.z));
      }
    }
  }

  std::mt19937 random{24};
  HyLog log;
  std::optional<HyHostScene> held{std::in_place, &log};
  HyHostScene* scene = &*held;
  std::vector<Hy3dEntity*> entities;
  std::vector<HyCamera*> cameras;
  std::vector<LuVector> triangles;
  int hits = 0;
  const Hy3dEntity* focus = nullptr;  // the entity changed last
};

TEST_F(CastTree, MeetsWhatTestingEveryEntityMeets) {
  for (int k = 0; k < 30; ++k) triangles.push_back(Point(1.5f));  // ten triangles, some models share
  for (const int count : {1, 3, 17, 120, 700}) {
    SCOPED_TRACE(count);
    entities.clear(), cameras.clear();
    held.emplace(&log);  // a fresh scene in the same place: its old tree must not answer for it
    Add(count);
    CompareCasts(300);
  }
  EXPECT_GT(hits, 500);  // the comparisons saw hits, not only misses
}

TEST_F(CastTree, FollowsEntitiesThatMoveAndAreAdded) {
  for (int k = 0; k < 30; ++k) triangles.push_back(Point(1.5f));
  Add(300);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    // One change of each kind alone, then a few entities changed between
    // casts (a frame), now and then most of them, now and then new ones.
    if (round < 12) {
      Change(*entities[Pick(static_cast<int>(entities.size()))], round % 6);
    } else {
      const int changes = round % 10 == 9 ? 300 : 1 + Pick(5);
      for (int k = 0; k < changes; ++k) Change(*entities[Pick(static_cast<int>(entities.size()))]);
    }
    if (round % 7 == 3) Add(25);
    // A camera moved, and with it what is below it.
    if (round % 3 == 1 && !cameras.empty()) {
      HyCamera* camera = cameras[Pick(static_cast<int>(cameras.size()))];
      if (Pick(2) == 0) HyEntityHost::SetParent(*entities[Pick(static_cast<int>(entities.size()))], camera);
      camera->SetPosition(Point(20.0f));
      if (!camera->GetChildren().empty()) focus = camera->GetChildren().front();
    }
    CompareCasts(40);
  }
  EXPECT_GT(hits, 300);
}

// Entities walking in small steps stay inside the room their nodes hold for
// a few steps, leave it, turn back into it, and turn or grow a little on the
// way. Those that keep walking out of their rooms are taken out of their
// nodes, a few at most: all of a small scene's (its nodes left empty), or
// more walkers than places, which they take in turns.
TEST_F(CastTree, FollowsEntitiesWalkingInSmallSteps) {
  for (int k = 0; k < 30; ++k) triangles.push_back(Point(1.5f));
  struct Case {
    int entities, walkers;
  };
  for (const Case c : {Case{3, 3}, Case{60, 4}, Case{60, 14}}) {
    SCOPED_TRACE(c.walkers);
    entities.clear(), cameras.clear();
    held.emplace(&log);
    while (static_cast<int>(entities.size()) < c.entities) Add(1);
    std::vector<LuVector> pace(static_cast<std::size_t>(c.walkers));
    for (LuVector& step : pace) step = Point(0.4f);
    for (int round = 0; round < 300; ++round) {
      SCOPED_TRACE(round);
      for (std::size_t k = 0; k < pace.size(); ++k) {
        Hy3dEntity& walker = *entities[k];
        if (Pick(25) == 0) pace[k] = {-pace[k].x, -pace[k].y, -pace[k].z};  // back the way it came
        if (Pick(3) == 0) continue;                                         // this one rests a step
        const LuVector at = walker.GetWorldPosition();
        walker.SetPosition({at.x + pace[k].x, at.y + pace[k].y, at.z + pace[k].z});
        if (Pick(10) == 0) HyEntityHost::SetSize(walker, HyEntityHost::GetSize(walker) * Uniform(0.9f, 1.1f));
        if (Pick(10) == 0) walker.SetRotation(Rotation());
      }
      for (int k = 0; k < c.walkers; ++k) focus = entities[k], CompareCasts(2);
    }
  }
  EXPECT_GT(hits, 1000);
}

}  // namespace
