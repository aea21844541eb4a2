// Rendering headless with OpenGL ES 3.0 at 1280x720: frames of the tour (the
// host's frame loop, the scene drawn through its active camera with 4x
// multisampling, lighting and the key light's shadow map, the colour filter's
// overlay, the frame resolved and read back as a run writing pictures does),
// beside the floor of clearing, resolving and reading back an empty frame of
// the same size.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/BenchHost.h"
#include "bench/TourRun.h"
#include "player/render/GlContext.h"
#include "player/render/GlDevice.h"
#include "player/scene/Scene.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr HyViewRect kViewport{0.0f, 0.0f, static_cast<float>(kWidth), static_cast<float>(kHeight)};

// llvmpipe's drawing threads in this process (named llvmpipe-N): it starts
// one per core the process may run on, up to its limit, or LP_NUM_THREADS;
// none on one core, where it draws on the calling thread.
int LlvmpipeThreads() {
  int threads = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    if (std::getline(comm, name) && name.starts_with("llvmpipe-")) ++threads;
  }
  return threads;
}

void BM_TourFrame(benchmark::State& state) {
  HeadlessGlContext gl;
  if (const std::string error = gl.Create(kWidth, kHeight); !error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  GlDevice device(kWidth, kHeight);
  auto tour = std::make_unique<TourRun>(device, kWidth, kHeight);
  RgbaImage image;
  for (auto _ : state) {
    if (!tour->Frame()) {
      // The tour again from its start, off the clock.
      state.PauseTiming();
      tour.reset();
      tour = std::make_unique<TourRun>(device, kWidth, kHeight);
      state.ResumeTiming();
      tour->Frame();
    }
    device.ReadPixels(image);
    benchmark::DoNotOptimize(image.pixels.data());
  }
  // A frame of one colour would mean nothing was drawn, and nothing measured.
  bool drawn = false;
  for (std::size_t i = 4; i < image.pixels.size() && !drawn; ++i) drawn = image.pixels[i] != image.pixels[i % 4];
  if (!drawn) state.SkipWithError("the tour drew nothing");
  state.counters["fps"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["llvmpipe_threads"] = LlvmpipeThreads();
}
BENCHMARK(BM_TourFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EmptyFrameFloor(benchmark::State& state) {
  HeadlessGlContext gl;
  if (const std::string error = gl.Create(kWidth, kHeight); !error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  GlDevice device(kWidth, kHeight);
  RgbaImage image;
  for (auto _ : state) {
    device.BeginFrame(kViewport);
    device.EndFrame();  // clears colour and depth, resolves the samples
    device.ReadPixels(image);
    benchmark::DoNotOptimize(image.pixels.data());
  }
  state.counters["fps"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_EmptyFrameFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
