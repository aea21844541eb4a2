// A real host with the built camera plug-in loaded, for tests that drive
// blocks through the module's exports and check what the scene shows.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "host/Hy2.h"
#include "host/HyPlugin.h"

// Path of the plug-in module in the build tree.
std::string PluginPath();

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
  int Call(HyBehavior& behavior, float deltaMs = 20.0f);
  bool Fired(const HyBehavior& behavior, std::string_view output) const;

  HyContext host;
  HyPlugin plugin;
};
