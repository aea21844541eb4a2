/*
 * Builds a scene's objects from JSON in passes over one list: all are created and their keys
 * checked, then models load, parents resolve, and entities are placed, aimed and given their
 * values. The order matters, because a name may refer to an object later in the file or to a part
 * of a model. A bad value throws with its place and ends the load. The lookups by name at the end
 * serve parents, aims, targets and the active camera, and their class check is what makes the
 * downcasts after them valid.
 */
#include "player/scene/SceneObjects.h"
#include "HyEntityHost.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <filesystem>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "player/ClassNames.h"
#include "player/scene/Scene.h"
#include "player/scene/SceneJson.h"

using namespace SceneJson;

namespace {

// Exact comparison: a vector that is tiny but not zero still counts as a direction.
bool IsZero(const LuVector& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// "an entity", "a camera"... as messages name an object's class.
const char* ClassName(const HyBeObject& object) { return ClassNamesOf(object.GetClassId()).withArticle; }

// Serves a single Load call. The scene and the loaded data are held by reference and must outlive
// it.
class ObjectLoader {
 public:
  ObjectLoader(HyHostScene& scene, Scene& loaded) : scene_(scene), loaded_(loaded) {}

  HyCamera* Load(const Json& objects) {
    if (!objects.is_array()) Fail("objects", std::string("expected an array, found ") + TypeName(objects));
    std::vector<ObjectEntry> entries;
    for (std::size_t i = 0; i < objects.size(); ++i) {
      const std::string place = Item("objects", i);
      const Json& o = objects[i];
      // Run first, as it also proves that o is an object. It accepts the keys of every class;
      // CheckClassKeys narrows them once the class is known.
      CheckKeys(o, place,
                {"name", "class", "parent", "position", "look_at", "up", "fov", "near", "far", "projection",
                 "ortho_zoom", "target", "size", "color", "model", "scale", "animation"});
      const Json* nameJson = Find(o, "name");
      if (!nameJson) Fail(Member(place, "name"), "missing: every object has a name");
      const std::string name = Name(*nameJson, Member(place, "name"));
      // Later passes find objects by name alone, so a duplicate would make a reference ambiguous.
      // Objects already in the scene before this load count too.
      if (scene_.Find(name)) Fail(Member(place, "name"), "another object is already named " + Quote(name));
      std::string kind = "entity";
      if (const Json* j = Find(o, "class")) kind = Text(*j, Member(place, "class"));
      HyBeObject* object = nullptr;
      if (kind == "entity") object = scene_.CreateEntity(name);
      else if (kind == "camera") object = scene_.CreateCamera(name);
      else if (kind == "target_camera") object = scene_.CreateTargetCamera(name);
      else if (kind == "object") object = scene_.CreateObject(name);
      else Fail(Member(place, "class"), "unknown class " + Quote(kind) + " (camera, target_camera, entity or object)");
      if (!object) Fail(Member(place, "name"), "the host refused the name " + Quote(name));
      // Needs the created object, since the class decides which keys are allowed. The later passes
      // rely on it when they cast without checking again.
      CheckClassKeys(o, place, object);
      entries.push_back({place, &o, object});
    }
    // Models before parents: an object may name a model's part as its parent.
    for (const ObjectEntry& e : entries) LoadModelOf(e);
    // Sets each entry's parent and depth only; the host learns of the parent in Place.
    ResolveParents(entries);
    // Parents first, so a child's position is taken in its parent's final frame.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const ObjectEntry& a, const ObjectEntry& b) { return a.depth < b.depth; });
    for (const ObjectEntry& e : entries) Place(e);
    for (const ObjectEntry& e : entries) AimAtNamed(e);
    for (const ObjectEntry& e : entries) SetupCamera(e);
    // The first camera in the file (sorting by depth lost the file order).
    for (std::size_t i = 0; i < objects.size(); ++i) {
      // The first loop has checked every name, so at and get cannot throw here. With a file order
      // of Rig, Cam (child of Rig) and Top, sorting puts Top before Cam, yet Cam is returned.
      HyBeObject* object = scene_.Find(objects[i].at("name").get<std::string>());
      if (HyIsChildClassOf(object, HYCID_CAMERA)) return static_cast<HyCamera*>(object);
    }
    return nullptr;
  }

 private:
  // json points into the array given to Load, which must stay unchanged while the entries are in
  // use. parent and depth hold their defaults until ResolveParents fills them.
  struct ObjectEntry {
    std::string place;
    const Json* json;
    HyBeObject* object;
    Hy3dEntity* parent = nullptr;
    int depth = 0;
  };

  // Refuses keys that are valid in a scene but not for this object's class. Keys in none of the
  // tests, such as "name" and "class", pass.
  static void CheckClassKeys(const Json& o, const std::string& place, const HyBeObject* object) {
    static constexpr std::string_view kEntityKeys[] = {"parent", "position", "look_at", "up", "size", "color"};
    static constexpr std::string_view kCameraKeys[] = {"fov", "near", "far", "projection", "ortho_zoom"};
    const std::string& name = object->GetName();
    const char* what = ClassName(*object);
    for (const auto& [key, value] : o.items()) {
      const bool entityKey = std::find(std::begin(kEntityKeys), std::end(kEntityKeys), key) != std::end(kEntityKeys);
      const bool cameraKey = std::find(std::begin(kCameraKeys), std::end(kCameraKeys), key) != std::end(kCameraKeys);
      if (entityKey && !HyIsChildClassOf(object, HYCID_3DENTITY))
        Fail(Member(place, key), Quote(name) + " is " + what + ", which has no place in space");
      if (cameraKey && !HyIsChildClassOf(object, HYCID_CAMERA))
        Fail(Member(place, key), Quote(key) + " is for cameras, and " + Quote(name) + " is " + what);
      // Compares the class id itself, unlike the tests above, so a class derived from the entity
      // class is refused as well.
      if ((key == "model" || key == "scale" || key == "animation") && object->GetClassId() != HYCID_3DENTITY)
        Fail(Member(place, key), Quote(key) + " is for entities, and " + Quote(name) + " is " + what);
      if (key == "target" && !HyIsChildClassOf(object, HYCID_TARGETCAMERA))
        Fail(Member(place, key), "\"target\" is for target cameras, and " + Quote(name) + " is " + what);
    }
  }

  void ResolveParents(std::vector<ObjectEntry>& entries) {
    std::unordered_map<const HyBeObject*, const ObjectEntry*> byObject;
    for (ObjectEntry& e : entries) {
      // Entered before the "parent" test, so that objects without a parent are in the map too;
      // parentOf would otherwise ask the host about them. The pointers into entries stay good
      // because the sort comes after this method.
      byObject[e.object] = &e;
      const Json* j = Find(*e.json, "parent");
      if (!j) continue;
      HyBeObject& parent =
          SceneObjectNamed(*j, Member(e.place, "parent"), scene_, HYCID_3DENTITY, " and cannot be a parent");
      e.parent = static_cast<Hy3dEntity*>(&parent);
    }
    // Each entity's depth once, from its parent's: an entity's walk up stops at
    // the first whose depth is known, so a chain of objects costs what as
    // many siblings do. A model's part is not in the file: its parents are the host's.
    const auto parentOf = [&](const Hy3dEntity* p) {
      // The host has not been given the file's parents yet, so for an object in the file the
      // entry's own parent is the one to follow.
      const auto it = byObject.find(p);
      return it == byObject.end() ? HyEntityHost::GetParent(*p) : it->second->parent;
    };
    constexpr int kOnTheWay = -1;  // on the walk being made: reached again, it closes a cycle
    std::unordered_map<const Hy3dEntity*, int> depth;
    for (ObjectEntry& e : entries) {
      if (!HyIsChildClassOf(e.object, HYCID_3DENTITY)) continue;
      std::vector<const Hy3dEntity*> walk;
      const Hy3dEntity* p = static_cast<const Hy3dEntity*>(e.object);
      // Climbs until it runs past a top-level entity (p is null) or meets one already marked,
      // either finished by an earlier walk or passed on this one.
      for (; p && !depth.contains(p); p = parentOf(p)) {
        walk.push_back(p);
        depth[p] = kOnTheWay;
      }
      // Earlier walks replaced all their marks with real depths, so this mark can only come from
      // the current walk. If A has parent B and B has parent A, the message reads "A -> B -> A".
      if (p && depth[p] == kOnTheWay) {
        std::string text;
        for (const Hy3dEntity* w : walk) text += (text.empty() ? "" : " -> ") + w->GetName();
        Fail(Member(e.place, "parent"), "parent cycle: " + text + " -> " + p->GetName());
      }
      // Numbers the walk from its top down. For C below B below A, the walk is C, B, A and they
      // get 2, 1 and 0; a later D below B stops at B and gets 2.
      for (int d = p ? depth[p] + 1 : 0; !walk.empty(); walk.pop_back()) depth[walk.back()] = d++;
      e.depth = depth[static_cast<const Hy3dEntity*>(e.object)];
    }
  }

  // The entity's "model" (with its "scale" and "animation"), loaded while the entity stands at the origin.
  void LoadModelOf(const ObjectEntry& e) {
    // "scale" and "animation" are refused without a "model" before anything is loaded, so that
    // neither is silently ignored.
    const Json& o = *e.json;
    const Json* model = Find(o, "model");
    const Json* scale = Find(o, "scale");
    const Json* animation = Find(o, "animation");
    if (scale && !model) Fail(Member(e.place, "scale"), "\"scale\" goes with a \"model\"");
    if (animation && !model) Fail(Member(e.place, "animation"), "\"animation\" goes with a \"model\"");
    if (!model) return;
    ModelOptions options;
    // Width, height and path must be set in loaded_ before the objects load. A view of 1280 by 720
    // gives an aspect of about 1.78.
    options.aspect = static_cast<float>(loaded_.width) / static_cast<float>(loaded_.height);
    if (scale) {
      const std::string place = Member(e.place, "scale");
      // A single number applies to all three axes, so 2 means the same as [2, 2, 2]. Negative
      // values are let through.
      if (scale->is_array()) options.scale = Vector(*scale, place);
      else options.scale.x = options.scale.y = options.scale.z = Float(*scale, place);
      if (options.scale.x == 0.0f || options.scale.y == 0.0f || options.scale.z == 0.0f)
        Fail(place, "a scale of 0 leaves nothing to draw");
    }
    if (animation) {
      const std::string place = Member(e.place, "animation");
      if (animation->is_string()) options.animation = AnimationChoice{Text(*animation, place)};
      else if (animation->is_number_integer())
        options.animation = AnimationChoice{"", Integer(*animation, place, 0, 1000000)};
      else Fail(place, std::string("expected an animation's name or index, found ") + TypeName(*animation));
      // Only a name can fail here, since an index has already passed Integer with a lower limit of
      // 0.
      if (options.animation->index < 0 && options.animation->name.empty()) Fail(place, "the animation's name is empty");
    }
    const std::filesystem::path file = Text(*model, Member(e.place, "model"));
    // Relative to the scene file, not the working directory: "ball.glb" in scenes/demo.json
    // becomes scenes/ball.glb.
    const std::filesystem::path path =
        file.is_absolute() ? file : std::filesystem::path(loaded_.path).parent_path() / file;
    // A refusal comes back as a value, not an exception. Its key says which of the entity's
    // members to blame, and an empty message means success.
    const ModelRefusal refusal =
        LoadModel(path.string(), options, static_cast<Hy3dEntity&>(*e.object), scene_, loaded_.models);
    if (!refusal.message.empty()) Fail(Member(e.place, refusal.key), refusal.message);
  }

  static void Check(int result, const std::string& place) {
    if (result != HY_OK) Fail(place, "the host refused the value");
  }

  // Converts a direction from the parent's frame to the world's.
  static LuVector ToWorld(const Hy3dEntity* parent, const LuVector& v) {
    // Each component weighs one of the parent's axes: x its right, y its up, z its direction. So
    // (0, 1, 0) becomes the parent's up axis.
    if (!parent) return v;
    LuVector direction, up, right;
    parent->GetAxes(&direction, &up, &right, nullptr);
    return right * v.x + up * v.y + direction * v.z;
  }

  // Position, "up" and a "look_at" point are all read in the parent's frame. Parents must have
  // been placed already, as their world frame is used here.
  void Place(const ObjectEntry& e) {
    if (!HyIsChildClassOf(e.object, HYCID_3DENTITY)) return;
    auto* entity = static_cast<Hy3dEntity*>(e.object);
    const Json& o = *e.json;
    LuVector position;
    if (const Json* j = Find(o, "position")) position = Vector(*j, Member(e.place, "position"));
    LuVector up = axisY;
    if (const Json* j = Find(o, "up")) {
      up = Vector(*j, Member(e.place, "up"));
      if (IsZero(up)) Fail(Member(e.place, "up"), "the up vector is zero");
    }
    // Also the provisional direction when "look_at" is a name; AimAtNamed replaces it once every
    // object is placed.
    LuVector direction = axisZ;
    const Json* look = Find(o, "look_at");
    if (look && look->is_array()) {
      // Both points are in the parent's frame, so their difference is too: from [1, 0, 0] to [1,
      // 0, 5] gives (0, 0, 5).
      direction = Vector(*look, Member(e.place, "look_at")) - position;
      if (IsZero(direction)) Fail(Member(e.place, "look_at"), "the point is the object's own position");
    } else if (look && !look->is_string()) {
      Fail(Member(e.place, "look_at"), "expected [x, y, z] or an object's name");
    }
    if (e.parent && entity->GetChildren().empty()) {
      // Placed at the top first, then put below its parent with that same
      // placement in the parent's frame: no entity's world placement is
      // walked up to, so a chain of objects loads as fast as siblings.
      Check(entity->SetPosition(position), Member(e.place, "position"));
      Check(entity->SetOrientation(direction, up), Member(e.place, "look_at"));
      const WorldFrame& parent = WorldFrameOf(*e.parent);
      // Read back while the entity has no parent, so this is the turn that direction and up
      // describe, ready to be used as the local rotation.
      const HyQuat turn = entity->GetRotation();
      // Composes the child's frame with its parent's. With a parent at (10, 0, 0) whose rotation
      // carries z onto x, a child at [0, 0, 5] stands at (15, 0, 0).
      const WorldFrame world{parent.position + parent.rotation * glm::dvec3(position.x, position.y, position.z),
                             parent.rotation * glm::dquat(turn.w, turn.x, turn.y, turn.z)};
      constexpr double kMax = std::numeric_limits<float>::max();
      // The sum is made in doubles so that it can be tested: 3e38 plus 2e38 is finite here but
      // beyond a float. Written as a negated "within range", the test also catches NaN.
      if (!(std::abs(world.position.x) <= kMax && std::abs(world.position.y) <= kMax &&
            std::abs(world.position.z) <= kMax))
        Fail(Member(e.place, "position"), "the host refused the value");
      Check(HyEntityHost::SetLocalPlacement(*entity, e.parent, position, turn), Member(e.place, "parent"));
      // Kept for this entity's own children, which come later in depth order.
      world_frames_[entity] = world;
      return;
    }
    // Entities without a parent, and those that already have children, are placed through the
    // host. Their world frame is not stored, so WorldFrameOf asks for it if a child needs it.
    if (e.parent) Check(HyEntityHost::SetParent(*entity, e.parent), Member(e.place, "parent"));
    Check(entity->SetPosition(position, e.parent), Member(e.place, "position"));
    Check(entity->SetOrientation(direction, up, e.parent), Member(e.place, "look_at"));
  }

  // An entity's world frame in doubles, asked of the host once.
  struct WorldFrame {
    glm::dvec3 position{0.0};
    glm::dquat rotation{1.0, 0.0, 0.0, 0.0};
  };
  // Meant for Place only: AimAtNamed turns entities afterwards without updating these frames. The
  // returned reference stays valid when more entries are added to the map.
  const WorldFrame& WorldFrameOf(const Hy3dEntity& entity) {
    if (const auto it = world_frames_.find(&entity); it != world_frames_.end()) return it->second;
    const LuVector p = entity.GetWorldPosition();
    const HyQuat q = entity.GetWorldRotation();
    return world_frames_[&entity] = {{p.x, p.y, p.z}, {q.w, q.x, q.y, q.z}};
  }

  // Works in world space, because the two objects may have different parents. Entries come in
  // depth order, so a parent's own aim is applied before its child's.
  void AimAtNamed(const ObjectEntry& e) {
    const Json* look = Find(*e.json, "look_at");
    if (!look || !look->is_string()) return;
    const std::string place = Member(e.place, "look_at");
    const auto& object = static_cast<const Hy3dEntity&>(
        SceneObjectNamed(*look, place, scene_, HYCID_3DENTITY, ", which has no place in space"));
    auto* entity = static_cast<Hy3dEntity*>(e.object);
    const LuVector direction = object.GetWorldPosition() - entity->GetWorldPosition();
    // Also catches an object that names itself, as the difference is then zero.
    if (IsZero(direction)) Fail(place, Quote(object.GetName()) + " stands on the object's own position");
    LuVector up = axisY;
    if (const Json* j = Find(*e.json, "up")) up = Vector(*j, Member(e.place, "up"));
    // The null reference frame means world axes, so "up", given in the parent's frame, is
    // converted first. Place has already refused a zero "up".
    Check(entity->SetOrientation(direction, ToWorld(e.parent, up), nullptr), place);
  }

  // Handles more than cameras: size and colour are set on any 3D entity before the others return.
  void SetupCamera(const ObjectEntry& e) {
    const Json& o = *e.json;
    if (HyIsChildClassOf(e.object, HYCID_3DENTITY)) {
      auto* entity = static_cast<Hy3dEntity*>(e.object);
      if (const Json* j = Find(o, "size")) {
        const float size = Float(*j, Member(e.place, "size"));
        if (!(size > 0.0f)) Fail(Member(e.place, "size"), "the size must be above 0");
        HyEntityHost::SetSize(*entity, size);
      }
      if (const Json* j = Find(o, "color")) {
        const std::string place = Member(e.place, "color");
        if (!j->is_array() || j->size() != 3) Fail(place, "expected [r, g, b], each 0 to 1");
        float c[3];
        for (std::size_t i = 0; i < 3; ++i) {
          c[i] = Float((*j)[i], Item(place, i));
          if (c[i] < 0.0f || c[i] > 1.0f) Fail(Item(place, i), "a colour component is 0 to 1");
        }
        // The file gives no alpha, so the colour is always fully opaque.
        HyEntityHost::SetColor(*entity, {c[0], c[1], c[2], 1.0f});
      }
    }
    if (!HyIsChildClassOf(e.object, HYCID_CAMERA)) return;
    auto* camera = static_cast<HyCamera*>(e.object);
    if (const Json* j = Find(o, "fov"))
      Check(camera->SetFieldOfView(Float(*j, Member(e.place, "fov"))), Member(e.place, "fov"));
    if (const Json* j = Find(o, "near"))
      Check(camera->SetNearClip(Float(*j, Member(e.place, "near"))), Member(e.place, "near"));
    if (const Json* j = Find(o, "far"))
      Check(camera->SetFarClip(Float(*j, Member(e.place, "far"))), Member(e.place, "far"));
    if (const Json* j = Find(o, "projection"))
      camera->SetProjectionMode(
          Integer(*j, Member(e.place, "projection"), HY_PROJECTION_PERSPECTIVE, HY_PROJECTION_ORTHOGRAPHIC));
    if (const Json* j = Find(o, "ortho_zoom"))
      Check(camera->SetOrthographicZoom(Float(*j, Member(e.place, "ortho_zoom"))), Member(e.place, "ortho_zoom"));
    if (const Json* j = Find(o, "target")) {
      const std::string place = Member(e.place, "target");
      // Any entity in the scene can be named, wherever it stands in the file, since all were
      // created in the first pass.
      HyBeObject& target = SceneObjectNamed(*j, place, scene_, HYCID_3DENTITY, " and cannot be a target");
      if (&target == e.object) Fail(place, "a camera cannot be its own target");
      // The cast holds because CheckClassKeys refused "target" on anything but a target camera.
      static_cast<HyTargetCamera*>(camera)->SetCameraTarget(static_cast<Hy3dEntity*>(&target));
    }
  }

  HyHostScene& scene_;
  Scene& loaded_;
  // The world frames of the entities placed below a parent, and of their parents.
  std::unordered_map<const Hy3dEntity*, WorldFrame> world_frames_;
};

}  // namespace

HyCamera* LoadSceneObjects(const Json& objects, HyHostScene& scene, Scene& loaded) {
  return ObjectLoader(scene, loaded).Load(objects);
}

HyCamera* LoadActiveCamera(const Json& root, HyHostScene& scene, HyCamera* firstCamera) {
  const Json* j = Find(root, "active_camera");
  if (!j) return firstCamera;
  // An explicit null asks for no camera, whereas leaving the key out falls back to the first one.
  if (j->is_null()) return nullptr;
  return static_cast<HyCamera*>(&SceneObjectNamed(*j, "active_camera", scene, HYCID_CAMERA, ", not a camera"));
}

HyBeObject& SceneObjectNamed(const Json& j, const std::string& place, HyHostScene& scene) {
  const std::string name = Name(j, place);
  HyBeObject* object = scene.Find(name);
  if (!object) Fail(place, "no object is named " + Quote(name));
  return *object;
}

// Callers cast the result straight to the class they asked for, so classId must match that cast.
// With ", not a camera" as otherwise, naming an entity gives: "Ball" is an entity, not a camera.
HyBeObject& SceneObjectNamed(const Json& j, const std::string& place, HyHostScene& scene, int classId,
                             std::string_view otherwise) {
  HyBeObject& object = SceneObjectNamed(j, place, scene);
  if (!HyIsChildClassOf(&object, classId))
    Fail(place, Quote(object.GetName()) + " is " + ClassName(object) + std::string(otherwise));
  return object;
}
