// Loading the plug-in: dlopen, its init and registration of the fifteen
// declarations into a fresh host; then creating all fifteen prototypes.
#include <benchmark/benchmark.h>

#include "bench/BenchHost.h"
#include "HyDeclarations.h"

namespace {

// A fresh host each time, so the module's init and registration run again;
// its unload and the host's teardown are in the time too.
void BM_PluginLoad(benchmark::State& state) {
  std::string error;
  for (auto _ : state) {
    HyHostContext host;
    HyPlugin plugin;
    if (!plugin.Load(HyDefaultPluginPath(), host, error)) BenchFail(error);
    benchmark::DoNotOptimize(host.Declarations().Size());
  }
}
BENCHMARK(BM_PluginLoad)->Unit(benchmark::kMicrosecond);

// Each declaration's creation function once: the fifteen prototypes, freed after.
void BM_CreateAllPrototypes(benchmark::State& state) {
  BenchHost b;
  if (b.host.Declarations().Size() != 15) BenchFail("expected fifteen declarations");
  for (auto _ : state) {
    for (const HyObjectDeclaration* declaration : b.host.Declarations()) {
      HyBehaviorPrototype* prototype = nullptr;
      if (HyDeclarationHost::GetCreationFunction(*declaration)(&prototype) != HY_CREATE_OK)
        BenchFail("a creation failed");
      benchmark::DoNotOptimize(prototype);
      delete prototype;
    }
  }
}
BENCHMARK(BM_CreateAllPrototypes)->Unit(benchmark::kMicrosecond);

}  // namespace
