// The module's face to the host: its three exports, the description record,
// the two enumeration types and the registration of the block catalogue.
#include <cstdint>
#include <iterator>

#include "Blocks.h"
#include "hy2/Hy2.h"
#include "hy2/HyPluginInfo.h"  // the three exports this file defines
#include "CatalogueTable.h"
#include "ModuleRecord.h"

namespace {

constexpr HyGUID kPluginGuid{0x12D94EBA, 0x47057415};
constexpr HyGUID kAuthorGuid{0x48414C56, 0x4F52454E};
constexpr char kAuthorName[] = "Halvoren";
constexpr std::uint32_t kPluginVersion = 1;

// The one description record; HyGetPluginInfo fills it anew on every call.
HyPluginInfo gInfo;

int InitInstance(HyContext* context) {
  HyDeclareBlockFacts(context, kBlockFacts, static_cast<int>(std::size(kBlockFacts)));
  HyParameterManager* parameters = context ? context->GetParameterManager() : nullptr;
  if (!parameters) return 0;
  // A type that is already registered stays as it is; either way the plug-in
  // is ready, so the results are not passed on.
  parameters->RegisterNewEnum(kProjectionModeType, "Projection Mode", "Perspective=1,Orthographic=2");
  parameters->RegisterNewEnum(kMouseButtonType, "Mouse Button", "Left=0,Middle=2,Right=1");
  return 0;
}

int ExitInstance(HyContext* context) {
  HyParameterManager* parameters = context ? context->GetParameterManager() : nullptr;
  if (!parameters) return 0;
  parameters->UnRegisterParameterType(kProjectionModeType);
  parameters->UnRegisterParameterType(kMouseButtonType);
  return 0;
}

// Turns off per-thread attach and detach notifications for this module as
// soon as it is loaded.
__attribute__((constructor)) void OnLoad() {
  DisableThreadLibraryCalls(HyModuleOf(reinterpret_cast<const void*>(&OnLoad)));
}

}  // namespace

extern "C" {

int HyGetPluginInfoCount() { return 1; }

// Every index yields the same record.
HyPluginInfo* HyGetPluginInfo(int /*index*/) {
  return FillRecord(gInfo, {kPluginGuid, "Camera building blocks", kAuthorName, "Cameras", kPluginVersion, InitInstance,
                            ExitInstance});
}

// Appends one fresh declaration per catalogue row, in catalogue order, on
// every call. A row whose declaration the host cannot create is left out and
// the rest are still appended, so one failed allocation costs one block, not
// the catalogue.
void RegisterBehaviorDeclarations(HyDeclarationArray* declarations) {
  RegisterCatalogue(kCatalogue, {kAuthorGuid, kAuthorName}, declarations);
}

}  // extern "C"
