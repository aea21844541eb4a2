/*
 * Creates object declarations and gathers them in an array that owns them until they are freed
 * together.
 */
#include "host/HyDeclaration.h"

#include <new>

HyObjectDeclaration* CreateHyObjectDeclaration(const char* name) {
  return new (std::nothrow) HyObjectDeclaration(name ? name : "");
}

void HyStoreDeclaration(HyDeclarationArray* array, HyObjectDeclaration* declaration) {
  if (array && declaration) array->Items().push_back(declaration);
}

void HyFreeDeclarations(HyDeclarationArray* array) {
  if (!array) return;
  for (HyObjectDeclaration* declaration : *array) delete declaration;
  // Emptied so that a second call deletes nothing twice.
  array->Items().clear();
}
