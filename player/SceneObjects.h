// Loading a scene's objects: creating them in the host's scene, their
// parents, placement and aim, and the values of cameras. Each function either
// builds all it is given or throws a scene_json::SceneFailure.
#pragma once

#include <nlohmann/json.hpp>

#include "hy2/Hy2.h"

// Creates the "objects" in scene, sets their parents, places and aims them
// (parents before children) and gives entities and cameras their values.
// Returns the first camera in file order, or null when there is none.
HyCamera* LoadSceneObjects(const nlohmann::ordered_json& objects, HyScene& scene);

// The camera root's "active_camera" names: absent, first_camera; null, none.
HyCamera* LoadActiveCamera(const nlohmann::ordered_json& root, HyScene& scene, HyCamera* first_camera);
