// The player's work at scale: a scene of N Keyboard Camera Orbits on N
// cameras loaded from its text, played for 100 frames with the trace written,
// as `hyplay run SCENE --trace FILE` does. The cost per behaviour should stay
// flat from 1,000 to 100,000: every lookup by id or name is a hash lookup.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <streambuf>
#include <string>

#include <nlohmann/json.hpp>

#include "bench/BenchHost.h"
#include "player/output/Trace.h"
#include "player/scene/Scene.h"

namespace {

constexpr int kFrames = 100;

// The scene's text: every orbit turned on at frame 0 with Right Arrow held.
std::string OrbitScene(int count) {
  nlohmann::ordered_json objects = nlohmann::ordered_json::array(), behaviors = nlohmann::ordered_json::array(),
                         on = nlohmann::ordered_json::array();
  for (int i = 0; i < count; ++i) {
    // Cameras spread on a ring so no two orbits compute the same numbers.
    const float angle = static_cast<float>(i) * 0.001f;
    const std::string camera = "Cam" + std::to_string(i), id = "orbit" + std::to_string(i);
    objects.push_back({{"name", camera},
                       {"class", "camera"},
                       {"position", {10.0f * std::cos(angle), 2.0f, 10.0f * std::sin(angle)}},
                       {"look_at", {0, 0, 0}}});
    behaviors.push_back(
        {{"id", id}, {"block", "Keyboard Camera Orbit"}, {"owner", camera}, {"settings", {{"Limits", "FALSE"}}}});
    on.push_back(id + "/On");
  }
  nlohmann::ordered_json events = {{{"frame", 0}, {"activate", on}, {"keys_down", {"Right Arrow"}}}};
  return nlohmann::ordered_json{{"frames", kFrames}, {"objects", objects}, {"behaviors", behaviors}, {"events", events}}
      .dump();
}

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
  const std::string text = OrbitScene(count);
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
      host.RunFrame(run->scene.frame_time_ms);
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

// Loading alone: parsing the text and building the scene in a fresh host.
void BM_SceneLoad(benchmark::State& state) {
  const std::string text = OrbitScene(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto run = std::make_unique<LoadedScene>(text);
    state.PauseTiming();
    run.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SceneLoad)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
