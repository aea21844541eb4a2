/*
 * Loads the built camera modules into a host and gives tests access to their blocks by name. A
 * test makes a block, sets or unsets its parameters, switches an input on, calls the block
 * function and then reads back inputs, outputs and output objects. Blocks are looked up among the
 * declarations of the one host that the modules are loaded into during SetUp. A name that is not
 * found ends the test through Fail, so the helpers can hand out references without a null case.
 */
#include "tests/support/HostFixture.h"
#include "HyPrototypeHost.h"
#include "HyParameterSlotHost.h"
#include "HyBehaviorHost.h"

#include <stdexcept>

std::string PluginPath() { return HY_BINARY_DIR "/bin/cameras.so"; }
std::string RigsPluginPath() { return HY_BINARY_DIR "/bin/camera-rigs.so"; }

void HostFixture::SetUp() {
  std::string error;
  ASSERT_TRUE(plugin.Load(PluginPath(), host, error)) << error;
}

// The base loads the camera module into the same host first, so a rigs test can make blocks of
// both. A failed ASSERT there returns only from the base call; gtest then skips the test body.
void RigsFixture::SetUp() {
  HostFixture::SetUp();
  std::string error;
  ASSERT_TRUE(rigs.Load(RigsPluginPath(), host, error)) << error;
}

namespace {

// A fixture helper that cannot go on: the failure is recorded, and the throw
// ends the test, which gtest reports as well.
[[noreturn]] void Fail(const std::string& message) {
  ADD_FAILURE() << message;
  throw std::runtime_error(message);
}

// The first slot with the name wins. The result refers into the span's storage and is no copy,
// which is how Assign and Unset reach the slot itself.
HyParameterSlot& FindSlot(std::span<HyParameterSlot> slots, std::string_view name, const char* what) {
  for (HyParameterSlot& slot : slots)
    if (HyParameterSlotHost::Name(slot) == name) return slot;
  Fail(std::string("no ") + what + " \"" + std::string(name) + "\"");
}

}  // namespace

HyBehavior& HostFixture::Make(std::string_view block, HyBeObject* owner, int version) {
  const HyObjectDeclaration* declaration = host.FindDeclaration(block);
  if (!declaration) Fail("no block \"" + std::string(block) + "\"");
  std::string error;
  HyBehavior* behavior = host.CreateBehavior(*declaration, owner, version, &error);
  if (!behavior) Fail(error);
  return *behavior;
}

namespace {
void Assign(HyHostContext& host, HyParameterSlot& slot, std::string_view text) {
  std::string error;
  HyHostScene& scene = host.Scene();
  // The callback looks names up in the scene, so a text such as "Ball" can stand for an entity;
  // create the entity before setting the parameter.
  if (!HyParameterSlotHost::AssignText(slot, *host.GetParameterManager(), text, error,
                                       [&scene](std::string_view name) { return scene.Find(name); }))
    Fail(error);
}
}  // namespace

// Input parameters come before locals: a local that shares its name with an input parameter is
// reachable only through SetSetting, which searches the locals alone.
void HostFixture::SetParam(HyBehavior& behavior, std::string_view name, std::string_view text) {
  if (HyBehaviorHost::FindInParameter(behavior, name) >= 0) {
    Assign(host, FindSlot(HyBehaviorHost::InParameters(behavior), name, "input parameter"), text);
  } else {
    Assign(host, FindSlot(HyBehaviorHost::Locals(behavior), name, "parameter"), text);
  }
}

void HostFixture::SetSetting(HyBehavior& behavior, std::string_view name, std::string_view text) {
  Assign(host, FindSlot(HyBehaviorHost::Locals(behavior), name, "setting"), text);
}

void HostFixture::Unset(HyBehavior& behavior, std::string_view name) {
  if (HyBehaviorHost::FindInParameter(behavior, name) >= 0) {
    HyParameterSlotHost::SetHasValue(FindSlot(HyBehaviorHost::InParameters(behavior), name, "input parameter"), false);
  } else {
    HyParameterSlotHost::SetHasValue(FindSlot(HyBehaviorHost::Locals(behavior), name, "parameter or setting"), false);
  }
}

void HostFixture::Activate(HyBehavior& behavior, std::string_view input) {
  const int index = HyBehaviorHost::FindInput(behavior, input);
  if (index < 0) Fail("no input \"" + std::string(input) + "\"");
  behavior.ActivateInput(index, true);
}

int HostFixture::Call(HyBehavior& behavior, float deltaMs) {
  // Fired() then reports what this call fired, not what earlier ones did.
  HyBehaviorHost::ClearOutputs(behavior);
  HyBehaviorHost::ClearWrittenOutParameters(behavior);
  return host.CallBlock(behavior, deltaMs);
}

// Goes round host.CallBlock, which takes no render context: it fills the behavior context itself
// and calls the prototype's function directly. Fields not set here keep their defaults.
int HostFixture::CallWithRenderContext(HyBehavior& behavior, HyRenderContext* render, float deltaMs) {
  HyBehaviorHost::ClearOutputs(behavior);
  HyBehaviorHost::ClearWrittenOutParameters(behavior);
  HyBehaviorContext context;
  context.Behavior = &behavior;
  context.DeltaTime = deltaMs;
  context.Context = &host;
  context.CurrentRenderContext = render;
  return HyPrototypeHost::GetFunction(HyBehaviorHost::Prototype(behavior))(context);
}

bool HostFixture::Fired(const HyBehavior& behavior, std::string_view output) const {
  const int index = HyBehaviorHost::FindOutput(behavior, output);
  if (index < 0) Fail("no output \"" + std::string(output) + "\"");
  return HyBehaviorHost::IsOutputActive(behavior, index);
}

bool HostFixture::IsOn(const HyBehavior& behavior, std::string_view input) const {
  const int index = HyBehaviorHost::FindInput(behavior, input);
  if (index < 0) Fail("no input \"" + std::string(input) + "\"");
  return behavior.IsInputActive(index) != 0;
}

const HyBehaviorPrototype& HostFixture::PrototypeOf(std::string_view block) {
  const HyObjectDeclaration* declaration = host.FindDeclaration(block);
  if (!declaration) Fail("no block \"" + std::string(block) + "\"");
  std::string error;
  const HyBehaviorPrototype* prototype = host.GetPrototype(*declaration, &error);
  if (!prototype) Fail(error);
  return *prototype;
}

HyBeObject* HostFixture::OutputObject(const HyBehavior& behavior, std::string_view name) const {
  const int index = HyBehaviorHost::FindOutParameter(behavior, name);
  if (index < 0) Fail("no output parameter \"" + std::string(name) + "\"");
  const HyParameterSlot& slot = HyBehaviorHost::OutParameters(behavior)[static_cast<std::size_t>(index)];
  // Without a value the slot's object is not read at all.
  return HyParameterSlotHost::HasValue(slot) ? slot.Object() : nullptr;
}

void PrintTo(const HyGUID& guid, std::ostream* out) {
  // The hex and uppercase flags stick to the stream, so they are put back for whatever gtest
  // prints next. Numbers are not padded: 0x00000002 prints as 0x2.
  const auto flags = out->flags();
  *out << std::hex << std::uppercase << "(0x" << guid.d1 << ", 0x" << guid.d2 << ")";
  out->flags(flags);
}
