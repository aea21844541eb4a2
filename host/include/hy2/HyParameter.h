// Parameter types, parameter values and the parameter manager.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "hy2/Hy2dCurve.h"
#include "hy2/HyApi.h"
#include "hy2/HyTypes.h"
#include "hy2/LuMath.h"

class HyBeObject;

// How a type's value is stored and what a block reads from it.
enum class HyValueKind : std::uint8_t {
  Float,       // float
  Bool,        // int, 0 false; text "TRUE"/"FALSE"
  Int,         // int
  Angle,       // float radians; text "turns:degrees", e.g. "0:50", "1:30"
  Percentage,  // float fraction; text in percent, "20" reads 0.2
  Color,       // LuColor 0..1; text 0..255 per component, "255,0,0,0"
  Vector,      // LuVector; text "x,y,z"
  Curve,       // const Hy2dCurve* (to the stored curve); text "x,y;x,y"
  Key,         // int DirectInput scan code; text the host's key name
  Entity,      // HyBeObject* (a 3D entity); text the object's name
  Camera,      // HyBeObject* (a camera); text the object's name
  Enum,        // int; text a label or a number
};

// [any] Bytes that GetInputParameterValue and friends copy for a kind.
HY_API std::size_t HyValueSize(HyValueKind kind);

// One stored value, what the host and its tools use. Objects are referred to, never owned.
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

class HY_API HyParameterManager {
 public:
  HyParameterManager();  // registers the built-in types
  ~HyParameterManager();
  HyParameterManager(const HyParameterManager&) = delete;
  HyParameterManager& operator=(const HyParameterManager&) = delete;

  // [load] Registers an enumeration from a string of labels, "Perspective=1,Orthographic=2";
  // a label without "=N" takes the previous value plus one (the first 0).
  // Both strings are copied. Returns 0, or -1 when the GUID or name is taken,
  // a string is null, not UTF-8 or the name empty, or the labels do not parse.
  int RegisterNewEnum(HyGUID guid, const char* name, const char* labels);
  // [load] Removes a registered enumeration (from the exit function). Returns
  // 0, or -1 when there is none (built-in types cannot be removed).
  int UnRegisterParameterType(HyGUID guid);

  // --- What the host and its tools use (not for calls from a block) ---

  // Null when no such type is registered.
  const HyParameterType* Find(HyGUID guid) const;
  const HyParameterType* FindByName(std::string_view name) const;
  const std::vector<HyParameterType>& Types() const;

  // Parses a string of the type into out. On failure returns false, leaves
  // out as it was and sets error to a message that names the type and the string.
  bool Parse(const HyParameterType& type, std::string_view text, HyValue& out, std::string& error,
             const HyObjectResolver& resolve = {}) const;
  // The string form of a value; parsing it gives the value back.
  std::string Format(const HyParameterType& type, const HyValue& value) const;

 private:
  friend struct HyAbiLayout;  // pins this layout (host/src/HyAbiLayout.cpp)
  // The registered types, the host's: blocks reach them only through the calls above.
  struct Registry;
  std::unique_ptr<Registry> registry_;
};
