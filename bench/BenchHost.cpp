/*
 * Turns a failed set-up step into a printed message and exit status 1, so benchmarks use what
 * these helpers return unchecked. Make yields a block on the shared host; Set and Activate then
 * find its parameters and inputs by name.
 */
#include "bench/BenchHost.h"
#include "HyBehaviorHost.h"
#include "HyParameterSlotHost.h"

#include <cstdio>
#include <cstdlib>

void BenchFail(const std::string& message) {
  std::fprintf(stderr, "hy_bench: %s\n", message.c_str());
  // Exiting does not unwind the stack, so a host local to the benchmark is not destroyed.
  std::exit(1);
}

BenchHost::BenchHost() {
  std::string error;
  if (!plugin.Load(HyDefaultPluginPath(), host, error)) BenchFail(error);
}

// The base constructor runs first, so the camera plug-in is already in this host when the module
// loads.
RigsBenchHost::RigsBenchHost() {
  std::string error;
  if (!rigs.Load(HyModuleDirectory() + "/camera-rigs.so", host, error)) BenchFail(error);
}

HyBehavior& BenchHost::Make(std::string_view block, HyBeObject* owner) {
  const HyObjectDeclaration* declaration = host.FindDeclaration(block);
  if (!declaration) BenchFail("no block \"" + std::string(block) + "\"");
  std::string error;
  HyBehavior* behavior = host.CreateBehavior(*declaration, owner, 0x10000, &error);
  if (!behavior) BenchFail(error);
  return *behavior;
}

void BenchHost::Set(HyBehavior& behavior, std::string_view name, std::string_view text) {
  HyParameterSlot* slot = nullptr;
  // Input parameters are tried first, so a name shared with a local sets the input; index 0 is a
  // valid match.
  if (const int in = HyBehaviorHost::FindInParameter(behavior, name); in >= 0)
    slot = &HyBehaviorHost::InParameters(behavior)[in];
  else if (const int local = HyBehaviorHost::FindLocal(behavior, name); local >= 0)
    slot = &HyBehaviorHost::Locals(behavior)[local];
  if (!slot) BenchFail("no parameter \"" + std::string(name) + "\"");
  HyHostScene& scene = host.Scene();
  std::string error;
  // Object names resolve against the scene as it stands, so create an object before setting a
  // parameter to it.
  if (!HyParameterSlotHost::AssignText(*slot, *host.GetParameterManager(), text, error,
                                       [&scene](std::string_view n) { return scene.Find(n); }))
    BenchFail(error);
}

int BenchHost::InputIndex(const HyBehavior& behavior, std::string_view input) const {
  const int index = HyBehaviorHost::FindInput(behavior, input);
  if (index < 0) BenchFail("no input \"" + std::string(input) + "\"");
  return index;
}

void BenchHost::Activate(HyBehavior& behavior, std::string_view input) {
  behavior.ActivateInput(InputIndex(behavior, input), true);
}

HyCamera* BenchHost::Camera(const std::string& name, const LuVector& position) {
  HyCamera* camera = host.Scene().CreateCamera(name);
  if (!camera) BenchFail("camera \"" + name + "\" exists");
  camera->SetPosition(position);
  camera->LookAt(axis0);
  return camera;
}
