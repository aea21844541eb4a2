// Many orbit instances in one host: N Keyboard Camera Orbits on N cameras,
// all turning under a held key, one host frame (HyHostContext::RunFrame) per
// iteration. The per-instance cost should stay flat from 1,000 to 100,000.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "bench/BenchHost.h"
#include "HyKeys.h"

namespace {

void BM_OrbitScaling(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  BenchHost b;
  b.host.Input().SetKeyDown(HyKeyCodeFromName("Right Arrow"), true);
  for (int i = 0; i < count; ++i) {
    // Cameras spread on a ring so no two orbits compute the same numbers.
    const float angle = static_cast<float>(i) * 0.001f;
    HyCamera* camera = b.Camera("Cam" + std::to_string(i), {10.0f * std::cos(angle), 2.0f, 10.0f * std::sin(angle)});
    HyBehavior& orbit = b.Make("Keyboard Camera Orbit", camera);
    b.Set(orbit, "Limits", "FALSE");
    b.host.SendMessage(orbit, HYMSG_SCENEACTIVATED);
    b.Activate(orbit, "On");
  }
  b.host.RunFrame(20.0f);  // every orbit handles "On"
  for (auto _ : state) b.host.RunFrame(20.0f);
  for (const auto& behavior : b.host.Behaviors())
    if (b.host.LastResult(*behavior) != HYBR_ACTIVATENEXTFRAME) BenchFail("an orbit stopped");
  // Seconds per instance per frame.
  state.counters["per_instance"] = benchmark::Counter(
      static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_OrbitScaling)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
