// Casts in scenes of many objects: the scene's ray and sphere casts through
// its bounding volume hierarchy against a test of every entity, and Camera
// Collision's frame among 100 to 10,000 boxes, through the real rigs module.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "HyHostScene.h"
#include "HyLog.h"
#include "HyTestSwitches.h"
#include "bench/BenchHost.h"
#include "bench/CastGround.h"

namespace {

// One cast a frame, ray (radius 0) or sphere, across the middle of the grid.
void BM_SceneCast(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  const bool every = state.range(1) != 0;
  const bool sphere = state.range(2) != 0;
  HyLog log;
  HyHostScene scene(&log);
  Ground(scene, count);
  HySetBruteForceCasts(every);
  float angle = 0.0f;
  int met = 0;
  for (auto _ : state) {
    angle += 0.01f;
    const LuVector direction = CastDirection(angle);
    HyRayHit hit;
    met += sphere ? scene.SphereCast(kCastOrigin, direction, 0.3f, kCastLength, {}, &hit)
                  : scene.RayCast(kCastOrigin, direction, kCastLength, {}, &hit);
  }
  HySetBruteForceCasts(false);
  if (met == 0) BenchFail("no cast met a box");
}
BENCHMARK(BM_SceneCast)->ArgNames({"objects", "every", "sphere"})->ArgsProduct({{100, 1000, 10000}, {0, 1}, {0, 1}});

// A camera behind a target walking round a circle among the boxes; each
// frame the camera is placed again (as the block that moves it would) and
// Camera Collision sweeps from the target to it.
void BM_CameraCollisionFrame(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  RigsBenchHost b;
  Ground(b.host.Scene(), count);
  Hy3dEntity* target = b.host.Scene().CreateEntity("Runner");
  HyCamera* camera = b.Camera("Cam", {0.0f, 3.0f, -8.0f});
  HyBehavior& collision = b.Make("Camera Collision", camera);
  b.Set(collision, "Target", "Runner");
  b.Set(collision, "Radius", "0.3");
  b.Activate(collision, "On");
  float angle = 0.0f;
  for (auto _ : state) {
    angle += 0.02f;
    const LuVector at{8.0f * std::sin(angle), 1.0f, 8.0f * std::cos(angle)};
    target->SetPosition(at);
    camera->SetPosition({at.x - 6.0f * std::sin(angle), 2.0f, at.z - 6.0f * std::cos(angle)});
    benchmark::DoNotOptimize(b.host.CallBlock(collision, 20.0f));
  }
  if (!std::isfinite(camera->GetWorldPosition().x)) BenchFail("Camera Collision left a non-finite camera");
}
BENCHMARK(BM_CameraCollisionFrame)->ArgName("objects")->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace
