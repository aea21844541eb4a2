// The one line a scene that cannot be loaded gives: "PATH: PLACE: PROBLEM",
// the place being a line and column for text JSON cannot read, and a member
// such as objects[2].position for a value the loader refuses.
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "player/scene/SceneJson.h"

// Text the JSON parser refused with a syntax error at e.byte.
std::string SyntaxErrorLine(const std::string& path, std::string_view text,
                            const nlohmann::ordered_json::parse_error& e);
// Text holding a NUL byte at offset, which the JSON parser would take for the
// end of the text: the bytes after it would be ignored.
std::string NulByteLine(const std::string& path, std::string_view text, std::size_t offset);
// Text the JSON parser refused otherwise (a number too large for a double):
// placed where the number it names first stands, when it names one.
std::string ParserErrorLine(const std::string& path, std::string_view text, const nlohmann::ordered_json::exception& e);
// A value the loader refused; an empty place is the top level.
std::string SceneFailureLine(const std::string& path, const SceneJson::SceneFailure& failure);
// A case the loader's checks missed: still one line.
std::string BuildErrorLine(const std::string& path, const std::exception& e);
