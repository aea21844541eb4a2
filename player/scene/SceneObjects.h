// Loading a scene's objects: creating them in the host's scene, their
// parents, placement and aim, and the values of cameras. Each function either
// builds all it is given or throws a SceneJson::SceneFailure.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "hy2/Hy2.h"
#include "HyHostScene.h"

struct Scene;

// Creates the "objects" in scene, loads their models (paths relative to
// loaded's file; viewport aspect for their cameras) into loaded.models, sets
// their parents, places and aims them (parents before children) and gives
// entities and cameras their values. Returns the first camera in file order,
// or null when there is none.
HyCamera* LoadSceneObjects(const nlohmann::ordered_json& objects, HyHostScene& scene, Scene& loaded);

// The camera root's "active_camera" names: absent, firstCamera; null, none.
HyCamera* LoadActiveCamera(const nlohmann::ordered_json& root, HyHostScene& scene, HyCamera* firstCamera);

// The object the name j gives refers to.
HyBeObject& SceneObjectNamed(const nlohmann::ordered_json& j, const std::string& place, HyHostScene& scene);
// The same for an object that must be of classId or derive from it; for one
// that is not, the message gives its class followed by otherwise
// (" and cannot be a parent").
HyBeObject& SceneObjectNamed(const nlohmann::ordered_json& j, const std::string& place, HyHostScene& scene, int classId,
                             std::string_view otherwise);
