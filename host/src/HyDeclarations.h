// The host's side of block declarations and their arrays: what the host, the
// player and the tests read of a declaration a plug-in filled in (not installed).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hy2/HyApi.h"
#include "hy2/HyDeclaration.h"

struct HyDeclarationHost {
  static const std::string& GetName(const HyObjectDeclaration& d) { return d.name_; }
  static const std::string& GetDescription(const HyObjectDeclaration& d) { return d.description_; }
  static const std::string& GetCategory(const HyObjectDeclaration& d) { return d.category_; }
  static int GetType(const HyObjectDeclaration& d) { return d.type_; }
  static HyGUID GetGuid(const HyObjectDeclaration& d) { return d.guid_; }
  static HyGUID GetAuthorGuid(const HyObjectDeclaration& d) { return d.author_guid_; }
  static const std::string& GetAuthorName(const HyObjectDeclaration& d) { return d.author_name_; }
  static std::uint32_t GetVersion(const HyObjectDeclaration& d) { return d.version_; }
  static HyCreationFunction GetCreationFunction(const HyObjectDeclaration& d) { return d.creation_; }
  static int GetCompatibleClassId(const HyObjectDeclaration& d) { return d.compatible_class_; }
  static const std::vector<HyGUID>& GetNeededManagers(const HyObjectDeclaration& d) { return d.managers_; }

  // The array's items, which the host appends to and empties.
  template <class T>
  static std::vector<T>& Items(XArray<T>& array) {
    return array.items_;
  }
};

// Deletes every declaration in the array and empties it.
HY_API void HyFreeDeclarations(HyDeclarationArray* array);
