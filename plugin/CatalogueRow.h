// A module's block catalogue as data: one row per block, turned into host
// declarations in catalogue order. Shared by the modules built here.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "hy2/HyDeclaration.h"
#include "hy2/HyTypes.h"

struct CatalogueRow {
  const char* name;
  const char* description;
  const char* category;
  HyGUID guid;
  std::uint32_t version;
  int compatibleClass;     // class id of the objects the block may sit on
  bool needsInputManager;  // blocks that read devices through it
  HyCreationFunction create;
};

// The identifier of the row named name (a name no row has: no constant).
template <std::size_t N>
consteval HyGUID GuidOf(const CatalogueRow (&rows)[N], std::string_view name) {
  for (const CatalogueRow& row : rows)
    if (name == row.name) return row.guid;
  throw "no catalogue row of that name";
}

struct CatalogueAuthor {
  HyGUID guid;
  const char* name;
};

// A new declaration filled from its row, or null when the host cannot create one.
inline HyObjectDeclaration* DeclareRow(const CatalogueRow& row, const CatalogueAuthor& author) {
  HyObjectDeclaration* declaration = CreateHyObjectDeclaration(row.name);
  if (!declaration) return nullptr;
  declaration->SetDescription(row.description);
  declaration->SetCategory(row.category);
  declaration->SetType(HYDECL_BEHAVIOR);
  declaration->SetGuid(row.guid);
  declaration->SetAuthorGuid(author.guid);
  declaration->SetAuthorName(author.name);
  declaration->SetVersion(row.version);
  declaration->SetCreationFunction(row.create);
  declaration->SetCompatibleClassId(row.compatibleClass);
  if (row.needsInputManager) declaration->NeedManager(HY_INPUT_MANAGER_GUID);
  return declaration;
}

// Appends one fresh declaration per row, in order. A row whose declaration
// the host cannot create is left out and the rest are still appended, so one
// failed allocation costs one block, not the catalogue. A null array is ignored.
inline void RegisterCatalogue(std::span<const CatalogueRow> rows, const CatalogueAuthor& author,
                              HyDeclarationArray* declarations) {
  if (!declarations) return;
  for (const CatalogueRow& row : rows) {
    if (HyObjectDeclaration* declaration = DeclareRow(row, author)) HyStoreDeclaration(declarations, declaration);
  }
}
