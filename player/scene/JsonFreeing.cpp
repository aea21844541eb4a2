/*
 * Empties a JSON tree by recursing into children before clearing their array or object; scalars
 * match neither get_ptr and stay as they are.
 */
#include "player/scene/JsonFreeing.h"

void FreeWithoutAllocating(nlohmann::ordered_json& value) noexcept {
  if (auto* elements = value.get_ptr<nlohmann::ordered_json::array_t*>()) {
    for (auto& element : *elements) FreeWithoutAllocating(element);
    elements->clear();
  } else if (auto* members = value.get_ptr<nlohmann::ordered_json::object_t*>()) {
    for (auto& member : *members) FreeWithoutAllocating(member.second);
    members->clear();
  }
}
