// A plug-in module with one mistake a third party makes, chosen when it is
// built (one of the macros below): the loader must refuse it in one line.
//   THROW_AT_INIT, THROW_AT_REGISTRATION, THROW_AT_CREATION: an exception
//     leaves that call into the module;
//   REDECLARE_A_CAMERA_BLOCK: a block named as one of cameras.so;
//   REUSE_AN_IDENTIFIER: its two blocks share one identifier;
//   NAME_NOT_UTF8, EMPTY_NAME: a block named with byte 0xFF, or named "";
//   INPUT_NOT_UTF8: its prototype's input named with byte 0xFF;
//   RECORD_OF_TYPE_99: its record is not a behavior plug-in's;
//   CONTROLS_IN_NAMES: no mistake, but its block's names and texts hold
//     control characters and markup, which every output must escape.
#include <stdexcept>

#include "hy2/Hy2.h"

namespace {

constexpr HyGUID kPluginGuid{0x0FA017ED, 0x00000001};
HyPluginInfo gInfo;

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
#ifdef INPUT_NOT_UTF8
  created->DeclareInput("In\xFF");
#elif defined(CONTROLS_IN_NAMES)
  created->DeclareInput("In\x01<&>\"");
  created->DeclareOutput("Out\ttab\nline");
  created->DeclareInParameter("Size\x1B[31m", HYP_FLOAT, "1");
#else
  created->DeclareInput("In");
#endif
  *prototype = created;
  return HY_CREATE_OK;
}

void Declare(HyDeclarationArray* declarations, const char* name, HyGUID guid) {
  HyObjectDeclaration* declaration = CreateHyObjectDeclaration(name);
  if (!declaration) return;
  declaration->SetType(HYDECL_BEHAVIOR);
  declaration->SetGuid(guid);
  declaration->SetCreationFunction(Create);
#ifdef CONTROLS_IN_NAMES
  declaration->SetDescription("Rings\x07 a <bell> & \"more\"\r");
  declaration->SetCategory(
      "Faulty/\x02"
      "Controls");
#endif
  HyStoreDeclaration(declarations, declaration);
}

}  // namespace

extern "C" {

int HyGetPluginInfoCount() { return 1; }

HyPluginInfo* HyGetPluginInfo(int /*index*/) {
  gInfo.m_GUID = kPluginGuid;
  gInfo.m_Summary = "Faulty";
#ifdef RECORD_OF_TYPE_99
  gInfo.m_Type = 99;
#else
  gInfo.m_Type = HYPLUGIN_BEHAVIOR;
#endif
  gInfo.m_InitInstanceFct = Init;
  return &gInfo;
}

void RegisterBehaviorDeclarations(HyDeclarationArray* declarations) {
#ifdef THROW_AT_REGISTRATION
  Throw("at registration");
#endif
#ifdef REDECLARE_A_CAMERA_BLOCK
  Declare(declarations, "Dolly", {0x0FA017ED, 0x00000002});
#elif defined(NAME_NOT_UTF8)
  Declare(declarations, "Faulty \xFF", {0x0FA017ED, 0x00000002});
#elif defined(EMPTY_NAME)
  Declare(declarations, "", {0x0FA017ED, 0x00000002});
#elif defined(CONTROLS_IN_NAMES)
  Declare(declarations, "Faulty\x01 <b>&\"\n", {0x0FA017ED, 0x00000002});
#else
  Declare(declarations, "Faulty", {0x0FA017ED, 0x00000002});
#endif
#ifdef REUSE_AN_IDENTIFIER
  Declare(declarations, "Faulty Twin", {0x0FA017ED, 0x00000002});
#endif
}

}  // extern "C"
