// A real host with the built camera plug-in loaded, for tests that drive
// blocks through the module's exports and check what the scene shows.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "hy2/Hy2.h"
#include "HyPlugin.h"
#include "HyHostContext.h"

// Prints an identifier as (0x12D94EBA, 0x47057415) in test messages.
void PrintTo(const HyGUID& guid, std::ostream* out);

// Paths of the modules in the build tree: the camera blocks and the camera rigs.
std::string PluginPath();
std::string RigsPluginPath();

class HostFixture : public ::testing::Test {
 protected:
  void SetUp() override;

  // A block instance of the named block owned by owner (null: the scene).
  // Fails the test when the block is unknown or the owner is refused.
  HyBehavior& Make(std::string_view block, HyBeObject* owner, int version = 0x10000);
  // Sets an input parameter, setting or local from its text; fails the test
  // when the name is unknown or the text does not parse.
  void SetParam(HyBehavior& behavior, std::string_view name, std::string_view text);
  void SetSetting(HyBehavior& behavior, std::string_view name, std::string_view text);
  // Leaves the parameter or setting without a value, so the block's fallback shows.
  void Unset(HyBehavior& behavior, std::string_view name);
  // Switches an input on by name.
  void Activate(HyBehavior& behavior, std::string_view input);
  // Calls the block function once with this frame time; returns its result.
  // Outputs fired before are cleared first, so Fired tells what this call fired.
  int Call(HyBehavior& behavior, float deltaMs = 20.0f);
  bool Fired(const HyBehavior& behavior, std::string_view output) const;

  // Calls the block function once with this render context (null: none).
  int CallWithRenderContext(HyBehavior& behavior, HyRenderContext* render, float deltaMs = 20.0f);
  // Whether an input is still switched on.
  bool IsOn(const HyBehavior& behavior, std::string_view input) const;
  // The block's prototype, as the host builds it from the declaration.
  const HyBehaviorPrototype& PrototypeOf(std::string_view block);
  // The object an output parameter holds (null: none, or never written).
  HyBeObject* OutputObject(const HyBehavior& behavior, std::string_view name) const;

  HyHostContext host;
  HyPlugin plugin;
};

// The same host with the camera rigs module loaded too.
class RigsFixture : public HostFixture {
 protected:
  void SetUp() override;

  HyPlugin rigs;
};
