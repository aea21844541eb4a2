// What every block file in basic/, montage/ and fx/ builds on: its prototype
// written as data in declared order, positions looked up in that data at
// compile time, one builder that turns the data into a host prototype, and
// checked casts from a host object to the class a block works on.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "host/HyBehavior.h"
#include "host/HyObjects.h"
#include "host/HyTypes.h"

// Trigger names several blocks share.
inline constexpr char kIn[] = "In";
inline constexpr char kOut[] = "Out";
inline constexpr char kOn[] = "On";
inline constexpr char kOff[] = "Off";
inline constexpr char kExitOn[] = "Exit On";
inline constexpr char kExitOff[] = "Exit Off";

// One declared parameter: name (null: a local the author never sees), type and
// default text (null: none).
struct BlockParameter {
  const char* name;
  HyGUID type;
  const char* defaultText;
};

// A block's prototype as data. The builder declares the kinds in this order:
// inputs, outputs, locals, input parameters, output parameters.
struct BlockPrototype {
  const char* name;
  std::span<const char* const> inputs;
  std::span<const char* const> outputs;
  std::span<const BlockParameter> locals;
  std::span<const BlockParameter> inParameters;
  std::span<const BlockParameter> outParameters;
  HyBehaviorFunction function;
  bool actsOnTarget;  // sets behaviour flag 0x40000
};

// Position of a name in a declared list. A name that is not in the list does
// not compile, so a position can never drift from its declaration.
template <std::size_t N>
consteval int PositionOf(const char* const (&list)[N], std::string_view name) {
  for (std::size_t i = 0; i < N; ++i) {
    if (std::string_view(list[i]) == name) return static_cast<int>(i);
  }
  throw "name not declared in this list";
}
template <std::size_t N>
consteval int PositionOf(const BlockParameter (&list)[N], std::string_view name) {
  for (std::size_t i = 0; i < N; ++i) {
    if (list[i].name && std::string_view(list[i].name) == name) return static_cast<int>(i);
  }
  throw "name not declared in this list";
}

// Builds the prototype and hands it back through out: HY_CREATE_OK, or
// HY_CREATE_NOPROTOTYPE (out untouched, nothing declared) when the host
// yields no prototype.
inline int BuildPrototype(HyBehaviorPrototype** out, const BlockPrototype& block) {
  HyBehaviorPrototype* prototype = CreateHyBehaviorPrototype(block.name);
  if (!prototype) return HY_CREATE_NOPROTOTYPE;
  for (const char* name : block.inputs) prototype->DeclareInput(name);
  for (const char* name : block.outputs) prototype->DeclareOutput(name);
  for (const BlockParameter& p : block.locals) prototype->DeclareLocalParameter(p.name, p.type, p.defaultText);
  for (const BlockParameter& p : block.inParameters) prototype->DeclareInParameter(p.name, p.type, p.defaultText);
  for (const BlockParameter& p : block.outParameters) prototype->DeclareOutParameter(p.name, p.type, p.defaultText);
  prototype->SetFlags(1);
  prototype->SetFunction(block.function);
  if (block.actsOnTarget) prototype->SetBehaviorFlags(HYBEHAVIOR_TARGETABLE);
  *out = prototype;
  return HY_CREATE_OK;
}

// The object as the class a block works on, or null when there is no object
// or it is of another class. The host attaches a block only to objects of its
// compatible class; this keeps an object of any other class from being used
// as one it is not.
template <class T>
T* ObjectAs(HyBeObject* object, int classId) {
  return HyIsChildClassOf(object, classId) ? static_cast<T*>(object) : nullptr;
}
inline Hy3dEntity* AsEntity(HyBeObject* object) { return ObjectAs<Hy3dEntity>(object, HYCID_3DENTITY); }
inline HyCamera* AsCamera(HyBeObject* object) { return ObjectAs<HyCamera>(object, HYCID_CAMERA); }
inline HyTargetCamera* AsTargetCamera(HyBeObject* object) {
  return ObjectAs<HyTargetCamera>(object, HYCID_TARGETCAMERA);
}
