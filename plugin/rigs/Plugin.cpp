// The camera rigs module's face to the host: its three exports, its
// description record, its enumeration types (rigs/RigEnums.h), the facts
// the player needs of its blocks and the registration of its catalogue.
#include <cstdint>
#include <iterator>

#include "CatalogueRow.h"
#include "ModuleRecord.h"
#include "hy2/Hy2.h"
#include "hy2/HyPluginInfo.h"  // the three exports this file defines
#include "rigs/CatalogueTable.h"
#include "rigs/RigEnums.h"

namespace {

constexpr HyGUID kPluginGuid{0x6A1F0C20, 0x3B7E5A01};
constexpr HyGUID kAuthorGuid{0x48414C56, 0x4F52454E};
constexpr char kAuthorName[] = "Halvoren";
constexpr std::uint32_t kPluginVersion = 1;

// The one description record; HyGetPluginInfo fills it anew on every call.
HyPluginInfo gInfo;

// A type already registered stays as it is; either way the module is ready,
// so the host's answers are not passed on.
int InitInstance(HyContext* context) {
  HyDeclareBlockFacts(context, kRigsBlockFacts, static_cast<int>(std::size(kRigsBlockFacts)));
  HyParameterManager* parameters = context ? context->GetParameterManager() : nullptr;
  if (!parameters) return 0;
  for (const RigEnum& type : kRigEnums) parameters->RegisterNewEnum(type.guid, type.name, type.labels);
  return 0;
}

int ExitInstance(HyContext* context) {
  HyParameterManager* parameters = context ? context->GetParameterManager() : nullptr;
  if (!parameters) return 0;
  for (const RigEnum& type : kRigEnums) parameters->UnRegisterParameterType(type.guid);
  return 0;
}

}  // namespace

extern "C" {

int HyGetPluginInfoCount() { return 1; }

// Every index yields the same record.
HyPluginInfo* HyGetPluginInfo(int /*index*/) {
  return FillRecord(gInfo,
                    {kPluginGuid, "Camera rigs", kAuthorName, "Rigs", kPluginVersion, InitInstance, ExitInstance});
}

// Appends one fresh declaration per catalogue row, in catalogue order.
void RegisterBehaviorDeclarations(HyDeclarationArray* declarations) {
  RegisterCatalogue(kRigsCatalogue, {kAuthorGuid, kAuthorName}, declarations);
}

}  // extern "C"
