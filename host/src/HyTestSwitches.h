// Switches and queries for tests of the plug-ins' failure paths (not part of
// the plug-in interface).
#pragma once

#include "hy2/HyApi.h"
#include "hy2/HyPlatform.h"

// Makes the next `count` CreateHyBehaviorPrototype calls yield null, as a host
// out of memory would.
HY_API void HySetPrototypeFailures(int count);
// Makes the next `count` CreateHyObjectDeclaration calls yield null.
HY_API void HySetDeclarationFailures(int count);
// Makes the next `count` GetDrawPrimitiveData (or GetDrawPrimitiveIndices)
// calls of any render context yield null, as a context out of storage would.
HY_API void HySetDrawDataFailures(int count);
HY_API void HySetDrawIndexFailures(int count);
// Whether DisableThreadLibraryCalls was called for the module.
HY_API bool HyThreadCallsDisabled(HyModuleHandle module);
// Makes every scene's ray and sphere casts test each entity in turn rather
// than through the cast tree (the reference the tree is compared against).
HY_API void HySetBruteForceCasts(bool on);
