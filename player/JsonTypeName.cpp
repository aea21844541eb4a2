/*
 * Gives a JSON type a name that fits into a sentence; integers, unsigned and floating-point
 * numbers share the default, "a number".
 */
#include "player/JsonTypeName.h"

const char* JsonTypeName(nlohmann::json::value_t type) {
  switch (type) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::object: return "an object";
    case nlohmann::json::value_t::array: return "an array";
    case nlohmann::json::value_t::string: return "a text";
    case nlohmann::json::value_t::boolean: return "true or false";
    default: return "a number";
  }
}
