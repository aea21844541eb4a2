// Declared-order lists of a block's triggers and parameters, and positions
// looked up in them at compile time, so that each block file names every
// trigger and parameter once and never spells an index by hand. Shared by
// every block of the plug-in.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "hy2/HyBehavior.h"
#include "hy2/HyTypes.h"

// Trigger names several blocks share.
inline constexpr char kIn[] = "In";
inline constexpr char kOut[] = "Out";
inline constexpr char kOn[] = "On";
inline constexpr char kOff[] = "Off";
inline constexpr char kExitOn[] = "Exit On";
inline constexpr char kExitOff[] = "Exit Off";

// One declared parameter, local or setting: name (null: a local the author
// never sees), type and default text (null: none).
struct BlockParameter {
  const char* name;
  HyGUID type;
  const char* defaultText;
  bool setting = false;  // locals and settings share one list
};

constexpr std::string_view NameOf(const char* trigger) { return trigger; }
constexpr std::string_view NameOf(const BlockParameter& parameter) { return parameter.name ? parameter.name : ""; }

// Position of name in a declared list, counting from first (the number of
// entries declared before the list). A name that is not in the list does not
// compile.
template <class Entry, std::size_t N>
consteval int PositionOf(const Entry (&list)[N], std::string_view name, int first = 0) {
  for (std::size_t i = 0; i < N; ++i) {
    if (NameOf(list[i]) == name) return first + static_cast<int>(i);
  }
  throw "name not declared in this list";
}

template <class Entry, std::size_t N>
constexpr int CountOf(const Entry (&)[N]) {
  return static_cast<int>(N);
}

// Declare a list on a prototype in its order.
inline void DeclareInputs(HyBehaviorPrototype& prototype, std::span<const char* const> names) {
  for (const char* name : names) prototype.DeclareInput(name);
}
inline void DeclareOutputs(HyBehaviorPrototype& prototype, std::span<const char* const> names) {
  for (const char* name : names) prototype.DeclareOutput(name);
}
inline void DeclareInParameters(HyBehaviorPrototype& prototype, std::span<const BlockParameter> parameters) {
  for (const BlockParameter& p : parameters) prototype.DeclareInParameter(p.name, p.type, p.defaultText);
}
inline void DeclareOutParameters(HyBehaviorPrototype& prototype, std::span<const BlockParameter> parameters) {
  for (const BlockParameter& p : parameters) prototype.DeclareOutParameter(p.name, p.type, p.defaultText);
}
inline void DeclareLocalsAndSettings(HyBehaviorPrototype& prototype, std::span<const BlockParameter> parameters) {
  for (const BlockParameter& p : parameters) {
    if (p.setting) {
      prototype.DeclareSetting(p.name, p.type, p.defaultText);
    } else {
      prototype.DeclareLocalParameter(p.name, p.type, p.defaultText);
    }
  }
}
