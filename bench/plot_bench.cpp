// The plot's memory over a long run: 1,000 moving cameras sampled every frame.
// "heap_bytes" (what the recorder holds, from malloc's own count) grows with
// the frames only until each path keeps its 2,048 samples, then stays flat.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "HyHostScene.h"
#include "HyLog.h"
#include "hy2/Hy2.h"
#include "player/output/Plot.h"

namespace {

constexpr int kCameras = 1000;

void BM_PlotMemory(benchmark::State& state) {
  const int frames = static_cast<int>(state.range(0));
  for (auto _ : state) {
    HyLog log;
    HyHostScene scene{&log};
    std::vector<HyCamera*> cameras;
    cameras.reserve(kCameras);
    for (int i = 0; i < kCameras; ++i) cameras.push_back(scene.CreateCamera("Cam" + std::to_string(i)));
    const std::size_t before = mallinfo2().uordblks;
    auto plot = std::make_unique<PlotRecorder>(scene);
    for (int frame = 0; frame < frames; ++frame) {
      const float a = 0.01f * static_cast<float>(frame);
      for (int i = 0; i < kCameras; ++i)
        cameras[static_cast<std::size_t>(i)]->SetPosition({std::cos(a) * static_cast<float>(i), 0.0f, std::sin(a)});
      plot->OnFrameEnd(frame);
    }
    state.counters["heap_bytes"] = static_cast<double>(mallinfo2().uordblks - before);
    benchmark::DoNotOptimize(plot.get());
  }
}
BENCHMARK(BM_PlotMemory)->Arg(1000)->Arg(4000)->Arg(10000)->Arg(40000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
