// What the block files build on: a prototype written as data in declared
// order (the lists of DeclaredList.h), one builder that turns the data into a
// host prototype, and checked casts from a host object to the class a block
// works on. The device orbits add their shared part (movement/OrbitCore.h).
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "DeclaredList.h"
#include "hy2/HyBehavior.h"
#include "hy2/HyObjects.h"
#include "hy2/HyTypes.h"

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

// Builds the prototype and hands it back through out: HY_CREATE_OK, or
// HY_CREATE_NOPROTOTYPE (out untouched, nothing declared) when the host
// yields no prototype.
inline int BuildPrototype(HyBehaviorPrototype** out, const BlockPrototype& block) {
  HyBehaviorPrototype* prototype = CreateHyBehaviorPrototype(block.name);
  if (!prototype) return HY_CREATE_NOPROTOTYPE;
  DeclareInputs(*prototype, block.inputs);
  DeclareOutputs(*prototype, block.outputs);
  DeclareLocalsAndSettings(*prototype, block.locals);
  DeclareInParameters(*prototype, block.inParameters);
  DeclareOutParameters(*prototype, block.outParameters);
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

// The input parameter's value, or fallback when the host has none to give.
template <class T>
T InputOr(const HyBehavior& behavior, int index, T fallback) {
  behavior.GetInputParameterValue(index, &fallback);
  return fallback;
}
