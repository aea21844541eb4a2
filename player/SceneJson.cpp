/*
 * Checked readers for the scene's JSON. Each reader takes a value together with its place, a path
 * such as objects[2].name that the caller extends with Member, Entry or Item while descending. A
 * value of the wrong type or range ends in Fail, which throws a SceneFailure holding that place
 * and the problem, so a reader that returns has returned a checked value. The narrower readers
 * build on the wider ones: Name and SplitEnd on Text, Vector on Float, Float on Number.
 */
#include "player/SceneJson.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace scene_json {

[[noreturn]] void Fail(std::string place, std::string problem) {
  throw SceneFailure{std::move(place), std::move(problem)};
}

std::string Quote(std::string_view text) { return std::string("\"").append(text).append("\""); }

std::string Member(const std::string& place, std::string_view key) {
  // all_of is true for an empty range, so the empty key is ruled out first; it is then written as
  // [""] instead of leaving a path that ends in a dot.
  const bool plain = !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
  if (plain) return place.empty() ? std::string(key) : place + "." + std::string(key);
  return place + "[" + Quote(key) + "]";
}
std::string Entry(const std::string& place, std::string_view name) { return place + "[" + Quote(name) + "]"; }
std::string Item(const std::string& place, std::size_t index) {
  return place + "[" + std::to_string(index) + "]";
}

const char* TypeName(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::object: return "an object";
    case Json::value_t::array: return "an array";
    case Json::value_t::string: return "a text";
    case Json::value_t::boolean: return "true or false";
    default: return "a number";
  }
}

void CheckKeys(const Json& object, const std::string& place, std::initializer_list<std::string_view> allowed) {
  if (!object.is_object()) Fail(place, std::string("expected an object, found ") + TypeName(object));
  for (const auto& [key, value] : object.items()) {
    // A "comment" key is accepted in whichever object is checked, with a value of any type.
    if (key == "comment") continue;
    if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) Fail(Member(place, key), "unknown key");
  }
}

// Null means the key is absent; a key whose value is JSON null still gives a pointer. The pointer
// leads into object, so it must not outlive it.
const Json* Find(const Json& object, std::string_view key) {
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

std::string Text(const Json& j, const std::string& place) {
  if (!j.is_string()) Fail(place, std::string("expected a text, found ") + TypeName(j));
  return j.get<std::string>();
}

std::string Name(const Json& j, const std::string& place) {
  std::string name = Text(j, place);
  if (name.empty()) Fail(place, "the name is empty");
  return name;
}

double Number(const Json& j, const std::string& place) {
  if (!j.is_number()) Fail(place, std::string("expected a number, found ") + TypeName(j));
  const double value = j.get<double>();
  if (!std::isfinite(value)) Fail(place, "the number is not finite");
  return value;
}

float Float(const Json& j, const std::string& place) {
  const double value = Number(j, place);
  // Compared while still a double, because converting an out-of-range value to float is undefined.
  if (std::fabs(value) > std::numeric_limits<float>::max()) Fail(place, "the number is too large for a float");
  return static_cast<float>(value);
}

// Both bounds must fit an int, or the last cast would change the value. A number written with a
// fraction, even 2.0, is refused.
int Integer(const Json& j, const std::string& place, long long low, long long high) {
  if (!j.is_number_integer()) Fail(place, std::string("expected a whole number, found ") + TypeName(j));
  // A whole number that is not negative is held unsigned, and may be beyond a long long.
  const bool in_range = j.is_number_unsigned()
                            ? high >= 0 && j.get<std::uint64_t>() <= static_cast<std::uint64_t>(high) &&
                                  static_cast<long long>(j.get<std::uint64_t>()) >= low
                            : j.get<long long>() >= low && j.get<long long>() <= high;
  if (!in_range)
    Fail(place, "expected a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                    ", found " + j.dump());
  return static_cast<int>(j.get<long long>());
}

LuVector Vector(const Json& j, const std::string& place) {
  // The size is checked first because indexing a const array past its end is undefined.
  if (!j.is_array() || j.size() != 3) Fail(place, "expected [x, y, z]");
  return {Float(j[0], Item(place, 0)), Float(j[1], Item(place, 1)), Float(j[2], Item(place, 2))};
}

std::pair<std::string, std::string> SplitEnd(const Json& j, const std::string& place) {
  const std::string text = Text(j, place);
  // Splits at the first slash, so "a/b/c" gives "a" and "b/c", while "/b" and "a/" are refused.
  const std::size_t slash = text.find('/');
  if (slash == std::string::npos || slash == 0 || slash + 1 == text.size())
    Fail(place, "expected \"id/Name\", found " + Quote(text));
  return {text.substr(0, slash), text.substr(slash + 1)};
}

int KeyCode(const Json& j, const std::string& place) {
  if (j.is_number_integer()) return Integer(j, place, 0, HyInputManager::kKeyCount - 1);
  const std::string name = Text(j, place);
  const int code = HyKeyCodeFromName(name);
  if (code < 0) Fail(place, "unknown key name " + Quote(name));
  return code;
}

std::vector<int> KeyList(const Json& j, const std::string& place) {
  std::vector<int> codes;
  // A lone key counts as a list of one. An empty array gives an empty list, and repeated keys are
  // kept in order.
  if (!j.is_array()) {
    codes.push_back(KeyCode(j, place));
    return codes;
  }
  for (std::size_t i = 0; i < j.size(); ++i) codes.push_back(KeyCode(j[i], Item(place, i)));
  return codes;
}

}  // namespace scene_json
