// Steady-state frames allocate nothing: every block in its running state,
// driven by the host's frame loop, for 1,000 frames with no heap allocation.
//
// The test binary's global operator new is replaced with a counting one. The
// counter is off by default (the binary holds every test) and is switched on
// only inside the measured window.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "hy2/Hy2.h"
#include "HyBehaviorHost.h"
#include "HyParameterSlotHost.h"
#include "HyPlugin.h"
#include "tests/support/HostFixture.h"
#include "HyFrameObserver.h"
#include "HyKeys.h"
#include "HyDeclarations.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void* Allocate(std::size_t size, std::size_t alignment = 0) noexcept {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  if (size == 0) size = 1;
  if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
  return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

void* AllocateOrThrow(std::size_t size, std::size_t alignment = 0) {
  void* p = Allocate(size, alignment);
  if (!p) throw std::bad_alloc();
  return p;
}

// Counts the allocations made while it is alive.
class AllocationWindow {
 public:
  AllocationWindow() {
    allocations = 0;
    counting = true;
  }
  ~AllocationWindow() { counting = false; }
  long Count() const { return allocations.load(); }
};

}  // namespace

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t a) { return AllocateOrThrow(size, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t size, std::align_val_t a) {
  return AllocateOrThrow(size, static_cast<std::size_t>(a));
}
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return Allocate(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return Allocate(size, static_cast<std::size_t>(a));
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

constexpr int kWarmUpFrames = 10;  // containers reach their working size
constexpr int kMeasuredFrames = 1000;
constexpr float kFrameMs = 20.0f;

// One block in its running state: what the scene holds, how it is started,
// and what drives it every frame (a held device).
struct SteadyBlock {
  const char* block;
  const char* start;                                        // input switched on before the first frame
  const char* loopFrom;                                     // output linked back (delay 1 frame) to
  const char* loopTo;                                       // this input, so a one-shot block runs every frame
  std::vector<std::pair<const char*, const char*>> values;  // parameter or setting texts
  enum class Drive { None, Keys, Mouse, Joystick } drive = Drive::None;
};

// Counts block calls in the frame loop (and allocates nothing doing it).
struct CallCounter : HyFrameObserver {
  void OnBlockCall(int, const HyBehavior&, int) override { ++count; }
  void OnOutputFired(int, const HyBehavior&, int) override {}
  void OnOutputParameter(int, const HyBehavior&, int) override {}
  void OnFrameEnd(int) override {}
  int count = 0;
};

// Sets an input parameter or setting of the instance from its text.
void SetText(HyHostContext& host, HyBehavior& behavior, std::string_view name, std::string_view text) {
  HyParameterSlot* slot = nullptr;
  if (const int in = HyBehaviorHost::FindInParameter(behavior, name); in >= 0)
    slot = &HyBehaviorHost::InParameters(behavior)[in];
  else if (const int local = HyBehaviorHost::FindLocal(behavior, name); local >= 0)
    slot = &HyBehaviorHost::Locals(behavior)[local];
  ASSERT_NE(slot, nullptr) << name;
  HyHostScene& scene = host.Scene();
  std::string error;
  ASSERT_TRUE(HyParameterSlotHost::AssignText(*slot, *host.GetParameterManager(), text, error,
                                              [&scene](std::string_view object) { return scene.Find(object); }))
      << error;
}

// One block alone in a fresh host with the plug-in loaded: warmed up, then
// 1,000 frames of the host's frame loop counted.
void ExpectSteadyFramesAllocateNothing(const SteadyBlock& c) {
  SCOPED_TRACE(c.block);
  HyHostContext host;
  HyPlugin plugin;
  std::string error;
  ASSERT_TRUE(plugin.Load(PluginPath(), host, error)) << error;
  HyHostScene& scene = host.Scene();
  scene.CreateEntity("Subject")->SetPosition({0.0f, 0.0f, 5.0f});
  HyTargetCamera* camera = scene.CreateTargetCamera("Cam");  // every camera block accepts one
  camera->SetPosition({0.0f, 2.0f, -10.0f});
  camera->LookAt({0.0f, 0.0f, 0.0f});
  host.RenderContext().SetActiveCamera(camera);  // the colour filter draws on the recording device

  const HyObjectDeclaration* declaration = host.FindDeclaration(c.block);
  ASSERT_NE(declaration, nullptr);
  HyBehavior* behavior = host.CreateBehavior(*declaration, camera, 0x10000, &error);
  ASSERT_NE(behavior, nullptr) << error;
  for (const auto& [name, text] : c.values) SetText(host, *behavior, name, text);
  host.SendMessage(*behavior, HYMSG_SCENEACTIVATED);
  host.SendMessage(*behavior, HYMSG_RESET);
  if (c.loopFrom) {
    ASSERT_TRUE(host.Link(behavior, HyBehaviorHost::FindOutput(*behavior, c.loopFrom), behavior,
                          HyBehaviorHost::FindInput(*behavior, c.loopTo), 1, &error))
        << error;
  }
  ASSERT_EQ(behavior->ActivateInput(HyBehaviorHost::FindInput(*behavior, c.start), true), HY_OK);

  HyHostInput& input = host.Input();
  const auto frames = [&](int count) {
    for (int i = 0; i < count; ++i) {
      switch (c.drive) {
        case SteadyBlock::Drive::None: break;
        case SteadyBlock::Drive::Keys: input.SetKeyDown(HyKeyCodeFromName("Right Arrow"), true); break;
        case SteadyBlock::Drive::Mouse: input.AddMouseMotion(4.0f, 1.0f, 120.0f); break;  // motion ends each frame
        case SteadyBlock::Drive::Joystick: input.SetJoystickAxes(0, {0.5f, 0.3f, 0.0f}); break;
      }
      host.RunFrame(kFrameMs);
    }
  };
  frames(kWarmUpFrames);
  CallCounter calls;
  host.SetObserver(&calls);
  const std::size_t logged = host.Log().Lines().size();
  long counted = 0;
  {
    AllocationWindow window;
    frames(kMeasuredFrames);
    counted = window.Count();
  }
  EXPECT_EQ(counted, 0) << "allocations in " << kMeasuredFrames << " steady frames";
  // Still running, and without errors: the frames measured were real ones.
  EXPECT_EQ(host.Log().Lines().size(), logged);
  const int result = host.LastResult(*behavior);
  EXPECT_TRUE(result == HYBR_OK || result == HYBR_ACTIVATENEXTFRAME) << result;
  EXPECT_EQ(calls.count, kMeasuredFrames) << "the block was not called once a frame";
  plugin.Unload();  // before the host that holds its declarations
}

TEST(Allocation, ThousandSteadyFramesOfEveryBlockAllocateNothing) {
  using Drive = SteadyBlock::Drive;
  const SteadyBlock cases[] = {
      {"Set FOV", "In", "Out", "In", {}},
      {"Set Zoom", "In", "Out", "In", {}},
      {"Set Clipping Planes", "In", "Out", "In", {}},
      {"Set Projection", "In", "Out", "In", {}},
      {"Orthographic Zoom", "In", "Out", "In", {}},
      {"Dolly", "In", "Out", "In", {{"Translation Value", "0.001"}}},
      {"Set Camera Target", "In", "Out", "In", {{"Target", "Subject"}}},
      {"Get Current Camera", "In", "Out", "In", {}},
      {"Set As Active Camera", "In", "Out", "In", {}},
      {"Camera Color Filter", "On", nullptr, nullptr, {{"Hard Light", "TRUE"}}},
      // 100,000 steps: the effect is still running when the window closes.
      {"Vertigo",
       "In",
       "Loop Out",
       "Loop In",
       {{"Focal Point", "Subject"}, {"Number of Frames", "100000"}, {"Progression Curve", "0,0;0.5,0.7;1,1"}}},
      {"Camera Orbit", "In", "Out", "In", {{"Target", "Subject"}}, Drive::Keys},
      {"Keyboard Camera Orbit", "On", nullptr, nullptr, {{"Limits", "FALSE"}}, Drive::Keys},
      {"Mouse Camera Orbit", "On", nullptr, nullptr, {{"Limits", "FALSE"}}, Drive::Mouse},
      {"Joystick Camera Orbit", "On", nullptr, nullptr, {{"Limits", "FALSE"}}, Drive::Joystick},
  };
  for (const SteadyBlock& c : cases) ExpectSteadyFramesAllocateNothing(c);
}

// The counter sees allocations made inside the window by the host library and
// by the loaded plug-in's own code, so a zero above means none were made.
class AllocationCounter : public HostFixture {};

TEST_F(AllocationCounter, SeesHostAndPluginAllocations) {
  HyDeclarationArray declarations;
  long counted = 0;
  {
    AllocationWindow window;
    plugin.Register()(&declarations);  // the plug-in grows the array itself
    counted = window.Count();
  }
  EXPECT_GE(counted, declarations.Size());
  HyFreeDeclarations(&declarations);
  {
    AllocationWindow window;
    host.Log().Error("a line the log stores");  // inside the host library
    EXPECT_GT(window.Count(), 0);
  }
}

}  // namespace
