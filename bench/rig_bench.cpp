// One steady frame of rigs through the real host and the dlopen-ed rigs
// module: Compose turning after a target that keeps moving, Frame Group
// framing three figures that keep moving apart and together, and Camera Path
// on a still rail of 32 children, whose length table it keeps between frames;
// then Follow, Smooth Look At, Blend To Camera, Frame Entity and Camera Shake
// (Camera Collision's rows, among many objects, are in cast_bench.cpp);
// then whole frames of the loop with the director blending between candidates,
// an impulse reaching a listener, and a persistent shake.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "bench/BenchHost.h"
#include "HyEntityHost.h"

namespace {

constexpr float kFrameMs = 20.0f;

void BM_ComposeFrame(benchmark::State& state) {
  RigsBenchHost b;
  HyCamera* camera = b.Camera("Cam", {0.0f, 2.0f, -10.0f});
  Hy3dEntity* target = b.host.Scene().CreateEntity("Runner");
  HyBehavior& compose = b.Make("Compose", camera);
  b.Set(compose, "Target", "Runner");
  b.Set(compose, "Look Ahead (s)", "0.2");
  b.Activate(compose, "On");
  b.host.CallBlock(compose, kFrameMs);
  // The target runs round a circle, so every frame projects, settles and turns.
  float angle = 0.0f;
  for (auto _ : state) {
    angle += 0.05f;
    target->SetPosition({6.0f * std::sin(angle), 0.0f, 6.0f * std::cos(angle) - 4.0f});
    benchmark::DoNotOptimize(b.host.CallBlock(compose, kFrameMs));
  }
  LuVector forward;
  camera->GetAxes(&forward, nullptr, nullptr);
  if (!std::isfinite(forward.x)) BenchFail("Compose left a non-finite aim");
}
BENCHMARK(BM_ComposeFrame);

void BM_FrameGroupFrame(benchmark::State& state) {
  RigsBenchHost b;
  HyCamera* camera = b.Camera("Cam", {0.0f, 2.0f, -10.0f});
  Hy3dEntity* group = b.host.Scene().CreateEntity("Group");
  Hy3dEntity* figures[3];
  for (int i = 0; i < 3; ++i) {
    figures[i] = b.host.Scene().CreateEntity("Group/" + std::to_string(i));
    HyEntityHost::SetParent(*figures[i], group);
  }
  HyBehavior& frame = b.Make("Frame Group", camera);
  b.Set(frame, "Group", "Group");
  b.Set(frame, "Adjust", "Dolly Then Zoom");
  b.Activate(frame, "On");
  b.host.CallBlock(frame, kFrameMs);
  float t = 0.0f;
  for (auto _ : state) {
    t += 0.02f;
    const float spread = 2.0f + std::sin(t);
    figures[0]->SetPosition({-spread, 0.0f, 0.0f});
    figures[1]->SetPosition({spread, 0.0f, 0.0f});
    figures[2]->SetPosition({0.0f, 0.0f, spread});
    benchmark::DoNotOptimize(b.host.CallBlock(frame, kFrameMs));
  }
  if (!std::isfinite(camera->GetWorldPosition().x)) BenchFail("Frame Group left a non-finite camera");
}
BENCHMARK(BM_FrameGroupFrame);

void BM_CameraPathFrame(benchmark::State& state) {
  RigsBenchHost b;
  HyCamera* camera = b.Camera("Cam", {0.0f, 2.0f, -10.0f});
  Hy3dEntity* rail = b.host.Scene().CreateEntity("Rail");
  for (int i = 0; i < 32; ++i) {
    Hy3dEntity* point = b.host.Scene().CreateEntity("Rail/" + std::to_string(i));
    const float angle = 0.19634954f * static_cast<float>(i);  // round a circle of 32 points
    point->SetPosition({10.0f * std::sin(angle), 0.5f * std::sin(3.0f * angle), 10.0f * std::cos(angle)});
    HyEntityHost::SetParent(*point, rail);
  }
  HyBehavior& path = b.Make("Camera Path", camera);
  b.Set(path, "Path", "Rail");
  b.Set(path, "Loop", "TRUE");
  b.Activate(path, "In");
  b.host.CallBlock(path, kFrameMs);
  for (auto _ : state) benchmark::DoNotOptimize(b.host.CallBlock(path, kFrameMs));
  if (!std::isfinite(camera->GetWorldPosition().x)) BenchFail("Camera Path left a non-finite camera");
}
BENCHMARK(BM_CameraPathFrame);

// A camera behind a target that runs round a circle: the goal moves every frame.
void BM_FollowFrame(benchmark::State& state) {
  RigsBenchHost b;
  HyCamera* camera = b.Camera("Cam", {0.0f, 2.0f, -10.0f});
  Hy3dEntity* target = b.host.Scene().CreateEntity("Runner");
  HyBehavior& follow = b.Make("Follow", camera);
  b.Set(follow, "Target", "Runner");
  b.Activate(follow, "On");
  b.host.CallBlock(follow, kFrameMs);
  float angle = 0.0f;
  for (auto _ : state) {
    angle += 0.05f;
    target->SetPosition({6.0f * std::sin(angle), 0.0f, 6.0f * std::cos(angle)});
    target->LookAt({0.0f, 0.0f, 0.0f});
    benchmark::DoNotOptimize(b.host.CallBlock(follow, kFrameMs));
  }
  if (!std::isfinite(camera->GetWorldPosition().x)) BenchFail("Follow left a non-finite camera");
}
BENCHMARK(BM_FollowFrame);

void BM_SmoothLookAtFrame(benchmark::State& state) {
  RigsBenchHost b;
  HyCamera* camera = b.Camera("Cam", {0.0f, 2.0f, -10.0f});
  Hy3dEntity* target = b.host.Scene().CreateEntity("Runner");
  HyBehavior& look = b.Make("Smooth Look At", camera);
  b.Set(look, "Target", "Runner");
  b.Activate(look, "On");
  b.host.CallBlock(look, kFrameMs);
  float angle = 0.0f;
  for (auto _ : state) {
    angle += 0.05f;
    target->SetPosition({6.0f * std::sin(angle), 0.0f, 6.0f * std::cos(angle)});
    benchmark::DoNotOptimize(b.host.CallBlock(look, kFrameMs));
  }
  LuVector forward;
  camera->GetAxes(&forward, nullptr, nullptr);
  if (!std::isfinite(forward.x)) BenchFail("Smooth Look At left a non-finite aim");
}
BENCHMARK(BM_SmoothLookAtFrame);

// A blend so long it never ends, between two cameras that both keep moving.
void BM_BlendToCameraFrame(benchmark::State& state) {
  RigsBenchHost b;
  HyCamera* from = b.Camera("From", {0.0f, 2.0f, -10.0f});
  HyCamera* to = b.Camera("To", {10.0f, 4.0f, 0.0f});
  b.host.RenderContext().SetActiveCamera(from);
  HyBehavior& blend = b.Make("Blend To Camera", to);
  b.Set(blend, "Duration (ms)", "1e9");
  b.Activate(blend, "In");
  b.host.CallBlock(blend, kFrameMs);
  float angle = 0.0f;
  for (auto _ : state) {
    angle += 0.05f;
    from->SetPosition({10.0f * std::sin(angle), 2.0f, 10.0f * std::cos(angle)});
    to->SetPosition({10.0f * std::cos(angle), 4.0f, 10.0f * std::sin(angle)});
    benchmark::DoNotOptimize(b.host.CallBlock(blend, kFrameMs));
  }
}
BENCHMARK(BM_BlendToCameraFrame);

// A framing so long it never ends: each frame eases the camera towards the goal.
void BM_FrameEntityFrame(benchmark::State& state) {
  RigsBenchHost b;
  HyCamera* camera = b.Camera("Cam", {0.0f, 2.0f, -10.0f});
  Hy3dEntity* subject = b.host.Scene().CreateEntity("Subject");
  subject->SetPosition({3.0f, 0.0f, 4.0f});
  HyBehavior& frame = b.Make("Frame Entity", camera);
  b.Set(frame, "Entity", "Subject");
  b.Set(frame, "Duration (ms)", "1e9");
  b.Activate(frame, "In");
  b.host.CallBlock(frame, kFrameMs);
  for (auto _ : state) benchmark::DoNotOptimize(b.host.CallBlock(frame, kFrameMs));
  if (!std::isfinite(camera->GetWorldPosition().x)) BenchFail("Frame Entity left a non-finite camera");
}
BENCHMARK(BM_FrameEntityFrame);

// A persistent shake, the block's own call (the frame loop's row is below).
void BM_CameraShakeFrame(benchmark::State& state) {
  RigsBenchHost b;
  HyCamera* camera = b.Camera("Cam", {0.0f, 0.0f, -5.0f});
  b.host.RenderContext().SetActiveCamera(camera);
  HyBehavior& shake = b.Make("Camera Shake", camera);
  b.Set(shake, "Persistent", "TRUE");
  b.Activate(shake, "In");
  b.host.CallBlock(shake, kFrameMs);
  for (auto _ : state) benchmark::DoNotOptimize(b.host.CallBlock(shake, kFrameMs));
}
BENCHMARK(BM_CameraShakeFrame);

// The rest run whole frames of the host's frame loop, at 60 frames a second.
constexpr float kLoopFrameMs = 16.6f;

// Two candidates and the director; each frame switches the higher one, so
// every frame is a blend (half of them a new choice from the live blend).
void BM_CameraDirectorBlend(benchmark::State& state) {
  RigsBenchHost b;
  HyCamera* a = b.Camera("A", {0.0f, 0.0f, -10.0f});
  HyCamera* c = b.Camera("C", {10.0f, 2.0f, 0.0f});
  HyBehavior& low = b.Make("Camera Priority", a);
  HyBehavior& high = b.Make("Camera Priority", c);
  b.Set(high, "Priority", "20");
  b.Activate(low, "On");
  b.Activate(b.Make("Camera Director", nullptr), "On");
  b.host.RunFrame(kLoopFrameMs);
  bool on = false;
  for (auto _ : state) {
    b.Activate(high, (on = !on) ? "On" : "Off");
    b.host.RunFrame(kLoopFrameMs);
  }
}
BENCHMARK(BM_CameraDirectorBlend);

// A candidate that stays live: the director's choice and the candidate's
// report, with no blend.
void BM_CameraPriorityLive(benchmark::State& state) {
  RigsBenchHost b;
  HyBehavior& candidate = b.Make("Camera Priority", b.Camera("A", {0.0f, 0.0f, -10.0f}));
  b.Activate(candidate, "On");
  b.Activate(b.Make("Camera Director", nullptr), "On");
  for (auto _ : state) b.host.RunFrame(kLoopFrameMs);
}
BENCHMARK(BM_CameraPriorityLive);

// A source fired again each frame (so its impulse never ends) and a listener in reach.
void BM_ImpulseSourceAndListener(benchmark::State& state) {
  RigsBenchHost b;
  Hy3dEntity* blast = b.host.Scene().CreateEntity("Blast");
  HyBehavior& source = b.Make("Impulse Source", blast);
  HyCamera* camera = b.Camera("Cam", {0.0f, 0.0f, -5.0f});
  b.host.RenderContext().SetActiveCamera(camera);
  b.Activate(b.Make("Impulse Listener", camera), "On");
  for (auto _ : state) {
    b.Activate(source, "Fire");
    b.host.RunFrame(kLoopFrameMs);
  }
}
BENCHMARK(BM_ImpulseSourceAndListener);

// A persistent shake: the noise, the offset on and off each frame.
void BM_CameraShakePersistent(benchmark::State& state) {
  RigsBenchHost b;
  HyCamera* camera = b.Camera("Cam", {0.0f, 0.0f, -5.0f});
  b.host.RenderContext().SetActiveCamera(camera);
  HyBehavior& shake = b.Make("Camera Shake", camera);
  b.Set(shake, "Persistent", "TRUE");
  b.Activate(shake, "In");
  for (auto _ : state) b.host.RunFrame(kLoopFrameMs);
}
BENCHMARK(BM_CameraShakePersistent);

}  // namespace
