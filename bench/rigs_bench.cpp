// The camera rigs' new blocks through the real host and the dlopen-ed rigs
// module: one frame of the host's frame loop each (ns per frame), with the
// block under way: the director blending between candidates, an impulse
// reaching a listener, a shake.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/BenchHost.h"

namespace {

constexpr float kFrameMs = 16.6f;

// The bench host with the rigs module loaded beside the camera blocks.
struct RigsBench : BenchHost {
  RigsBench() {
    std::string error;
    if (!rigs.Load(HyModuleDirectory() + "/camera-rigs.so", host, error)) BenchFail(error);
  }
  HyPlugin rigs;
};

// Two candidates and the director; each frame switches the higher one, so
// every frame is a blend (half of them a new choice from the live blend).
void BM_CameraDirectorBlend(benchmark::State& state) {
  RigsBench b;
  HyCamera* a = b.Camera("A", {0.0f, 0.0f, -10.0f});
  HyCamera* c = b.Camera("C", {10.0f, 2.0f, 0.0f});
  HyBehavior& low = b.Make("Camera Priority", a);
  HyBehavior& high = b.Make("Camera Priority", c);
  b.Set(high, "Priority", "20");
  b.Activate(low, "On");
  b.Activate(b.Make("Camera Director", nullptr), "On");
  b.host.RunFrame(kFrameMs);
  bool on = false;
  for (auto _ : state) {
    b.Activate(high, (on = !on) ? "On" : "Off");
    b.host.RunFrame(kFrameMs);
  }
}
BENCHMARK(BM_CameraDirectorBlend);

// A candidate that stays live: the director's choice and the candidate's
// report, with no blend.
void BM_CameraPriorityLive(benchmark::State& state) {
  RigsBench b;
  HyBehavior& candidate = b.Make("Camera Priority", b.Camera("A", {0.0f, 0.0f, -10.0f}));
  b.Activate(candidate, "On");
  b.Activate(b.Make("Camera Director", nullptr), "On");
  for (auto _ : state) b.host.RunFrame(kFrameMs);
}
BENCHMARK(BM_CameraPriorityLive);

// A source fired again each frame (so its impulse never ends) and a listener in reach.
void BM_ImpulseSourceAndListener(benchmark::State& state) {
  RigsBench b;
  Hy3dEntity* blast = b.host.Scene().CreateEntity("Blast");
  HyBehavior& source = b.Make("Impulse Source", blast);
  HyCamera* camera = b.Camera("Cam", {0.0f, 0.0f, -5.0f});
  b.host.RenderContext().SetActiveCamera(camera);
  b.Activate(b.Make("Impulse Listener", camera), "On");
  for (auto _ : state) {
    b.Activate(source, "Fire");
    b.host.RunFrame(kFrameMs);
  }
}
BENCHMARK(BM_ImpulseSourceAndListener);

// A persistent shake: the noise, the offset on and off each frame.
void BM_CameraShakePersistent(benchmark::State& state) {
  RigsBench b;
  HyCamera* camera = b.Camera("Cam", {0.0f, 0.0f, -5.0f});
  b.host.RenderContext().SetActiveCamera(camera);
  HyBehavior& shake = b.Make("Camera Shake", camera);
  b.Set(shake, "Persistent", "TRUE");
  b.Activate(shake, "In");
  for (auto _ : state) b.host.RunFrame(kFrameMs);
}
BENCHMARK(BM_CameraShakePersistent);

}  // namespace
