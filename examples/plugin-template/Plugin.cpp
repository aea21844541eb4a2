// The module's face to the host: the three exports, its description record
// and the registration of its one block.
#include "Hover.h"
#include "hy2/Hy2.h"
#include "hy2/HyPluginInfo.h"  // the three exports this file defines

namespace {

// Identifiers of this module and its block: made up once, never reused.
constexpr HyGUID kPluginGuid{0x7E3A91C4, 0x1B5D6F02};
constexpr HyGUID kHoverGuid{0x7E3A91C5, 0x1B5D6F03};
constexpr char kAuthor[] = "Template Author";

// The record the host reads; this module owns it and fills it on every call.
HyPluginInfo gInfo;

}  // namespace

extern "C" {

int HyGetPluginInfoCount() { return 1; }

HyPluginInfo* HyGetPluginInfo(int /*index*/) {
  gInfo.m_GUID = kPluginGuid;
  gInfo.m_Description = "A hovering entity: the plug-in template";
  gInfo.m_Author = kAuthor;
  gInfo.m_Summary = "Template";
  gInfo.m_Version = 1;
  gInfo.m_Type = HYPLUGIN_BEHAVIOR;
  // No init or exit function: this module registers no parameter types and its
  // block needs no facts told to the player (HyDeclareBlockFacts).
  return &gInfo;
}

// Appends the module's declarations; the host owns what it is given.
void RegisterBehaviorDeclarations(HyDeclarationArray* declarations) {
  HyObjectDeclaration* hover = CreateHyObjectDeclaration(kHoverName);
  if (!hover) return;  // the host could not create one: the module offers nothing
  hover->SetDescription("Moves a 3D entity up and down around its height.");
  hover->SetCategory("Template/Movement");
  hover->SetType(HYDECL_BEHAVIOR);
  hover->SetGuid(kHoverGuid);
  hover->SetAuthorGuid(kPluginGuid);
  hover->SetAuthorName(kAuthor);
  hover->SetVersion(0x10000);
  hover->SetCreationFunction(CreateHover);
  hover->SetCompatibleClassId(HYCID_3DENTITY);
  HyStoreDeclaration(declarations, hover);
}

}  // extern "C"
