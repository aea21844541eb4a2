// One steady-state call of each block through the real host and the dlopen-ed
// plug-in, and beside the orbit frames their floor: the same arithmetic on
// plain floats with no host.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "bench/BenchHost.h"
#include "movement/OrbitAim.h"
#include "HyKeys.h"

namespace {

constexpr float kFrameMs = 20.0f;

// --- The three device orbits, each with its device held ---

enum class Device { Keyboard, Mouse, Joystick };

const char* BlockOf(Device device) {
  switch (device) {
    case Device::Keyboard: return "Keyboard Camera Orbit";
    case Device::Mouse: return "Mouse Camera Orbit";
    case Device::Joystick: return "Joystick Camera Orbit";
  }
  return "";
}

void BM_OrbitFrame(benchmark::State& state, Device device) {
  BenchHost b;
  HyCamera* camera = b.Camera("Cam", {0.0f, 2.0f, -10.0f});
  HyBehavior& orbit = b.Make(BlockOf(device), camera);
  // Without limits the held device keeps the camera turning: every frame
  // wraps, moves and aims, none rests on a bound.
  b.Set(orbit, "Limits", "FALSE");
  b.host.SendMessage(orbit, HYMSG_SCENEACTIVATED);
  b.Activate(orbit, "On");
  b.host.CallBlock(orbit, kFrameMs);
  HyHostInput& input = b.host.Input();
  switch (device) {
    case Device::Keyboard: input.SetKeyDown(HyKeyCodeFromName("Right Arrow"), true); break;
    case Device::Mouse: input.AddMouseMotion(3.0f, 1.0f, 0.0f); break;  // kept: CallBlock ends no input frame
    case Device::Joystick: input.SetJoystickAxes(0, {0.5f, 0.3f, 0.0f}); break;
  }
  for (auto _ : state) benchmark::DoNotOptimize(b.host.CallBlock(orbit, kFrameMs));
  LuVector position;
  camera->GetPosition(&position);
  if (!std::isfinite(position.x)) BenchFail("the orbit left a non-finite camera");
}
BENCHMARK_CAPTURE(BM_OrbitFrame, keyboard, Device::Keyboard);
BENCHMARK_CAPTURE(BM_OrbitFrame, mouse, Device::Mouse);
BENCHMARK_CAPTURE(BM_OrbitFrame, joystick, Device::Joystick);

// The floor of an orbit frame: what one frame computes, on plain floats. The
// driver's step (a held key: one speed times the frame time), the two wraps
// (fmod by the full turn in double, called only for an angle beyond a turn,
// as the engine does), the sine and cosine of both half angles, the point on
// the sphere, and the aim the engine takes from them: the engine's own
// FacingTheCentre (the current forward and up axes, the roll kept with two
// square roots that need not wait on the new angles, the sense of the up axis
// against the least turn, the level orientation from the half angles and the
// roll applied to it). Arc cosines run only at "On", when the start is
// measured, so a steady frame has none.
float Wrap(float radians, double turn) {
  const double angle = radians;
  return std::abs(angle) < turn ? radians : static_cast<float>(std::fmod(angle, turn));
}

void BM_OrbitFrameFloor(benchmark::State& state) {
  constexpr double kFullTurn = 6.2831854820251465;
  const float h0 = -1.5707964f, v0 = 1.3734008f, r0 = 10.198039f;  // a camera at (0, 2, -10)
  const float step = 1.7453293f * kFrameMs * 0.001f;               // "Move Speed" 0:100, in radians
  float dh = 0.0f, dv = 0.0f;
  // The held key leaves dv as it is, but the engine reads it from its local
  // every frame: read here from memory every frame too, or the compiler would
  // take the sine and cosine of v once, out of the loop.
  volatile float verticalStep = 0.0f;
  HyQuat rotation;
  LuVector position;
  for (auto _ : state) {
    dh = Wrap(dh + step, kFullTurn);
    dv = Wrap(dv + verticalStep, kFullTurn);
    const OrbitAngles angles = OrbitAnglesOf(dh + h0, dv + v0);
    position = r0 * angles.Direction();
    if (!FacingTheCentre(rotation, angles, rotation)) BenchFail("the floor's orbit came near the vertical");
    benchmark::DoNotOptimize(rotation);
    benchmark::DoNotOptimize(position);
  }
}
BENCHMARK(BM_OrbitFrameFloor);

// --- Camera Orbit: one step per activation of "In", a rotate key held ---

void BM_CameraOrbit(benchmark::State& state) {
  BenchHost b;
  b.host.Scene().CreateEntity("Hub");
  HyCamera* camera = b.Camera("Cam", {0.0f, 2.0f, -10.0f});
  HyBehavior& orbit = b.Make("Camera Orbit", camera);
  b.Set(orbit, "Target", "Hub");
  b.host.Input().SetKeyDown(HyKeyCodeFromName("Right Arrow"), true);
  const int in = b.InputIndex(orbit, "In");
  for (auto _ : state) {
    orbit.ActivateInput(in, true);
    benchmark::DoNotOptimize(b.host.CallBlock(orbit, kFrameMs));
  }
}
BENCHMARK(BM_CameraOrbit);

// --- Vertigo: one loop step ("Loop In"), along a progression curve ---

void BM_VertigoLoopStep(benchmark::State& state) {
  constexpr int kSteps = 100000;
  BenchHost b;
  b.host.Scene().CreateEntity("Subject");
  HyCamera* camera = b.Camera("Cam", {0.0f, 0.0f, -10.0f});
  HyBehavior& vertigo = b.Make("Vertigo", camera);
  b.Set(vertigo, "Focal Point", "Subject");
  b.Set(vertigo, "Number of Frames", std::to_string(kSteps));
  b.Set(vertigo, "Progression Curve", "0,0;0.5,0.7;1,1");
  const int in = b.InputIndex(vertigo, "In");
  const int loopIn = b.InputIndex(vertigo, "Loop In");
  int left = 0;
  for (auto _ : state) {
    if (left == 0) {
      // A new effect from the start, off the clock, once every kSteps steps.
      state.PauseTiming();
      camera->SetPosition({0.0f, 0.0f, -10.0f});
      camera->SetFieldOfView(0.8726646f);
      vertigo.ActivateInput(in, true);
      b.host.CallBlock(vertigo, kFrameMs);
      left = kSteps;
      state.ResumeTiming();
    }
    vertigo.ActivateInput(loopIn, true);
    benchmark::DoNotOptimize(b.host.CallBlock(vertigo, kFrameMs));
    --left;
  }
}
BENCHMARK(BM_VertigoLoopStep);

// --- Camera Color Filter: its frame and the post-render draw it registers ---

void BM_ColorFilterFrame(benchmark::State& state) {
  BenchHost b;
  HyCamera* camera = b.Camera("Cam", {0.0f, 0.0f, -10.0f});
  HyHostRenderContext& render = b.host.RenderContext();
  render.SetDevice(&b.host.RecordingDevice());
  render.SetActiveCamera(camera);
  HyBehavior& filter = b.Make("Camera Color Filter", camera);
  b.Activate(filter, "On");
  std::size_t primitives = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(b.host.CallBlock(filter, kFrameMs));
    render.Render(b.host.Scene());  // clears the recording, then runs the filter's draw
    primitives += b.host.RecordingDevice().Primitives().size();
  }
  if (primitives != static_cast<std::size_t>(state.iterations()))
    BenchFail("the colour filter did not draw once a frame");
}
BENCHMARK(BM_ColorFilterFrame);

