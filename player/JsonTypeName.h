// What a JSON value is, for the messages of the scene loader and the glTF
// reader alike: "an object", "a text", "a number"...
#pragma once

#include <nlohmann/json.hpp>

// One enumeration serves every nlohmann JSON type (ordered or not).
const char* JsonTypeName(nlohmann::json::value_t type);
