// The trace writer's cost per line: one frame of a scene of 10,000 Keyboard
// Camera Orbits (a result line per orbit, an object line per camera), its
// calls recorded from the host's frame loop and replayed into a TraceWriter
// over a file descriptor, as `hyplay run SCENE --trace FILE` writes it. The
// host's own frame is off the clock; with locals, each call is preceded by the
// instance's locals line, as `--trace-detail locals` writes it.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bench/BenchHost.h"
#include "bench/OrbitScene.h"
#include "player/output/FdStream.h"
#include "player/output/Trace.h"
#include "player/scene/Scene.h"

namespace {

constexpr int kOrbits = 10000;

// What the frame loop told its observer in one frame, in order.
class CallLog final : public HyFrameObserver {
 public:
  enum class Kind { Start, Call, Fired, Parameter, End };
  struct Entry {
    Kind kind;
    const HyBehavior* behavior;
    int argument;
  };

  void OnBlockStart(int, const HyBehavior& b) override { entries.push_back({Kind::Start, &b, 0}); }
  void OnBlockCall(int, const HyBehavior& b, int result) override { entries.push_back({Kind::Call, &b, result}); }
  void OnOutputFired(int, const HyBehavior& b, int output) override { entries.push_back({Kind::Fired, &b, output}); }
  void OnOutputParameter(int, const HyBehavior& b, int parameter) override {
    entries.push_back({Kind::Parameter, &b, parameter});
  }
  void OnFrameEnd(int) override { entries.push_back({Kind::End, nullptr, 0}); }

  // Tells the observer the same calls, as frame `frame`.
  void Replay(HyFrameObserver& to, int frame) const {
    for (const Entry& e : entries) {
      switch (e.kind) {
        case Kind::Start: to.OnBlockStart(frame, *e.behavior); break;
        case Kind::Call: to.OnBlockCall(frame, *e.behavior, e.argument); break;
        case Kind::Fired: to.OnOutputFired(frame, *e.behavior, e.argument); break;
        case Kind::Parameter: to.OnOutputParameter(frame, *e.behavior, e.argument); break;
        case Kind::End: to.OnFrameEnd(frame); break;
      }
    }
  }

  std::vector<Entry> entries;
};

// The scene loaded and started, its orbits turning; then one frame recorded.
struct TurningOrbits {
  TurningOrbits() {
    std::string error;
    if (!LoadSceneText("orbits.json", OrbitSceneText(kOrbits, 100), b.host, scene, error)) BenchFail(error);
    b.host.SendMessageToAll(HYMSG_SCENEACTIVATED);
    b.host.SendMessageToAll(HYMSG_RESET);
    for (const SceneEvent& event : scene.events) ApplySceneEvent(event, scene, b.host);
    for (int i = 0; i < 3; ++i) b.host.RunFrame(scene.frameTimeMs);
    b.host.SetObserver(&frame);
    b.host.RunFrame(scene.frameTimeMs);
    b.host.SetObserver(nullptr);
  }
  BenchHost b;
  Scene scene;
  CallLog frame;
};

// A line counter: the trace's lines of one frame.
class CountLines : public std::streambuf {
 public:
  std::size_t lines = 0;

 protected:
  int overflow(int c) override {
    lines += c == '\n';
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    for (std::streamsize i = 0; i < n; ++i) lines += s[i] == '\n';
    return n;
  }
};

void BM_TraceLine(benchmark::State& state) {
  static TurningOrbits orbits;
  const bool locals = state.range(0) != 0;
  CountLines counter;
  std::ostream counted(&counter);
  {
    TraceWriter trace(counted, orbits.b.host, orbits.scene, locals);
    orbits.frame.Replay(trace, 3);
  }
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null < 0) BenchFail("cannot open /dev/null");
  FdStream out(null);
  TraceWriter trace(out, orbits.b.host, orbits.scene, locals);
  int frame = 3;
  for (auto _ : state) orbits.frame.Replay(trace, frame++);
  if (!out.Drain()) BenchFail("cannot write to /dev/null");
  ::close(null);
  state.counters["lines"] = static_cast<double>(counter.lines);
  state.counters["per_line"] = benchmark::Counter(
      static_cast<double>(counter.lines), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TraceLine)->ArgName("locals")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