// --- The one-shot blocks: one activation of "In" each ---

struct OneShot {
  const char* block;
  const char* parameter;  // one parameter to give a value (null: defaults only)
  const char* text;
};

void BM_OneShot(benchmark::State& state, OneShot shot) {
  BenchHost b;
  b.host.Scene().CreateEntity("Subject");
  // A target camera: every one-shot block accepts one (Dolly and Set Camera Target need it).
  HyTargetCamera* camera = b.host.Scene().CreateTargetCamera("Cam");
  camera->SetPosition({0.0f, 0.0f, -10.0f});
  b.host.RenderContext().SetActiveCamera(camera);
  HyBehavior& block = b.Make(shot.block, camera);
  if (shot.parameter) b.Set(block, shot.parameter, shot.text);
  const int in = b.InputIndex(block, "In");
  for (auto _ : state) {
    block.ActivateInput(in, true);
    benchmark::DoNotOptimize(b.host.CallBlock(block, kFrameMs));
  }
}
BENCHMARK_CAPTURE(BM_OneShot, SetFov, OneShot{"Set FOV", nullptr, nullptr});
BENCHMARK_CAPTURE(BM_OneShot, SetZoom, OneShot{"Set Zoom", nullptr, nullptr});
BENCHMARK_CAPTURE(BM_OneShot, SetClippingPlanes, OneShot{"Set Clipping Planes", nullptr, nullptr});
BENCHMARK_CAPTURE(BM_OneShot, SetProjection, OneShot{"Set Projection", nullptr, nullptr});
BENCHMARK_CAPTURE(BM_OneShot, OrthographicZoom, OneShot{"Orthographic Zoom", nullptr, nullptr});
BENCHMARK_CAPTURE(BM_OneShot, Dolly, OneShot{"Dolly", "Translation Value", "0"});  // moves by 0: stays put
BENCHMARK_CAPTURE(BM_OneShot, SetCameraTarget, OneShot{"Set Camera Target", "Target", "Subject"});
BENCHMARK_CAPTURE(BM_OneShot, GetCurrentCamera, OneShot{"Get Current Camera", nullptr, nullptr});
BENCHMARK_CAPTURE(BM_OneShot, SetAsActiveCamera, OneShot{"Set As Active Camera", nullptr, nullptr});

}  // namespace
