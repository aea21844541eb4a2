// Reading a scene file's JSON: typed readers that check each value and, when
// it is wrong, throw a SceneFailure naming its place, the path to the value
// written the way the author reads it: objects[2].position,
// behaviors[0].params["Move Speed"], events[3].set. A reader that returns has
// checked everything its comment promises.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "hy2/Hy2.h"
#include "player/JsonTypeName.h"

namespace SceneJson {

using Json = nlohmann::ordered_json;

// A problem in the scene: where it is and what is wrong. An empty place is the top level.
struct SceneFailure {
  std::string place;
  std::string problem;
};

[[noreturn]] void Fail(std::string place, std::string problem);

// The string in double quotes, as messages show an author's names.
std::string Quote(std::string_view text);

// Places: Member(p, "position") is p.position, or p["Move Speed"] for a key
// that is not a plain identifier; Entry always brackets the name (a parameter
// or setting the author named); Item(p, 2) is p[2].
std::string Member(const std::string& place, std::string_view key);
std::string Entry(const std::string& place, std::string_view name);
std::string Item(const std::string& place, std::size_t index);

// The text parsed as JSON (a syntax error throws the parser's parse_error); a
// key given twice in one object fails, naming it, where JSON would keep the last.
Json Parse(std::string_view text);

// What a value is, for messages: "an object", "a text", "a number"...
inline const char* TypeName(const Json& j) { return JsonTypeName(j.type()); }

// Fails unless object is an object whose keys are all allowed ("comment" always is).
void CheckKeys(const Json& object, const std::string& place, std::initializer_list<std::string_view> allowed);
// The member named key, or null when there is none.
const Json* Find(const Json& object, std::string_view key);

// A string.
std::string Text(const Json& j, const std::string& place);
// A string that is not empty.
std::string Name(const Json& j, const std::string& place);
// A finite number.
double Number(const Json& j, const std::string& place);
// A finite number that fits a 32-bit float.
float Float(const Json& j, const std::string& place);
// A whole number from low to high.
int Integer(const Json& j, const std::string& place, long long low, long long high);
// [x, y, z], each a Float.
LuVector Vector(const Json& j, const std::string& place);
// "id/Name" split at the first slash; neither side is empty.
std::pair<std::string, std::string> SplitEnd(const Json& j, const std::string& place);
// A key by its DirectInput scan code or its name ("Left", "A").
int KeyCode(const Json& j, const std::string& place);
// One key or an array of keys.
std::vector<int> KeyList(const Json& j, const std::string& place);

}  // namespace SceneJson
