/*
 * Turns a scene's JSON text into live objects, behaviors, links and a list of events ordered by
 * frame, and applies those events during a run. LoadScene reads the file and passes its text to
 * LoadSceneText, which parses it into scene.document and lets a Loader walk the tree. The Loader
 * works in the order that references need: objects, active camera, behaviors with their values,
 * links, events. A problem is thrown as a place and a message and caught in ParseAndBuild, which
 * makes it the error text; what was created before it stays in the context and the scene.
 * ApplySceneValue serves both the loader and ApplySceneEvent, so a value set at load and one set
 * by an event act alike.
 */
#include "player/Scene.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>

#include "player/JsonText.h"

using Json = nlohmann::ordered_json;

namespace {

// A problem in the scene: where it is and what is wrong.
struct SceneFailure {
  // A path such as objects[2].position. Empty stands for the root of the document, which the error
  // line shows as "top level".
  std::string place;
  std::string problem;
};

// Throwing lets the helpers below return plain values and lets callers use a pointer right after
// testing it. ParseAndBuild catches the failure, so code that can reach this must run inside its
// second try block.
[[noreturn]] void Fail(std::string place, std::string problem) {
  throw SceneFailure{std::move(place), std::move(problem)};
}

// Puts the text in unescaped. A name holding a line break therefore stays raw until LoadSceneText
// passes the finished message through OneLine.
std::string Quote(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Places read like code: objects[2].position, behaviors[0].params["Move Speed"].
std::string Member(const std::string& place, std::string_view key) {
  // Explicit ASCII ranges keep the result free of the locale and of the sign of char. "position"
  // is plain and gives objects[2].position; "Move Speed" has a space and gives objects[2]["Move
  // Speed"]. An empty key counts as not plain, so it shows as [""] and does not vanish.
  const bool plain = !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
  // At the root the place is empty, so the key stands alone without a leading dot.
  if (plain) return place.empty() ? std::string(key) : place + "." + std::string(key);
  return place + "[" + Quote(key) + "]";
}
// A name an author chose (a parameter, a setting), always in brackets.
std::string Entry(const std::string& place, std::string_view name) { return place + "[" + Quote(name) + "]"; }
// The index counts from 0, as the array does: the third object is objects[2].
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
    // Covers the signed, unsigned and floating kinds that the parser keeps apart.
    default: return "a number";
  }
}

// Refuses unknown keys, so a misspelt optional key is an error and not a silently missing setting.
// It also establishes that the value is an object, which the Find calls after it count on. Params
// and settings are not checked here, because their keys are names that the block declares.
void CheckKeys(const Json& object, const std::string& place, std::initializer_list<std::string_view> allowed) {
  if (!object.is_object()) Fail(place, std::string("expected an object, found ") + TypeName(object));
  for (const auto& [key, value] : object.items()) {
    // A "comment" may hold a value of any kind and is ignored wherever keys are checked.
    if (key == "comment") continue;
    if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) Fail(Member(place, key), "unknown key");
  }
}

