// The plug-in description record and the three functions a plug-in exports.
//
// The host reads the record field by field, so the order and widths of its
// fields are fixed. The record belongs to the plug-in; the host never frees it
// and reads it only while the module is loaded.
#pragma once

#include <cstdint>

#include "hy2/HyDeclaration.h"
#include "hy2/HyString.h"
#include "hy2/HyTypes.h"

class HyContext;

// The record's init function (called once, after load, before registration)
// and exit function (called once, before unload); the context is the host's.
// The host ignores the result.
using HyPluginFunction = int (*)(HyContext* context);

inline constexpr int HYPLUGIN_BEHAVIOR = 4;

struct HyPluginInfo {
  HyGUID m_GUID;
  char m_Extension[4] = {0, 0, 0, 0};  // at most three characters and a zero
  HyString m_Description;
  HyString m_Author;
  HyString m_Summary;  // the short name
  std::uint32_t m_Version = 0;
  HyPluginFunction m_InitInstanceFct = nullptr;
  int m_Type = 0;
  HyPluginFunction m_ExitInstanceFct = nullptr;

  // [load] Assigns the extension from a string: one leading "." dropped, at most the
  // next three characters kept, then a zero byte (text null: empty).
  void SetExtension(const char* text) {
    if (text && *text == '.') ++text;
    int n = 0;
    for (; text && n < 3 && text[n]; ++n) m_Extension[n] = text[n];
    m_Extension[n] = '\0';
  }
};

// The exports every plug-in module has, by these undecorated names, each
// called by the host at load: the count of records (the host uses record 0);
// the record of an index, the plug-in's, which must stay valid while the
// module is loaded (null: no such record, and the host refuses the module);
// and registration, which stores declarations in the host's array.
//
// Declared here so that a module's definitions must match them: a definition
// of another signature fails to compile ("conflicting declaration"). A module
// defines all three, inside extern "C"; the declarations make them visible
// outside the module even when it is built with hidden visibility.
#define HY_PLUGIN_EXPORT __attribute__((visibility("default")))
extern "C" {
HY_PLUGIN_EXPORT int HyGetPluginInfoCount();
HY_PLUGIN_EXPORT HyPluginInfo* HyGetPluginInfo(int index);
HY_PLUGIN_EXPORT void RegisterBehaviorDeclarations(HyDeclarationArray* declarations);

// The same, as the host looks them up (dlsym).
using HyGetPluginInfoCountFn = decltype(&HyGetPluginInfoCount);
using HyGetPluginInfoFn = decltype(&HyGetPluginInfo);
using RegisterBehaviorDeclarationsFn = decltype(&RegisterBehaviorDeclarations);
}
