#include "player/scene/SceneJson.h"
#include "HyKeys.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_set>

#include "player/AllocationFaults.h"
#include "player/Limits.h"
#include "player/scene/JsonFreeing.h"

namespace SceneJson {

[[noreturn]] void Fail(std::string place, std::string problem) {
  throw SceneFailure{std::move(place), std::move(problem)};
}

std::string Quote(std::string_view text) { return std::string("\"").append(text).append("\""); }

std::string Member(const std::string& place, std::string_view key) {
  const bool plain = !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
  if (plain) return place.empty() ? std::string(key) : place + "." + std::string(key);
  return place + "[" + Quote(key) + "]";
}
std::string Entry(const std::string& place, std::string_view name) { return place + "[" + Quote(name) + "]"; }
std::string Item(const std::string& place, std::size_t index) { return place + "[" + std::to_string(index) + "]"; }

namespace {

// Builds the document as the JSON library does, keeping track of the objects
// and arrays open at the parser's position to check each object's keys and
// name the place of a key given twice.
class CheckedDocument : public nlohmann::detail::json_sax_dom_parser<Json> {
 public:
  using Base = nlohmann::detail::json_sax_dom_parser<Json>;
  explicit CheckedDocument(Json& document) : Base(document) {}

  bool start_object(std::size_t size) {
    Begin(true);
    return Base::start_object(size);
  }
  bool start_array(std::size_t size) {
    Begin(false);
    return Base::start_array(size);
  }
  bool end_object() {
    open_.pop_back();
    return Base::end_object();
  }
  bool end_array() {
    open_.pop_back();
    return Base::end_array();
  }
  bool key(std::string& key) {
    Level& level = open_.back();
    level.key = key;
    if (!level.keys.insert(key).second) Fail(Place(), "the key " + Quote(key) + " is given twice");
    return Base::key(key);
  }
  // Every other value is one more element of an array it is in.
  bool null() { return Count(), Base::null(); }
  bool boolean(bool value) { return Count(), Base::boolean(value); }
  bool number_integer(std::int64_t value) { return Count(), Base::number_integer(value); }
  bool number_unsigned(std::uint64_t value) { return Count(), Base::number_unsigned(value); }
  bool number_float(double value, const std::string& text) { return Count(), Base::number_float(value, text); }
  bool string(std::string& value) { return Count(), Base::string(value); }
  bool binary(Json::binary_t& value) { return Count(), Base::binary(value); }

 private:
  struct Level {
    bool object = false;
    std::size_t items = 0;  // an array's elements begun so far
    std::string key;        // an object's key being read
    std::unordered_set<std::string> keys;
  };

  void Count() {
    if (!open_.empty() && !open_.back().object) ++open_.back().items;
  }
  // The parser reads any depth without recursing, but copies and dumps of
  // the document recurse: a value nested beyond the limit is refused before
  // it is built.
  void Begin(bool object) {
    // The test point "parse": memory runs out with the document half built.
    if (open_.size() == 1) AllocationFaultPoint("parse");
    Count();
    if (open_.size() >= static_cast<std::size_t>(kMaxSceneNesting))
      Fail(OutermostPlace(), "arrays and objects nest deeper than " + std::to_string(kMaxSceneNesting) + " levels");
    open_.emplace_back().object = object;
  }
  std::string Place() const {
    std::string place;
    for (const Level& level : open_) place = level.object ? Member(place, level.key) : Item(place, level.items - 1);
    return place;
  }

  // The place of the top-level member a value is in: a place as deep as the
  // limit would not fit on a line.
  std::string OutermostPlace() const {
    if (open_.empty()) return {};
    const Level& top = open_.front();
    return top.object ? Member({}, top.key) : Item({}, top.items - 1);
  }

  std::vector<Level> open_;
};

}  // namespace

Json Parse(std::string_view text) {
  Json document;
  try {
    CheckedDocument checked(document);
    Json::sax_parse(text.begin(), text.end(), &checked);
  } catch (...) {
    // The half-built document's own destructor allocates, which memory that
    // ran out (or runs out on the way out) would turn into an abort.
    FreeWithoutAllocating(document);
    throw;
  }
  return document;
}

void CheckKeys(const Json& object, const std::string& place, std::initializer_list<std::string_view> allowed) {
  if (!object.is_object()) Fail(place, std::string("expected an object, found ") + TypeName(object));
  for (const auto& [key, value] : object.items()) {
    if (key == "comment") continue;
    if (std::find(allowed.begin(), allowed.end(), key) != allowed.end()) continue;
    std::string known;
    for (const std::string_view k : allowed) known.append(known.empty() ? "" : ", ").append(k);
    Fail(Member(place, key), "unknown key (the keys here: " + known + ", comment)");
  }
}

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
  if (std::fabs(value) > std::numeric_limits<float>::max()) Fail(place, "the number is too large for a float");
  return static_cast<float>(value);
}

int Integer(const Json& j, const std::string& place, long long low, long long high) {
  if (!j.is_number_integer()) Fail(place, std::string("expected a whole number, found ") + TypeName(j));
  // A whole number that is not negative is held unsigned, and may be beyond a long long.
  const bool inRange = j.is_number_unsigned()
                           ? high >= 0 && j.get<std::uint64_t>() <= static_cast<std::uint64_t>(high) &&
                                 static_cast<long long>(j.get<std::uint64_t>()) >= low
                           : j.get<long long>() >= low && j.get<long long>() <= high;
  if (!inRange)
    Fail(place,
         "expected a whole number from " + std::to_string(low) + " to " + std::to_string(high) + ", found " + j.dump());
  return static_cast<int>(j.get<long long>());
}

LuVector Vector(const Json& j, const std::string& place) {
  if (!j.is_array() || j.size() != 3) Fail(place, "expected [x, y, z]");
  return {Float(j[0], Item(place, 0)), Float(j[1], Item(place, 1)), Float(j[2], Item(place, 2))};
}

std::pair<std::string, std::string> SplitEnd(const Json& j, const std::string& place) {
  const std::string text = Text(j, place);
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
  if (!j.is_array()) {
    codes.push_back(KeyCode(j, place));
    return codes;
  }
  for (std::size_t i = 0; i < j.size(); ++i) codes.push_back(KeyCode(j[i], Item(place, i)));
  return codes;
}

}  // namespace SceneJson
