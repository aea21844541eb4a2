// Parameter kinds and the parameter manager, with which a plug-in registers
// its enumerations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "hy2/Hy2dCurve.h"
#include "hy2/HyApi.h"
#include "hy2/HyTypes.h"
#include "hy2/LuMath.h"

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

 private:
  friend struct HyAbiLayout;      // pins this layout (host/src/HyAbiLayout.cpp)
  friend struct HyParameterHost;  // finds, parses and formats the types (host/src/HyParameterHost.h)
  // The registered types, the host's: blocks reach them only through the calls above.
  struct Registry;
  std::unique_ptr<Registry> registry_;
};