// The pointer leads into the parsed document, so it lasts as long as the document is left
// unchanged. A key written with the value null still gives a pointer, which is how
// LoadActiveCamera tells null from absent.
const Json* Find(const Json& object, std::string_view key) {
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// An empty text passes; use Name where emptiness must be refused.
std::string Text(const Json& j, const std::string& place) {
  if (!j.is_string()) Fail(place, std::string("expected a text, found ") + TypeName(j));
  return j.get<std::string>();
}

std::string Name(const Json& j, const std::string& place) {
  std::string name = Text(j, place);
  if (name.empty()) Fail(place, "the name is empty");
  return name;
}

// Takes whole numbers as well as fractions, so 5 and 5.0 both do.
double Number(const Json& j, const std::string& place) {
  if (!j.is_number()) Fail(place, std::string("expected a number, found ") + TypeName(j));
  const double value = j.get<double>();
  if (!std::isfinite(value)) Fail(place, "the number is not finite");
  return value;
}

// A number that must also fit a 32-bit float.
float Float(const Json& j, const std::string& place) {
  // The range is compared as a double, before the cast, because casting a value outside float's
  // range is undefined. 1e39 is a finite double but exceeds float's largest value, about 3.4e38,
  // and is refused here.
  const double value = Number(j, place);
  if (std::fabs(value) > std::numeric_limits<float>::max()) Fail(place, "the number is too large for a float");
  return static_cast<float>(value);
}

// Both bounds are inclusive and must themselves fit an int, since the result is cast to one at the
// end. A number written with a fraction is refused even when the fraction is zero: 5.0 is not a
// whole number here.
int Integer(const Json& j, const std::string& place, long long low, long long high) {
  if (!j.is_number_integer()) Fail(place, std::string("expected a whole number, found ") + TypeName(j));
  // The parser stores non-negative integers as unsigned 64-bit values, and one above the signed
  // range could turn negative when converted. Capping at 2^62 keeps it positive and far above the
  // bounds in use, so the check below refuses it.
  const long long value = j.is_number_unsigned() ? static_cast<long long>(std::min<std::uint64_t>(
                                                       j.get<std::uint64_t>(), std::uint64_t{1} << 62))
                                                 : j.get<long long>();
  if (value < low || value > high)
    Fail(place, "expected a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                    ", found " + std::to_string(value));
  return static_cast<int>(value);
}

// Accepts the zero vector; callers that need a direction test it with IsZero.
LuVector Vector(const Json& j, const std::string& place) {
  if (!j.is_array() || j.size() != 3) Fail(place, "expected [x, y, z]");
  return {Float(j[0], Item(place, 0)), Float(j[1], Item(place, 1)), Float(j[2], Item(place, 2))};
}

// An exact comparison: -0 counts as zero, but a tiny vector does not.
bool IsZero(const LuVector& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// "id/Name" split at the first slash.
std::pair<std::string, std::string> SplitEnd(const Json& j, const std::string& place) {
  const std::string text = Text(j, place);
  // An id cannot hold a slash (LoadBehaviors refuses it), but the name after it may: "cam/In/Out"
  // gives "cam" and "In/Out". Both halves must be non-empty, so "/In" and "cam/" are refused.
  const std::size_t slash = text.find('/');
  if (slash == std::string::npos || slash == 0 || slash + 1 == text.size())
    Fail(place, "expected \"id/Name\", found " + Quote(text));
  return {text.substr(0, slash), text.substr(slash + 1)};
}

// A key is given either as its number or as a name that HyKeyCodeFromName knows. Numbers are held
// below kKeyCount here, so the codes stored in an event are in range when it is applied.
int KeyCode(const Json& j, const std::string& place) {
  if (j.is_number_integer()) return Integer(j, place, 0, HyInputManager::kKeyCount - 1);
  const std::string name = Text(j, place);
  const int code = HyKeyCodeFromName(name);
  if (code < 0) Fail(place, "unknown key name " + Quote(name));
  return code;
}

// A single key need not be wrapped in an array. An empty array gives an empty list and is no
// error.
std::vector<int> KeyList(const Json& j, const std::string& place) {
  std::vector<int> codes;
  if (!j.is_array()) {
    codes.push_back(KeyCode(j, place));
    return codes;
  }
  for (std::size_t i = 0; i < j.size(); ++i) codes.push_back(KeyCode(j[i], Item(place, i)));
  return codes;
}

const char* ClassName(int classId) {
  switch (classId) {
    case HYCID_BEOBJECT: return "an object";
    case HYCID_3DENTITY: return "an entity";
    case HYCID_CAMERA: return "a camera";
    case HYCID_TARGETCAMERA: return "a target camera";
    default: return "an object of another class";
  }
}

// Builds one scene from one document. It keeps references to the context and the scene, so both
// must outlive it, and it reports problems by throwing SceneFailure.
class Loader {
 public:
  Loader(HyContext& context, Scene& scene) : context_(context), scene_(scene) {}

  void Load(const Json& root) {
    // The root's place is empty, so a bad key is reported by its own name. The sections are then
    // read in the order below whatever their order in the file, as later ones look up names that
    // earlier ones create.
    CheckKeys(root, "", {"frames", "frame_time_ms", "viewport", "objects", "active_camera", "behaviors",
                         "links", "events"});
    if (const Json* j = Find(root, "frames")) scene_.frames = Integer(*j, "frames", 0, 100000000);
    if (const Json* j = Find(root, "frame_time_ms")) {
      scene_.frame_time_ms = Float(*j, "frame_time_ms");
      // Zero is accepted; only negative times are refused.
      if (scene_.frame_time_ms < 0.0f) Fail("frame_time_ms", "the frame time is negative");
    }
    if (const Json* j = Find(root, "viewport")) {
      if (!j->is_array() || j->size() != 2) Fail("viewport", "expected [width, height]");
      scene_.width = Integer((*j)[0], "viewport[0]", 1, 16384);
      scene_.height = Integer((*j)[1], "viewport[1]", 1, 16384);
    }
    // The one section that must be there, though an empty array will do.
    const Json* objects = Find(root, "objects");
    if (!objects) Fail("objects", "missing: a scene lists its objects");
    LoadObjects(*objects);
    LoadActiveCamera(root);
    if (const Json* j = Find(root, "behaviors")) LoadBehaviors(*j);
    if (const Json* j = Find(root, "links")) LoadLinks(*j);
    if (const Json* j = Find(root, "events")) LoadEvents(*j);
  }

 private:
  // What the passes over the objects need to know about one of them. The json pointer leads into
  // the scene's document, parent is null for an object at the top, and depth counts its ancestors.
  struct ObjectEntry {
    std::string place;
    const Json* json;
    HyBeObject* object;
    Hy3dEntity* parent = nullptr;
    int depth = 0;
  };

  HyScene& SceneObjects() { return context_.Scene(); }

  // --- Objects ---

  void LoadObjects(const Json& objects) {
    if (!objects.is_array()) Fail("objects", std::string("expected an array, found ") + TypeName(objects));
    // Creation, parents, placing, aiming and set-up are separate passes over the entries. An
    // object can therefore name a parent, a look_at object or a target that stands later in the
    // file.
    std::vector<ObjectEntry> entries;
    for (std::size_t i = 0; i < objects.size(); ++i) {
      const std::string place = Item("objects", i);
      const Json& o = objects[i];
      CheckKeys(o, place, {"name", "class", "parent", "position", "look_at", "up", "fov", "near", "far",
                           "projection", "ortho_zoom", "target", "size", "color"});
      const Json* name_json = Find(o, "name");
      if (!name_json) Fail(Member(place, "name"), "missing: every object has a name");
      const std::string name = Name(*name_json, Member(place, "name"));
      // Names are how the rest of the file refers to objects, so they must be unique. The lookup
      // asks the context, so a name it held before loading clashes too.
      if (SceneObjects().Find(name)) Fail(Member(place, "name"), "another object is already named " + Quote(name));
      std::string kind = "entity";
      if (const Json* j = Find(o, "class")) kind = Text(*j, Member(place, "class"));
      HyBeObject* object = nullptr;
      if (kind == "entity") object = SceneObjects().CreateEntity(name);
      else if (kind == "camera") object = SceneObjects().CreateCamera(name);
      else if (kind == "target_camera") object = SceneObjects().CreateTargetCamera(name);
      else if (kind == "object") object = SceneObjects().CreateObject(name);
      else Fail(Member(place, "class"), "unknown class " + Quote(kind) + " (camera, target_camera, entity or object)");
      if (!object) Fail(Member(place, "name"), "the host refused the name " + Quote(name));
      // Runs after creation because it asks the live object for its class, derived classes
      // included.
      CheckClassKeys(o, place, object);
      entries.push_back({place, &o, object});
    }
    ResolveParents(entries);
    // Parents first, so a child's position is taken in its parent's final frame.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const ObjectEntry& a, const ObjectEntry& b) { return a.depth < b.depth; });
    for (const ObjectEntry& e : entries) Place(e);
    // Aiming at a named object takes the difference of two world positions, so it has to wait
    // until the loop above has placed them all.
    for (const ObjectEntry& e : entries) AimAtNamed(e);
    // Despite the name, this pass also sets the size and colour of entities that are no cameras.
    for (const ObjectEntry& e : entries) SetupCamera(e);
    // The first camera in the file (sorting by depth lost the file order).
    for (std::size_t i = 0; i < objects.size() && !first_camera_; ++i) {
      // The name can be read without a check, since the first loop refused objects lacking one. A
      // target camera counts as a camera here.
      HyBeObject* object = SceneObjects().Find(objects[i].at("name").get<std::string>());
      if (HyIsChildClassOf(object, HYCID_CAMERA)) first_camera_ = object;
    }
  }

  // CheckKeys has accepted the keys of all classes together; this narrows them to the object's
  // own. The tests follow inheritance, so a target camera takes entity keys and camera keys as
  // well as "target". For example, "size" on a camera passes, while "fov" on a plain entity fails.
  // Keys in none of the groups, such as "name", pass through.
  static void CheckClassKeys(const Json& o, const std::string& place, const HyBeObject* object) {
    static constexpr std::string_view kEntityKeys[] = {"parent", "position", "look_at", "up", "size", "color"};
    static constexpr std::string_view kCameraKeys[] = {"fov", "near", "far", "projection", "ortho_zoom"};
    const std::string& name = object->GetName();
    const char* what = ClassName(object->GetClassId());
    for (const auto& [key, value] : o.items()) {
      const bool entity_key = std::find(std::begin(kEntityKeys), std::end(kEntityKeys), key) != std::end(kEntityKeys);
      const bool camera_key = std::find(std::begin(kCameraKeys), std::end(kCameraKeys), key) != std::end(kCameraKeys);
      if (entity_key && !HyIsChildClassOf(object, HYCID_3DENTITY))
        Fail(Member(place, key), Quote(name) + " is " + what + ", which has no place in space");
      if (camera_key && !HyIsChildClassOf(object, HYCID_CAMERA))
        Fail(Member(place, key), Quote(key) + " is for cameras, and " + Quote(name) + " is " + what);
      if (key == "target" && !HyIsChildClassOf(object, HYCID_TARGETCAMERA))
        Fail(Member(place, key), "\"target\" is for target cameras, and " + Quote(name) + " is " + what);
    }
  }

  void ResolveParents(std::vector<ObjectEntry>& entries) {
    // The pointers lead into entries, so the vector must not grow or be reordered while this map
    // is in use. LoadObjects sorts it only after this method has returned.
    std::map<const HyBeObject*, const ObjectEntry*> by_object;
    for (ObjectEntry& e : entries) {
      by_object[e.object] = &e;
      const Json* j = Find(*e.json, "parent");
      if (!j) continue;
      const std::string place = Member(e.place, "parent");
      const std::string name = Name(*j, place);
      HyBeObject* parent = SceneObjects().Find(name);
      if (!parent) Fail(place, "no object is named " + Quote(name));
      if (!HyIsChildClassOf(parent, HYCID_3DENTITY))
        Fail(place, Quote(name) + " is " + ClassName(parent->GetClassId()) + " and cannot be a parent");
      // The cast rests on the class test just above.
      e.parent = static_cast<Hy3dEntity*>(parent);
    }
    // The first loop has set all parents, so each object's chain can now be walked upwards,
    // counting depth and looking for cycles. Each ancestor must be among the entries for
    // by_object.at to find it.
    for (ObjectEntry& e : entries) {
      std::vector<std::string> chain{e.object->GetName()};
      for (const Hy3dEntity* p = e.parent; p; p = by_object.at(p)->parent) {
        chain.push_back(p->GetName());
        // The first test catches a cycle through this object. The second catches one further up
        // that does not include it: with three objects where A's parent is B, B's is C and C's is
        // B, the walk from A never meets A again, but stops when the chain holds 5 names, more
        // than 3 + 1. A chain without a cycle has at most 3 names there, so it cannot trip the
        // limit.
        if (p == e.object || chain.size() > entries.size() + 1) {
          std::string text;
          for (const std::string& n : chain) text += (text.empty() ? "" : " -> ") + n;
          Fail(Member(e.place, "parent"), "parent cycle: " + text);
        }
        ++e.depth;
      }
    }
  }

  // For host calls that return a status. The host gives no reason here, so the place in the scene
  // is what points the author to the bad value.
  static void Check(int result, const std::string& place) {
    if (result != HY_OK) Fail(place, "the host refused the value");
  }

  // Converts a direction from the parent's frame to the world's.
  static LuVector ToWorld(const Hy3dEntity* parent, const LuVector& v) {
    // Without a parent the two frames are the same. Otherwise x, y and z are measured along the
    // parent's right, up and forward axes: if the parent faces world +X, the child's (0, 0, 1)
    // becomes (1, 0, 0). Nothing is added for the parent's position, so this suits directions and
    // not points.
    if (!parent) return v;
    LuVector direction, up, right;
    parent->GetAxes(&direction, &up, &right, nullptr);
    return right * v.x + up * v.y + direction * v.z;
  }

  void Place(const ObjectEntry& e) {
    // A plain object has no position, and CheckClassKeys has already refused the keys that would
    // give it one.
    if (!HyIsChildClassOf(e.object, HYCID_3DENTITY)) return;
    auto* entity = static_cast<Hy3dEntity*>(e.object);
    const Json& o = *e.json;
    // The parent has already been placed, because the entries come sorted by depth.
    if (e.parent) Check(entity->SetParent(e.parent), Member(e.place, "parent"));
    LuVector position;
    if (const Json* j = Find(o, "position")) position = Vector(*j, Member(e.place, "position"));
    // The position is read in the parent's frame, so e.parent goes along as the reference. For an
    // object at the top it is null.
    Check(entity->SetPosition(position, e.parent), Member(e.place, "position"));
    LuVector up = axisY;
    if (const Json* j = Find(o, "up")) {
      up = Vector(*j, Member(e.place, "up"));
      // Tested here for look_at in both its forms, so AimAtNamed can read "up" again without
      // repeating the test.
      if (IsZero(up)) Fail(Member(e.place, "up"), "the up vector is zero");
    }
    LuVector direction = axisZ;
    const Json* look = Find(o, "look_at");
    // A look_at point is in the same frame as the position, so their difference is the direction:
    // from (0, 0, -10) to the point [0, 0, 0] it is (0, 0, 10). A point equal to the position
    // gives no direction and is refused.
    if (look && look->is_array()) {
      direction = Vector(*look, Member(e.place, "look_at")) - position;
      if (IsZero(direction)) Fail(Member(e.place, "look_at"), "the point is the object's own position");
    } else if (look && !look->is_string()) {
      Fail(Member(e.place, "look_at"), "expected [x, y, z] or an object's name");
    }
    // An object that looks at a named one gets the default direction for now, and AimAtNamed
    // replaces it. Without a look_at, axisZ stays, seen in the parent's frame.
    Check(entity->SetOrientation(direction, up, e.parent), Member(e.place, "look_at"));
  }

  void AimAtNamed(const ObjectEntry& e) {
    const Json* look = Find(*e.json, "look_at");
    // Points were dealt with in Place; only a look_at given as a name is left for this pass.
    if (!look || !look->is_string()) return;
    const std::string place = Member(e.place, "look_at");
    const std::string name = Name(*look, place);
    const HyBeObject* object = SceneObjects().Find(name);
    if (!object) Fail(place, "no object is named " + Quote(name));
    if (!HyIsChildClassOf(object, HYCID_3DENTITY))
      Fail(place, Quote(name) + " is " + ClassName(object->GetClassId()) + ", which has no place in space");
    // The object being aimed is an entity, since CheckClassKeys refuses look_at on other classes.
    auto* entity = static_cast<Hy3dEntity*>(e.object);
    // Both positions are taken in the world, so the two objects may hang under different parents.
    const LuVector direction = static_cast<const Hy3dEntity*>(object)->GetWorldPosition() - entity->GetWorldPosition();
    if (IsZero(direction)) Fail(place, Quote(name) + " stands on the object's own position");
    LuVector up = axisY;
    if (const Json* j = Find(*e.json, "up")) up = Vector(*j, Member(e.place, "up"));
    // The direction is in the world's frame but "up" was written in the parent's, so "up" is
    // turned to match and the call gets no reference object.
    Check(entity->SetOrientation(direction, ToWorld(e.parent, up), nullptr), place);
  }

  void SetupCamera(const ObjectEntry& e) {
    const Json& o = *e.json;
    if (HyIsChildClassOf(e.object, HYCID_3DENTITY)) {
      auto* entity = static_cast<Hy3dEntity*>(e.object);
      if (const Json* j = Find(o, "size")) {
        const float size = Float(*j, Member(e.place, "size"));
        // Written as a negation so that whatever does not compare above 0 is refused, zero
        // included.
        if (!(size > 0.0f)) Fail(Member(e.place, "size"), "the size must be above 0");
        entity->SetSize(size);
      }
      if (const Json* j = Find(o, "color")) {
        const std::string place = Member(e.place, "color");
        if (!j->is_array() || j->size() != 3) Fail(place, "expected [r, g, b], each 0 to 1");
        float c[3];
        for (std::size_t i = 0; i < 3; ++i) {
          c[i] = Float((*j)[i], Item(place, i));
          if (c[i] < 0.0f || c[i] > 1.0f) Fail(Item(place, i), "a colour component is 0 to 1");
        }
        // The scene gives three components; alpha is fixed at 1.
        entity->SetColor({c[0], c[1], c[2], 1.0f});
      }
    }
    if (!HyIsChildClassOf(e.object, HYCID_CAMERA)) return;
    auto* camera = static_cast<HyCamera*>(e.object);
    // A camera key left out makes no call, so the camera keeps the value it was created with. For
    // these values the host decides what range it takes, and Check turns a refusal into an error
    // at that key.
    if (const Json* j = Find(o, "fov")) Check(camera->SetFieldOfView(Float(*j, Member(e.place, "fov"))), Member(e.place, "fov"));
    if (const Json* j = Find(o, "near")) Check(camera->SetNearClip(Float(*j, Member(e.place, "near"))), Member(e.place, "near"));
    if (const Json* j = Find(o, "far")) Check(camera->SetFarClip(Float(*j, Member(e.place, "far"))), Member(e.place, "far"));
    // Given as a number. The range is tested here, between the two projection constants, because
    // this call's result is not checked.
    if (const Json* j = Find(o, "projection"))
      camera->SetProjectionMode(Integer(*j, Member(e.place, "projection"), HY_PROJECTION_PERSPECTIVE,
                                        HY_PROJECTION_ORTHOGRAPHIC));
    if (const Json* j = Find(o, "ortho_zoom"))
      Check(camera->SetOrthographicZoom(Float(*j, Member(e.place, "ortho_zoom"))), Member(e.place, "ortho_zoom"));
    if (const Json* j = Find(o, "target")) {
      const std::string place = Member(e.place, "target");
      const std::string name = Name(*j, place);
      HyBeObject* target = SceneObjects().Find(name);
      if (!target) Fail(place, "no object is named " + Quote(name));
      if (!HyIsChildClassOf(target, HYCID_3DENTITY))
        Fail(place, Quote(name) + " is " + ClassName(target->GetClassId()) + " and cannot be a target");
      if (target == e.object) Fail(place, "a camera cannot be its own target");
      // CheckClassKeys let "target" through only for target cameras, so this downcast holds; the
      // target was tested to be an entity above.
      static_cast<HyTargetCamera*>(camera)->SetCameraTarget(static_cast<Hy3dEntity*>(target));
    }
  }

  void LoadActiveCamera(const Json& root) {
    // Three cases: a missing key picks the first camera in the file, null asks for none and leaves
    // the field untouched, and a name must belong to a camera.
    const Json* j = Find(root, "active_camera");
    if (!j) {
      // With no camera in the file first_camera_ is null, and so is the active camera.
      scene_.active_camera = static_cast<HyCamera*>(first_camera_);
      return;
    }
    if (j->is_null()) return;
    const std::string name = Name(*j, "active_camera");
    HyBeObject* object = SceneObjects().Find(name);
    if (!object) Fail("active_camera", "no object is named " + Quote(name));
    if (!HyIsChildClassOf(object, HYCID_CAMERA))
      Fail("active_camera", Quote(name) + " is " + ClassName(object->GetClassId()) + ", not a camera");
    scene_.active_camera = static_cast<HyCamera*>(object);
  }

  // --- Behaviours ---

  HyBehavior* FindBehavior(const std::string& id) const {
    // Returns null for an unknown id, which LoadBehaviors uses to test for duplicates. Where the
    // id must exist, call Behavior, which fails with the place.
    for (const auto& [name, behavior] : scene_.behaviors)
      if (name == id) return behavior;
    return nullptr;
  }

  HyBehavior& Behavior(const std::string& id, const std::string& place) const {
    HyBehavior* behavior = FindBehavior(id);
    if (!behavior) Fail(place, "no behavior has the id " + Quote(id));
    return *behavior;
  }

  void LoadBehaviors(const Json& behaviors) {
    if (!behaviors.is_array()) Fail("behaviors", std::string("expected an array, found ") + TypeName(behaviors));
    for (std::size_t i = 0; i < behaviors.size(); ++i) {
      const std::string place = Item("behaviors", i);
      const Json& b = behaviors[i];
      CheckKeys(b, place, {"id", "block", "owner", "version", "params", "settings", "unset"});
      const Json* id_json = Find(b, "id");
      if (!id_json) Fail(Member(place, "id"), "missing: every behavior has an id");
      const std::string id = Name(*id_json, Member(place, "id"));
      // SplitEnd cuts "id/Name" at the first slash, so an id containing one could not be referred
      // to.
      if (id.find('/') != std::string::npos) Fail(Member(place, "id"), "an id cannot hold \"/\"");
      if (FindBehavior(id)) Fail(Member(place, "id"), "another behavior already has the id " + Quote(id));
      const Json* block_json = Find(b, "block");
      if (!block_json) Fail(Member(place, "block"), "missing: which block is this an instance of?");
      const std::string block = Text(*block_json, Member(place, "block"));
      const HyObjectDeclaration* declaration = context_.FindDeclaration(block);
      if (!declaration) Fail(Member(place, "block"), "no loaded plug-in declares a block named " + Quote(block));
      HyBeObject* owner = nullptr;
      if (const Json* j = Find(b, "owner")) {
        const std::string name = Name(*j, Member(place, "owner"));
        owner = SceneObjects().Find(name);
        if (!owner) Fail(Member(place, "owner"), "no object is named " + Quote(name));
      }
      // Unless the scene asks for a version, the instance gets the one its declaration has now.
      int version = static_cast<int>(declaration->GetVersion());
      if (const Json* j = Find(b, "version")) version = Integer(*j, Member(place, "version"), 0, 0x7FFFFFFF);
      std::string error;
      HyBehavior* behavior = context_.CreateBehavior(*declaration, owner, version, &error);
      // A refusal is reported at the owner when one was given, otherwise at the behavior as a
      // whole.
      if (!behavior) Fail(Find(b, "owner") ? Member(place, "owner") : place, error);
      // One entry for each array element, in file order. The loop below pairs the two by index, so
      // the scene must come in with no behaviors of its own.
      scene_.behaviors.emplace_back(id, behavior);
    }
    // Values come after every instance exists, so "from" may name a later one.
    for (std::size_t i = 0; i < behaviors.size(); ++i) {
      const std::string place = Item("behaviors", i);
      HyBehavior* behavior = scene_.behaviors[i].second;
      bool settings_edited = false;
      // Values resolves and checks the whole set before returning, so a bad value stops the load
      // before any of this behavior's values is applied.
      for (const SceneValue& value : Values(behaviors[i], place, *behavior, scene_.behaviors[i].first)) {
        ApplySceneValue(value);
        settings_edited = settings_edited || value.setting;
      }
      // As the authoring side does when an author edits settings.
      if (settings_edited) context_.SendMessage(*behavior, HYMSG_SETTINGSEDITED);
    }
  }

  // The "params", "settings" and "unset" of a behavior or a "set" event.
  std::vector<SceneValue> Values(const Json& b, const std::string& place, HyBehavior& behavior, const std::string& id) {
    // Resolves names to slot indices and parses texts, but changes nothing in the behavior; the
    // caller applies the list. For a "set" event that happens frames later, while mistakes still
    // show up at load.
    std::vector<SceneValue> values;
    std::set<std::string> named;
    if (const Json* params = Find(b, "params")) {
      const std::string params_place = Member(place, "params");
      if (!params->is_object()) Fail(params_place, std::string("expected an object, found ") + TypeName(*params));
      for (const auto& [name, value] : params->items()) {
        const std::string value_place = Entry(params_place, name);
        const int index = behavior.FindInParameter(name);
        if (index < 0) {
          // The name may simply stand in the wrong section, so the settings are tried to give a
          // more helpful message. The settings branch below does the same with the input
          // parameters.
          const int local = behavior.FindLocal(name);
          if (local >= 0 && behavior.Locals()[static_cast<std::size_t>(local)].IsSetting())
            Fail(value_place, Quote(name) + " is a setting of " + Quote(id) + "; give it under \"settings\"");
          Fail(value_place, "block " + Quote(behavior.Prototype().GetName()) + " has no input parameter " + Quote(name));
        }
        values.push_back(Value(value, value_place, behavior, false, index));
        named.insert(name);
      }
    }
    if (const Json* settings = Find(b, "settings")) {
      const std::string settings_place = Member(place, "settings");
      if (!settings->is_object())
        Fail(settings_place, std::string("expected an object, found ") + TypeName(*settings));
      for (const auto& [name, value] : settings->items()) {
        const std::string value_place = Entry(settings_place, name);
        const int index = SettingIndex(behavior, name);
        if (index < 0) {
          if (behavior.FindInParameter(name) >= 0)
            Fail(value_place, Quote(name) + " is an input parameter of " + Quote(id) + "; give it under \"params\"");
          Fail(value_place, "block " + Quote(behavior.Prototype().GetName()) + " has no setting " + Quote(name));
        }
        // Settings cannot be linked, so {"from": ...} is stopped here, before Value would accept
        // it.
        if (value.is_object()) Fail(value_place, "a setting takes a text, not a link to an output");
        values.push_back(Value(value, value_place, behavior, true, index));
        named.insert(name);
      }
    }
    if (const Json* unset = Find(b, "unset")) {
      const std::string unset_place = Member(place, "unset");
      if (!unset->is_array()) Fail(unset_place, std::string("expected an array of names, found ") + TypeName(*unset));
      for (std::size_t i = 0; i < unset->size(); ++i) {
        const std::string item_place = Item(unset_place, i);
        const std::string name = Text((*unset)[i], item_place);
        // The set also takes in the names from this list, so unsetting the same name twice is
        // refused as well.
        if (named.count(name)) Fail(item_place, Quote(name) + " is given a value and unset at once");
        SceneValue value;
        value.behavior = &behavior;
        value.kind = SceneValue::Kind::Unset;
        // Input parameters are tried first and settings second, so one list serves both.
        value.index = behavior.FindInParameter(name);
        if (value.index < 0) {
          value.setting = true;
          value.index = SettingIndex(behavior, name);
        }
        if (value.index < 0)
          Fail(item_place, "block " + Quote(behavior.Prototype().GetName()) + " has no input parameter or setting " +
                               Quote(name));
        values.push_back(value);
        named.insert(name);
      }
    }
    return values;
  }

  static int SettingIndex(const HyBehavior& behavior, const std::string& name) {
    const int index = behavior.FindLocal(name);
    // A block's locals include ones that are not settings. Those give -1 like an unknown name, so
    // a scene cannot write to them.
    if (index < 0 || !behavior.Locals()[static_cast<std::size_t>(index)].IsSetting()) return -1;
    return index;
  }

  // Makes one value: an object links the input to another behavior's output, a text is parsed by
  // the slot's type. The index must already be valid for the list that "setting" selects, locals
  // or input parameters.
  SceneValue Value(const Json& j, const std::string& place, HyBehavior& behavior, bool setting, int index) {
    const HyParameterSlot& slot = setting ? behavior.Locals()[static_cast<std::size_t>(index)]
                                          : behavior.InParameters()[static_cast<std::size_t>(index)];
    const HyParameterManager& types = *context_.GetParameterManager();
    const HyParameterType* type = types.Find(slot.Type());
    if (!type) Fail(place, "the parameter's type is not registered with the host");
    SceneValue value;
    value.behavior = &behavior;
    value.setting = setting;
    value.index = index;
    if (j.is_object()) {
      CheckKeys(j, place, {"from"});
      const Json* from = Find(j, "from");
      if (!from) Fail(place, "expected {\"from\": \"id/Output Parameter\"}");
      const auto [id, name] = SplitEnd(*from, Member(place, "from"));
      HyBehavior& source = Behavior(id, Member(place, "from"));
      const int source_index = source.FindOutParameter(name);
      if (source_index < 0)
        Fail(Member(place, "from"), "behavior " + Quote(id) + " has no output parameter " + Quote(name));
      const HyParameterSlot& out = source.OutParameters()[static_cast<std::size_t>(source_index)];
      const HyParameterType* out_type = types.Find(out.Type());
      // A camera is a 3D entity, so a camera output may feed an entity input.
      const bool fits = out.Type() == slot.Type() ||
                        (type->kind == HyValueKind::Entity && out_type && out_type->kind == HyValueKind::Camera);
      // The exception runs one way: an entity output cannot feed a camera input, since an entity
      // need not be a camera.
      if (!fits)
        Fail(Member(place, "from"), "types differ: " + Quote(slot.Name()) + " is " + type->name + ", " + Quote(name) +
                                        " is " + (out_type ? out_type->name : std::string("unknown")));
      // Keeps the behavior and the index, not the slot's address; ApplySceneValue looks the slot
      // up when the link is made.
      value.kind = SceneValue::Kind::Source;
      value.source = &source;
      value.source_index = source_index;
      return value;
    }
    // Bare numbers and booleans are refused: 5 must be written "5", because the parameter's type
    // does the reading.
    if (!j.is_string())
      Fail(place, std::string("expected the value's text (such as \"0:50\" or \"TRUE\"), found ") + TypeName(j));
    std::string error;
    // Lets a text stand for an object by its name. Objects are loaded before behaviors, so the
    // whole file's objects can be found.
    const HyObjectResolver resolve = [this](std::string_view name) { return SceneObjects().Find(name); };
    // Parsing at load means a malformed text stops the load and not a run already under way.
    if (!types.Parse(*type, j.get<std::string>(), value.value, error, resolve)) Fail(place, error);
    return value;
  }

  // --- Links ---

  void LoadLinks(const Json& links) {
    if (!links.is_array()) Fail("links", std::string("expected an array, found ") + TypeName(links));
    for (std::size_t i = 0; i < links.size(); ++i) {
      const std::string place = Item("links", i);
      const Json& l = links[i];
      CheckKeys(l, place, {"from", "to", "delay"});
      const Json* from = Find(l, "from");
      const Json* to = Find(l, "to");
      if (!from) Fail(Member(place, "from"), "missing: \"id/Output\" the link starts from");
      if (!to) Fail(Member(place, "to"), "missing: \"id/Input\" the link leads to");
      // A link runs from an output to an input, so the two names are looked up in different lists
      // of their behaviors.
      const auto [from_id, output_name] = SplitEnd(*from, Member(place, "from"));
      const auto [to_id, input_name] = SplitEnd(*to, Member(place, "to"));
      HyBehavior& source = Behavior(from_id, Member(place, "from"));
      HyBehavior& target = Behavior(to_id, Member(place, "to"));
      const int output = source.FindOutput(output_name);
      if (output < 0) Fail(Member(place, "from"), "behavior " + Quote(from_id) + " has no output " + Quote(output_name));
      const int input = target.FindInput(input_name);
      if (input < 0) Fail(Member(place, "to"), "behavior " + Quote(to_id) + " has no input " + Quote(input_name));
      int delay = 0;
      if (const Json* j = Find(l, "delay")) delay = Integer(*j, Member(place, "delay"), 0, 1000000);
      std::string error;
      // The context may still refuse a link whose ends both exist. Its reason is reported for the
      // link as a whole.
      if (!context_.Link(&source, output, &target, input, delay, &error)) Fail(place, error);
    }
  }

  // --- Events ---

  std::vector<SceneTrigger> Triggers(const Json& j, const std::string& place) {
    std::vector<SceneTrigger> triggers;
    const auto one = [&](const Json& item, const std::string& item_place) {
      const auto [id, name] = SplitEnd(item, item_place);
      HyBehavior& behavior = Behavior(id, item_place);
      // Checked now so that a misspelt input fails the load. The name is stored and not the index,
      // because a block can remove inputs during the run; ApplySceneEvent looks it up again.
      if (behavior.FindInput(name) < 0) Fail(item_place, "behavior " + Quote(id) + " has no input " + Quote(name));
      // The author's "id/Input" text is kept for the log line written if the input has gone by
      // then.
      triggers.push_back({&behavior, name, item.get<std::string>()});
    };
    if (j.is_array()) {
      for (std::size_t i = 0; i < j.size(); ++i) one(j[i], Item(place, i));
    } else {
      one(j, place);
    }
    return triggers;
  }

  void LoadEvents(const Json& events) {
    if (!events.is_array()) Fail("events", std::string("expected an array, found ") + TypeName(events));
    for (std::size_t i = 0; i < events.size(); ++i) {
      const std::string place = Item("events", i);
      const Json& e = events[i];
      CheckKeys(e, place, {"frame", "activate", "deactivate", "keys_down", "keys_up", "mouse", "joystick", "set",
                           "message"});
      SceneEvent event;
      // Kept with the event because its triggers can still fail during the run, and the log line
      // then names this place.
      event.place = place;
      const Json* frame = Find(e, "frame");
      if (!frame) Fail(Member(place, "frame"), "missing: the frame the event happens at");
      event.frame = Integer(*frame, Member(place, "frame"), 0, 100000000);
      // Becomes true when an action key is present, whatever it holds, so an event with an empty
      // "activate" list is accepted. An event with just a frame is an error.
      bool any = false;
      if (const Json* j = Find(e, "activate")) event.activate = Triggers(*j, Member(place, "activate")), any = true;
      if (const Json* j = Find(e, "deactivate")) event.deactivate = Triggers(*j, Member(place, "deactivate")), any = true;
      if (const Json* j = Find(e, "keys_down")) event.keys_down = KeyList(*j, Member(place, "keys_down")), any = true;
      if (const Json* j = Find(e, "keys_up")) event.keys_up = KeyList(*j, Member(place, "keys_up")), any = true;
      if (const Json* j = Find(e, "mouse")) {
        const std::string mouse_place = Member(place, "mouse");
        if (!j->is_array() || j->size() < 2 || j->size() > 3) Fail(mouse_place, "expected [dx, dy] or [dx, dy, wheel]");
        // With two numbers the wheel motion is 0.
        event.mouse = LuVector{Float((*j)[0], Item(mouse_place, 0)), Float((*j)[1], Item(mouse_place, 1)),
                               j->size() == 3 ? Float((*j)[2], Item(mouse_place, 2)) : 0.0f};
        any = true;
      }
      if (const Json* j = Find(e, "joystick")) event.joystick = Joystick(*j, Member(place, "joystick")), any = true;
      if (const Json* j = Find(e, "set")) {
        const std::string set_place = Member(place, "set");
        CheckKeys(*j, set_place, {"behavior", "params", "settings", "unset"});
        const Json* id_json = Find(*j, "behavior");
        if (!id_json) Fail(Member(set_place, "behavior"), "missing: the id of the behavior to change");
        const std::string id = Text(*id_json, Member(set_place, "behavior"));
        HyBehavior& behavior = Behavior(id, Member(set_place, "behavior"));
        event.set_behavior = &behavior;
        event.set = Values(*j, set_place, behavior, id);
        // Unsetting a setting counts as an edit too, since such a value carries the same flag.
        for (const SceneValue& v : event.set) event.settings_edited = event.settings_edited || v.setting;
        any = true;
      }
      if (const Json* j = Find(e, "message")) {
        const std::string message_place = Member(place, "message");
        CheckKeys(*j, message_place, {"behavior", "code"});
        SceneEvent::Message message;
        // Without a behavior the message goes to all of them, which ApplySceneEvent decides by the
        // null pointer.
        if (const Json* id = Find(*j, "behavior"))
          message.behavior = &Behavior(Text(*id, Member(message_place, "behavior")), Member(message_place, "behavior"));
        const Json* code = Find(*j, "code");
        if (!code) Fail(Member(message_place, "code"), "missing: the message number");
        message.code = Integer(*code, Member(message_place, "code"), 0, 0x7FFFFFFF);
        event.message = message;
        any = true;
      }
      if (!any)
        Fail(place, "the event does nothing: give activate, deactivate, keys_down, keys_up, mouse, joystick, set "
                    "or message");
      scene_.events.push_back(std::move(event));
    }
    // Events may be listed in any order. The sort is stable, so those of one frame keep their file
    // order: frames 10, 5, 10 become 5, then the first 10, then the second.
    std::stable_sort(scene_.events.begin(), scene_.events.end(),
                     [](const SceneEvent& a, const SceneEvent& b) { return a.frame < b.frame; });
  }

  // Axes and buttons are optional separately. The one left out stays empty, and ApplySceneEvent
  // then leaves that part of the joystick as it was.
  static SceneEvent::Joystick Joystick(const Json& j, const std::string& place) {
    CheckKeys(j, place, {"index", "axes", "buttons"});
    SceneEvent::Joystick joystick;
    if (const Json* index = Find(j, "index"))
      joystick.index = Integer(*index, Member(place, "index"), 0, HyInputManager::kJoystickCount - 1);
    if (const Json* axes = Find(j, "axes")) {
      const std::string axes_place = Member(place, "axes");
      if (!axes->is_array() || axes->empty() || axes->size() > 3) Fail(axes_place, "expected [x], [x, y] or [x, y, z]");
      // Axes not listed are set to 0, not left alone: [0.5] gives (0.5, 0, 0).
      float a[3] = {0.0f, 0.0f, 0.0f};
      for (std::size_t i = 0; i < axes->size(); ++i) {
        a[i] = Float((*axes)[i], Item(axes_place, i));
        if (a[i] < -1.0f || a[i] > 1.0f) Fail(Item(axes_place, i), "an axis is -1 to 1");
      }
      joystick.axes = LuVector{a[0], a[1], a[2]};
    }
    if (const Json* buttons = Find(j, "buttons")) {
      const std::string buttons_place = Member(place, "buttons");
      if (!buttons->is_array()) Fail(buttons_place, "expected the list of buttons held, such as [1]");
      // One bit for each held button, counted from 0: [1, 3] gives 2 + 8 = 10. An empty list gives
      // 0, which releases all buttons and differs from leaving the key out. Listing a button twice
      // changes nothing.
      std::uint32_t bits = 0;
      for (std::size_t i = 0; i < buttons->size(); ++i)
        bits |= std::uint32_t{1} << Integer((*buttons)[i], Item(buttons_place, i), 0, HyInputManager::kJoystickButtons - 1);
      joystick.buttons = bits;
    }
    if (!joystick.axes && !joystick.buttons) Fail(place, "give \"axes\", \"buttons\" or both");
    return joystick;
  }

  HyContext& context_;
  Scene& scene_;
  // Set at the end of LoadObjects and read by LoadActiveCamera. It is null or known to be a
  // camera, which the cast there relies on.
  HyBeObject* first_camera_ = nullptr;
};

// "line 3, column 7" of a byte offset (the offset of the character after the
// error, as the JSON parser reports it).
std::string LineAndColumn(std::string_view text, std::size_t offset) {
  // An error at the end of the text may point past it, hence the clamp.
  offset = std::min(offset, text.size());
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i + 1 < offset; ++i) {
    if (text[i] == '\n') ++line, column = 1;
    else ++column;
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The parser's message without its "[json.exception...] " tag and, for a
// syntax error, without the "parse error at line L, column C: " it repeats.
std::string ParseProblem(const std::string& what) {
  // Both cuts happen only where the expected marks are found; otherwise the message stays whole. A
  // message with tag and position, ending in ": syntax error while parsing value", keeps just that
  // last part.
  std::string problem = what;
  if (!problem.empty() && problem.front() == '[') {
    const std::size_t close = problem.find("] ");
    if (close != std::string::npos) problem.erase(0, close + 2);
  }
  if (problem.rfind("parse error", 0) == 0) {
    const std::size_t colon = problem.find(": ");
    if (colon != std::string::npos) problem.erase(0, colon + 2);
  }
  return problem;
}

// Parses the text and builds the scene; the error may quote the author's text as it stands.
bool ParseAndBuild(const std::string& path, std::string_view text, HyContext& context, Scene& scene,
                   std::string& error) {
  // Set before parsing. ApplySceneEvent uses it later to name the file in the log.
  scene.path = path;
  try {
    // Parsed into the scene and not into a local, so the tree the Loader points into stays in
    // place throughout the build.
    scene.document = Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& e) {
    error = path + ": " + LineAndColumn(text, e.byte) + ": " + ParseProblem(e.what());
    return false;
  } catch (const Json::exception& e) {
    // A number too large for JSON's doubles: the parser names it but gives no
    // position, so find where it first stands.
    std::string place;
    const std::string what = e.what();
    const std::size_t quote = what.find("parsing '");
    if (quote != std::string::npos) {
      // The 9 is the length of "parsing '", so this takes what stands between the quotes.
      const std::string number = what.substr(quote + 9, what.find('\'', quote + 9) - (quote + 9));
      const std::size_t at = number.empty() ? std::string_view::npos : text.find(number);
      // LineAndColumn expects the offset after the character, so the found index is raised by one.
      if (at != std::string_view::npos) place = LineAndColumn(text, at + 1) + ": ";
    }
    error = path + ": " + place + ParseProblem(what);
    return false;
  }
  try {
    Loader(context, scene).Load(scene.document);
  } catch (const SceneFailure& f) {
    error = path + ": " + (f.place.empty() ? std::string("top level") : f.place) + ": " + f.problem;
    return false;
  } catch (const std::exception& e) {
    // A case the checks above missed: still one line, never a crash.
    error = path + ": cannot build the scene: " + e.what();
    return false;
  }
  return true;
}

}  // namespace

// The view points into the id stored in behaviors, so it lasts until that list changes. A behavior
// that is not in the scene gives an empty view.
std::string_view Scene::IdOf(const HyBehavior& behavior) const {
  for (const auto& [id, b] : behaviors)
    if (b == &behavior) return id;
  return {};
}

bool LoadSceneText(const std::string& path, std::string_view text, HyContext& context, Scene& scene,
                   std::string& error) {
  const bool loaded = ParseAndBuild(path, text, context, scene, error);
  // Messages quote names and texts from the file, which may hold line breaks. They are made one
  // line here, once, and not at each place that builds a message.
  if (!loaded) error = OneLine(error);
  return loaded;
}

bool LoadScene(const std::string& path, HyContext& context, Scene& scene, std::string& error) {
  std::error_code ec;
  // Tested first because on some platforms a directory opens like a file and fails only on
  // reading. With the error code a failed test does not throw; it counts as "no", and opening the
  // file below settles the matter.
  if (std::filesystem::is_directory(path, ec)) {
    error = OneLine(path) + ": is a directory, not a scene file";
    return false;
  }
  // Binary mode keeps the line endings as they are, so the parser's byte offsets match the file.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = OneLine(path) + ": cannot read the scene file";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    error = OneLine(path) + ": cannot read the scene file";
    return false;
  }
  // An empty file arrives here as an empty text and is reported by the parser as a syntax error.
  return LoadSceneText(path, text.str(), context, scene, error);
}

// Expects a value that Loader::Values has checked: the indices are used as they are.
void ApplySceneValue(const SceneValue& value) {
  HyParameterSlot& slot = value.setting ? value.behavior->Locals()[static_cast<std::size_t>(value.index)]
                                        : value.behavior->InParameters()[static_cast<std::size_t>(value.index)];
  // Settings are never linked; an input given a text or unset reads its own value again.
  const auto link = [&](const HyParameterSlot* source) {
    if (!value.setting) value.behavior->LinkInParameter(value.index, source);
  };
  switch (value.kind) {
    case SceneValue::Kind::Text:
      // The text's value is stored first and the link dropped after, so the input then reads its
      // own value even if it was fed by an output before.
      slot.Assign(value.value);
      link(nullptr);
      break;
    case SceneValue::Kind::Source:
      // Only the link changes; the input's own stored value is left as it was.
      link(&value.source->OutParameters()[static_cast<std::size_t>(value.source_index)]);
      break;
    case SceneValue::Kind::Unset:
      // Marks the slot as having no value. The link goes too, or an input would go on reading the
      // output it was linked to.
      slot.SetHasValue(false);
      link(nullptr);
      break;
  }
}

// Applies one event in a fixed order, whatever the order of its keys in the file: activations,
// deactivations, keys, mouse, joystick, values, the settings message, then the event's own
// message. The caller picks the events due in a frame.
void ApplySceneEvent(const SceneEvent& event, const Scene& scene, HyContext& context) {
  const auto triggers = [&](const std::vector<SceneTrigger>& list, bool on) {
    for (const SceneTrigger& t : list) {
      // Looked up afresh for each trigger, since the block may have changed its inputs since the
      // load. One that is gone is logged and skipped, and the rest of the event still takes
      // effect.
      const int index = t.behavior->FindInput(t.name);
      if (index < 0) {
        context.Log().Error(scene.path + ": " + event.place + ": " + t.text + " is gone (the block removed it); skipped");
        continue;
      }
      t.behavior->ActivateInput(index, on);
    }
  };
  triggers(event.activate, true);
  triggers(event.deactivate, false);
  HyInputManager& input = context.Input();
  // A key stays down until some event lists it under keys_up. One listed under both in the same
  // event ends up released, as keys_up comes second.
  for (const int code : event.keys_down) input.SetKeyDown(code, true);
  for (const int code : event.keys_up) input.SetKeyDown(code, false);
  if (event.mouse) input.AddMouseMotion(event.mouse->x, event.mouse->y, event.mouse->z);
  if (event.joystick) {
    if (event.joystick->axes) input.SetJoystickAxes(event.joystick->index, *event.joystick->axes);
    // The mask is the full state, so buttons not listed are released: for 10, buttons 1 and 3 go
    // down and the others up.
    if (event.joystick->buttons)
      for (int b = 0; b < HyInputManager::kJoystickButtons; ++b)
        input.SetJoystickButton(event.joystick->index, b, (*event.joystick->buttons >> b) & 1u);
  }
  for (const SceneValue& value : event.set) ApplySceneValue(value);
  // LoadEvents sets this flag only together with set_behavior, so the pointer is not null here.
  // The message follows the values, so the block finds the new settings in place.
  if (event.settings_edited) context.SendMessage(*event.set_behavior, HYMSG_SETTINGSEDITED);
  if (event.message) {
    if (event.message->behavior) context.SendMessage(*event.message->behavior, event.message->code);
    else context.SendMessageToAll(event.message->code);
  }
}
