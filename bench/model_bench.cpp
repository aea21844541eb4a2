// glTF hierarchies: 100,000 nodes in one chain, each the child of the one
// before it, against 100,000 siblings below the model's entity, loaded and
// traced. Each node is placed from its parent's frame on the way down, so the
// chain should load within 2x of the siblings (each node walking up to the
// world through all its parents would make the chain's load grow with the
// cube of its length); a traced frame reads every node's world placement
// after the model's entity moved, composed once from its parent's, so the
// chain should trace within 2x too (walking up, the square of its length).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

#include <nlohmann/json.hpp>

#include "bench/BenchHost.h"
#include "player/output/Trace.h"
#include "player/scene/Scene.h"

namespace {

constexpr int kNodes = 100000;

// n nodes 1 mm apart, in a chain or as siblings; the last (each, as
// siblings) with a triangle, so the asset has something to draw.
std::string Hierarchy(int n, bool chain) {
  nlohmann::json nodes = nlohmann::json::array(), roots = nlohmann::json::array();
  for (int i = 0; i < n; ++i) {
    nlohmann::json node = {{"translation", {0.0, 0.001, 0.0}}};
    if (chain && i + 1 < n) node["children"] = {i + 1};
    if (!chain || i + 1 == n) node["mesh"] = 0;
    nodes.push_back(node);
    if (!chain || i == 0) roots.push_back(i);
  }
  nlohmann::json asset = nlohmann::json::parse(R"({
    "asset": {"version": "2.0"},
    "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}],
    "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"}],
    "bufferViews": [{"buffer": 0, "byteLength": 36}],
    "buffers": [{"byteLength": 36,
                 "uri": "data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA"}]})");
  asset["nodes"] = nodes;
  asset["scenes"] = {{{"nodes", roots}}};
  return asset.dump();
}

// The asset written once to a file of the process's own, removed at exit.
class AssetFile {
 public:
  explicit AssetFile(bool chain)
      : path_((std::filesystem::temp_directory_path() /
               ("hy-bench-" + std::to_string(getpid()) + (chain ? "-chain" : "-siblings") + ".gltf"))
                  .string()) {
    std::ofstream(path_) << Hierarchy(kNodes, chain);
  }
  ~AssetFile() {
    std::error_code ec;
    std::filesystem::remove(path_, ec);
  }
  AssetFile(const AssetFile&) = delete;
  AssetFile& operator=(const AssetFile&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// A scene of one entity with the model, loaded into a fresh host; the host's
// teardown is off the clock.
void BM_ModelHierarchyLoad(benchmark::State& state) {
  const bool chain = state.range(0) != 0;
  const AssetFile asset(chain);
  const std::string text = R"({"objects": [{"name": "M", "model": ")" + asset.Path() + R"("}]})";
  for (auto _ : state) {
    auto host = std::make_unique<BenchHost>();
    auto scene = std::make_unique<Scene>();
    std::string error;
    if (!LoadSceneText("model.json", text, host->host, *scene, error)) BenchFail(error);
    state.PauseTiming();
    scene.reset();
    host.reset();
    state.ResumeTiming();
  }
  state.SetLabel(chain ? "chain" : "siblings");
}
BENCHMARK(BM_ModelHierarchyLoad)->ArgName("chain")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A stream that formats everything and keeps nothing.
struct Discard : std::streambuf {
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// One frame's end of the trace (every object's world position and axes)
// after the model's entity moved, which leaves no world placement kept below it.
void BM_ModelHierarchyTrace(benchmark::State& state) {
  const bool chain = state.range(0) != 0;
  const AssetFile asset(chain);
  const std::string text = R"({"objects": [{"name": "M", "model": ")" + asset.Path() + R"("}]})";
  BenchHost b;
  Scene scene;
  std::string error;
  if (!LoadSceneText("model.json", text, b.host, scene, error)) BenchFail(error);
  auto* model = static_cast<Hy3dEntity*>(b.host.Scene().Find("M"));
  Discard discard;
  std::ostream out(&discard);
  TraceWriter trace(out, b.host, scene);
  int frame = 0;
  for (auto _ : state) {
    model->SetPosition({0.0f, 0.0f, static_cast<float>(frame % 2)});
    trace.OnFrameEnd(frame++);
  }
  state.SetLabel(chain ? "chain" : "siblings");
}
BENCHMARK(BM_ModelHierarchyTrace)->ArgName("chain")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
