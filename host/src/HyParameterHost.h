// What the host, the player and the tests do with parameter types beyond
// registering them: values, the registered types, and the text form of a
// value (parsing and formatting). Not installed.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "hy2/Hy2dCurve.h"
#include "hy2/HyApi.h"
#include "hy2/HyParameter.h"
#include "hy2/HyTypes.h"
#include "hy2/LuMath.h"

class HyBeObject;

// One stored value. Objects are referred to, never owned.
struct HY_API HyValue {
  HyValueKind kind = HyValueKind::Int;
  float f = 0.0f;
  int i = 0;
  LuVector v;
  LuColor c;
  Hy2dCurve curve;
  HyBeObject* object = nullptr;

  // Copies the value as a block reads it (HyValueSize(kind) bytes) to dest.
  void CopyTo(void* dest) const;
  // Sets the value from the bytes a block writes (HyValueSize(kind) bytes).
  // A curve or object kind takes a pointer to a curve or an object.
  void CopyFrom(const void* source);
};

struct HyEnumLabel {
  std::string label;
  int value = 0;
};

struct HyParameterType {
  HyGUID guid;
  std::string name;
  HyValueKind kind = HyValueKind::Int;
  std::vector<HyEnumLabel> labels;  // enumerations only, in declared order
};

// Finds a scene object by name for the object types' text form.
using HyObjectResolver = std::function<HyBeObject*(std::string_view name)>;

struct HY_API HyParameterHost {
  // Null when no such type is registered.
  static const HyParameterType* Find(const HyParameterManager& types, HyGUID guid);
  static const HyParameterType* FindByName(const HyParameterManager& types, std::string_view name);
  static const std::vector<HyParameterType>& Types(const HyParameterManager& types);

  // Parses a string of the type into out. On failure returns false, leaves
  // out as it was and sets error to a message that names the type and the string.
  static bool Parse(const HyParameterManager& types, const HyParameterType& type, std::string_view text, HyValue& out,
                    std::string& error, const HyObjectResolver& resolve = {});
  // The string form of a value; parsing it gives the value back.
  static std::string Format(const HyParameterManager& types, const HyParameterType& type, const HyValue& value);
};
