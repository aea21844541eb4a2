/*
 * Allocates block declarations and hands them to an array that owns them until HyFreeDeclarations.
 */
#include "hy2/HyDeclaration.h"
#include "HyTestSwitches.h"
#include "HyDeclarations.h"

#include <new>

namespace {
int declarationFailures = 0;
}  // namespace

void HySetDeclarationFailures(int count) { declarationFailures = count; }

HyObjectDeclaration* CreateHyObjectDeclaration(const char* name) {
  // After HySetDeclarationFailures(2), two calls return null and the third allocates.
  if (declarationFailures > 0) {
    --declarationFailures;
    return nullptr;
  }
  return new (std::nothrow) HyObjectDeclaration(name ? name : "");
}

void HyStoreDeclaration(HyDeclarationArray* array, HyObjectDeclaration* declaration) {
  if (array && declaration) HyDeclarationHost::Items(*array).push_back(declaration);
}

void HyFreeDeclarations(HyDeclarationArray* array) {
  if (!array) return;
  // The array holds raw pointers, so clearing alone would leak; storing one twice would delete it
  // twice.
  for (HyObjectDeclaration* declaration : *array) delete declaration;
  HyDeclarationHost::Items(*array).clear();
}
