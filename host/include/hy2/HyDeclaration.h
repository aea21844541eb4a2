// Block declarations: what a plug-in tells the host about each block before
// any prototype exists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hy2/HyApi.h"
#include "hy2/HyTypes.h"

class HyBehaviorPrototype;

// Builds a block's prototype and hands it back through the argument; returns
// HY_CREATE_OK, or HY_CREATE_NOPROTOTYPE when the host yields none. The host
// calls it once, when it first needs the prototype.
using HyCreationFunction = int (*)(HyBehaviorPrototype** prototype);

class HY_API HyObjectDeclaration {
 public:
  explicit HyObjectDeclaration(std::string name) : name_(std::move(name)) {}

  // [load] The setters below; strings are copied, and a null one is the empty string.
  void SetDescription(const char* text) { description_ = text ? text : ""; }
  void SetCategory(const char* text) { category_ = text ? text : ""; }
  void SetType(int type) { type_ = type; }
  void SetGuid(HyGUID guid) { guid_ = guid; }
  void SetAuthorGuid(HyGUID guid) { author_guid_ = guid; }
  void SetAuthorName(const char* text) { author_name_ = text ? text : ""; }
  void SetVersion(std::uint32_t version) { version_ = version; }
  void SetCreationFunction(HyCreationFunction function) { creation_ = function; }
  void SetCompatibleClassId(int classId) { compatible_class_ = classId; }
  void NeedManager(HyGUID manager) { managers_.push_back(manager); }

 private:
  friend struct HyAbiLayout;        // pins this layout (host/src/HyAbiLayout.cpp)
  friend struct HyDeclarationHost;  // what the host reads of it (host/src/HyDeclarations.h)
  std::string name_, description_, category_, author_name_;
  int type_ = 0;
  HyGUID guid_, author_guid_;
  std::uint32_t version_ = 0;
  HyCreationFunction creation_ = nullptr;
  int compatible_class_ = HYCID_BEOBJECT;
  std::vector<HyGUID> managers_;
};

// The host's growable array. A plug-in appends only through HyStoreDeclaration.
template <class T>
class XArray {
 public:
  int Size() const { return static_cast<int>(items_.size()); }
  T& operator[](int i) { return items_[static_cast<std::size_t>(i)]; }
  const T& operator[](int i) const { return items_[static_cast<std::size_t>(i)]; }
  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  friend struct HyAbiLayout;        // pins this layout (host/src/HyAbiLayout.cpp)
  friend struct HyDeclarationHost;  // fills and empties it (host/src/HyDeclarations.h)
  std::vector<T> items_;
};

using HyDeclarationArray = XArray<HyObjectDeclaration*>;

// [load] A new declaration (name copied, null: empty), the caller's until it
// is stored, or null when the host cannot create one.
HY_API HyObjectDeclaration* CreateHyObjectDeclaration(const char* name);
// [load] Appends a declaration to the array, which takes it over (the host
// frees it). A null array or declaration is ignored.
HY_API void HyStoreDeclaration(HyDeclarationArray* array, HyObjectDeclaration* declaration);
