#include "player/scene/JsonFreeing.h"

void FreeWithoutAllocating(nlohmann::ordered_json& value) noexcept {
  if (value.is_array()) {
    auto& elements = value.get_ref<nlohmann::ordered_json::array_t&>();
    for (auto& element : elements) FreeWithoutAllocating(element);
    elements.clear();
  } else if (value.is_object()) {
    auto& members = value.get_ref<nlohmann::ordered_json::object_t&>();
    for (auto& member : members) FreeWithoutAllocating(member.second);
    members.clear();
  }
}
