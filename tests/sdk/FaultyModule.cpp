// A plug-in module with one mistake a third party makes, chosen when it is
// built (one of the macros below): the loader must refuse it in one line.
//   THROW_AT_INIT, THROW_AT_REGISTRATION, THROW_AT_CREATION: an exception
//     leaves that call into the module;
//   REDECLARE_A_CAMERA_BLOCK: a block named as one of cameras.so;
//   REUSE_AN_IDENTIFIER: its two blocks share one identifier.
#include <stdexcept>

#include "hy2/Hy2.h"

namespace {

constexpr HyGUID kPluginGuid{0x0FA017ED, 0x00000001};
HyPluginInfo g_info;

[[maybe_unused]] void Throw(const char* where) { throw std::runtime_error(where); }

int Init(HyContext* /*context*/) {
#ifdef THROW_AT_INIT
  Throw("at init");
#endif
  return 0;
}

int Create(HyBehaviorPrototype** prototype) {
#ifdef THROW_AT_CREATION
  Throw("at creation");
#endif
  HyBehaviorPrototype* created = CreateHyBehaviorPrototype("Faulty");
  if (!created) return HY_CREATE_NOPROTOTYPE;
  created->DeclareInput("In");
  *prototype = created;
  return HY_CREATE_OK;
}

void Declare(HyDeclarationArray* declarations, const char* name, HyGUID guid) {
  HyObjectDeclaration* declaration = CreateHyObjectDeclaration(name);
  if (!declaration) return;
  declaration->SetType(HYDECL_BEHAVIOR);
  declaration->SetGuid(guid);
  declaration->SetCreationFunction(Create);
  HyStoreDeclaration(declarations, declaration);
}

}  // namespace

extern "C" {

int HyGetPluginInfoCount() { return 1; }

HyPluginInfo* HyGetPluginInfo(int /*index*/) {
  g_info.m_GUID = kPluginGuid;
  g_info.m_Summary = "Faulty";
  g_info.m_Type = HYPLUGIN_BEHAVIOR;
  g_info.m_InitInstanceFct = Init;
  return &g_info;
}

void RegisterBehaviorDeclarations(HyDeclarationArray* declarations) {
#ifdef THROW_AT_REGISTRATION
  Throw("at registration");
#endif
#ifdef REDECLARE_A_CAMERA_BLOCK
  Declare(declarations, "Dolly", {0x0FA017ED, 0x00000002});
#else
  Declare(declarations, "Faulty", {0x0FA017ED, 0x00000002});
#endif
#ifdef REUSE_AN_IDENTIFIER
  Declare(declarations, "Faulty Twin", {0x0FA017ED, 0x00000002});
#endif
}

}  // extern "C"
