// Behaviour prototypes: a block's triggers, parameters, flags and functions
// in declared order. Each kind counts from 0; local parameters and settings
// share one count. Blocks address everything by position.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hy2/HyApi.h"
#include "hy2/HyBehaviorContext.h"
#include "hy2/HyTypes.h"

inline constexpr std::uint32_t HYBEHAVIOR_TARGETABLE = 0x40000;  // acts on its target

// A declared parameter: name, type and default text (none: no value until set).
struct HyParameterDeclaration {
  std::string name;
  HyGUID type;
  std::optional<std::string> default_text;
  bool setting = false;  // locals and settings share one list
};

class HY_API HyBehaviorPrototype {
 public:
  explicit HyBehaviorPrototype(std::string name) : name_(std::move(name)) {}

  // [create] Each returns the index of what it declared. Names and default
  // texts are copied; a null name is the empty string, a null default text
  // is none (no value until one is set).
  int DeclareInput(const char* name);
  int DeclareOutput(const char* name);
  int DeclareInParameter(const char* name, HyGUID type, const char* defaultText = nullptr);
  int DeclareOutParameter(const char* name, HyGUID type, const char* defaultText = nullptr);
  // name may be null: a local the author never sees.
  int DeclareLocalParameter(const char* name, HyGUID type, const char* defaultText = nullptr);
  int DeclareSetting(const char* name, HyGUID type, const char* defaultText = nullptr);

  // [create] The setters below. A null function: the frame loop calls nothing
  // and takes the result HYBR_OK.
  void SetFlags(std::uint32_t flags) { flags_ = flags; }
  void SetFunction(HyBehaviorFunction function) { function_ = function; }
  void SetBehaviorFlags(std::uint32_t flags) { behavior_flags_ = flags; }
  // mask: the HYMASK_ bits of the messages the callback gets (null: none);
  // argument: handed back as the context's CallbackArgument, never owned.
  void SetBehaviorCallbackFct(HyBehaviorCallback callback, std::uint32_t mask, void* argument) {
    callback_ = callback;
    callback_mask_ = mask;
    callback_argument_ = argument;
  }

 private:
  friend struct HyAbiLayout;      // pins this layout (host/src/HyAbiLayout.cpp)
  friend struct HyPrototypeHost;  // what the host reads of it (host/src/HyPrototypeHost.h)
  std::string name_;
  std::vector<std::string> inputs_, outputs_;
  std::vector<HyParameterDeclaration> in_params_, out_params_, locals_;
  std::uint32_t flags_ = 0;
  HyBehaviorFunction function_ = nullptr;
  std::uint32_t behavior_flags_ = 0;
  HyBehaviorCallback callback_ = nullptr;
  std::uint32_t callback_mask_ = 0;
  void* callback_argument_ = nullptr;
};

// [create] A new prototype, the caller's until the creation function hands it
// back through its argument (then the host's), or null when the host cannot
// create one: the creation function then returns HY_CREATE_NOPROTOTYPE.
HY_API HyBehaviorPrototype* CreateHyBehaviorPrototype(const char* name);
