// What the host, the player and the tests read of a block's prototype: its
// declared triggers, parameters, flags and functions (not installed).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hy2/HyPrototype.h"

struct HyPrototypeHost {
  using P = HyBehaviorPrototype;
  static const std::string& GetName(const P& p) { return p.name_; }
  static const std::vector<std::string>& Inputs(const P& p) { return p.inputs_; }
  static const std::vector<std::string>& Outputs(const P& p) { return p.outputs_; }
  static const std::vector<HyParameterDeclaration>& InParameters(const P& p) { return p.in_params_; }
  static const std::vector<HyParameterDeclaration>& OutParameters(const P& p) { return p.out_params_; }
  static const std::vector<HyParameterDeclaration>& Locals(const P& p) { return p.locals_; }  // settings included
  static std::uint32_t GetFlags(const P& p) { return p.flags_; }
  static HyBehaviorFunction GetFunction(const P& p) { return p.function_; }
  static std::uint32_t GetBehaviorFlags(const P& p) { return p.behavior_flags_; }
  static HyBehaviorCallback GetCallback(const P& p) { return p.callback_; }
  static std::uint32_t GetCallbackMask(const P& p) { return p.callback_mask_; }
  static void* GetCallbackArgument(const P& p) { return p.callback_argument_; }
};
