// The player's work at scale: a scene of N Keyboard Camera Orbits on N
// cameras loaded from its text, played for 100 frames with the trace written,
// as `hyplay run SCENE --trace FILE` does. The cost per behaviour should stay
// flat from 1,000 to 100,000: every lookup by id or name is a hash lookup.
#include <benchmark/benchmark.h>

#include <memory>
#include <streambuf>
#include <string>

#include "bench/BenchHost.h"
#include "bench/OrbitScene.h"
#include "player/output/Trace.h"
#include "player/scene/Scene.h"

namespace {

constexpr int kFrames = 100;

// A stream that takes every character and keeps none: the trace is formatted
// in full, and no disk is measured.
class Discard : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// A fresh host with the scene loaded from text, as `hyplay run` loads it.
struct LoadedScene {
  explicit LoadedScene(const std::string& text) {
    std::string error;
    if (!LoadSceneText("orbits.json", text, b.host, scene, error)) BenchFail(error);
  }
  BenchHost b;
  Scene scene;
};

// Load, start, 100 frames with the trace; the host's teardown is off the clock.
void BM_SceneAtScale(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  const std::string text = OrbitSceneText(count, kFrames);
  Discard discard;
  std::ostream sink(&discard);
  for (auto _ : state) {
    auto run = std::make_unique<LoadedScene>(text);
    HyHostContext& host = run->b.host;
    TraceWriter trace(sink, host, run->scene);
    host.SetObserver(&trace);
    host.SendMessageToAll(HYMSG_SCENEACTIVATED);
    host.SendMessageToAll(HYMSG_RESET);
    std::size_t next = 0;
    const auto& events = run->scene.events;
    for (int frame = 0; frame < kFrames; ++frame) {
      for (; next < events.size() && events[next].frame <= host.FrameNumber(); ++next)
        ApplySceneEvent(events[next], run->scene, host);
      host.RunFrame(run->scene.frameTimeMs);
    }
    for (const auto& behavior : host.Behaviors())
      if (host.LastResult(*behavior) != HYBR_ACTIVATENEXTFRAME) BenchFail("an orbit stopped");
    state.PauseTiming();
    host.SetObserver(nullptr);
    run.reset();
    state.ResumeTiming();
  }
  // Seconds per behaviour for the whole run.
  state.counters["per_behavior"] = benchmark::Counter(
      static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SceneAtScale)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The frames alone of a loaded scene, one host frame per iteration: the same
// instances as BM_OrbitScaling's, laid out in memory as the loader builds
// them, so the two side by side tell the loader's part in a frame's cost.
void BM_SceneFrames(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  LoadedScene run(OrbitSceneText(count, kFrames));
  HyHostContext& host = run.b.host;
  host.SendMessageToAll(HYMSG_SCENEACTIVATED);
  host.SendMessageToAll(HYMSG_RESET);
  for (const SceneEvent& event : run.scene.events) ApplySceneEvent(event, run.scene, host);
  host.RunFrame(run.scene.frameTimeMs);  // every orbit handles "On"
  for (auto _ : state) host.RunFrame(run.scene.frameTimeMs);
  for (const auto& behavior : host.Behaviors())
    if (host.LastResult(*behavior) != HYBR_ACTIVATENEXTFRAME) BenchFail("an orbit stopped");
  state.counters["per_behavior"] = benchmark::Counter(
      static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SceneFrames)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Loading alone: parsing the text and building the scene in a fresh host.
void BM_SceneLoad(benchmark::State& state) {
  const std::string text = OrbitSceneText(static_cast<int>(state.range(0)), kFrames);
  for (auto _ : state) {
    auto run = std::make_unique<LoadedScene>(text);
    state.PauseTiming();
    run.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SceneLoad)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
