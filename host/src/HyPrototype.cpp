/*
 * Builds a block's prototype from its declarations. Each declare call appends to a list and
 * returns the new entry's index, so the order of calls fixes the indices.
 */
#include "hy2/HyPrototype.h"
#include "HyTestSwitches.h"

#include <new>

namespace {
int Append(std::vector<HyParameterDeclaration>& list, const char* name, HyGUID type, const char* text, bool setting) {
  HyParameterDeclaration declaration;
  declaration.name = name ? name : "";
  declaration.type = type;
  // Null text leaves the default as constructed, while an empty string is assigned.
  if (text) declaration.default_text = text;
  declaration.setting = setting;
  list.push_back(std::move(declaration));
  return static_cast<int>(list.size()) - 1;
}

// How many coming creations return null: after setting 2, the next two fail and the third
// allocates again.
int prototypeFailures = 0;
}  // namespace

int HyBehaviorPrototype::DeclareInput(const char* name) {
  inputs_.emplace_back(name ? name : "");
  return static_cast<int>(inputs_.size()) - 1;
}

int HyBehaviorPrototype::DeclareOutput(const char* name) {
  outputs_.emplace_back(name ? name : "");
  return static_cast<int>(outputs_.size()) - 1;
}

int HyBehaviorPrototype::DeclareInParameter(const char* name, HyGUID type, const char* text) {
  return Append(in_params_, name, type, text, false);
}

int HyBehaviorPrototype::DeclareOutParameter(const char* name, HyGUID type, const char* text) {
  return Append(out_params_, name, type, text, false);
}

int HyBehaviorPrototype::DeclareLocalParameter(const char* name, HyGUID type, const char* text) {
  return Append(locals_, name, type, text, false);
}

int HyBehaviorPrototype::DeclareSetting(const char* name, HyGUID type, const char* text) {
  // Settings share the list and numbering of locals: after one local at 0, the first setting gets
  // 1.
  return Append(locals_, name, type, text, true);
}

HyBehaviorPrototype* CreateHyBehaviorPrototype(const char* name) {
  if (prototypeFailures > 0) {
    --prototypeFailures;
    return nullptr;
  }
  // With nothrow, failing to allocate the prototype object also gives null, so callers check one
  // result.
  return new (std::nothrow) HyBehaviorPrototype(name ? name : "");
}

void HySetPrototypeFailures(int count) { prototypeFailures = count; }
