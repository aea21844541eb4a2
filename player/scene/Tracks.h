// Objects that move on their own: keyframe tracks, which place and turn an
// object every frame from values given at frames, and the "move" event, which
// places an object once. Positions and aim points are in the object's
// parent's frame (the world's without a parent), like the objects' own.
//
//   "tracks": [{"object": "Ball", "interpolation": "linear" | "smooth",
//               "keys": [[frame, [x, y, z]], ...],
//               "look_at": [[frame, [x, y, z] or "Name"], ...]}]
//   {"frame": N, "move": {"object": "Ball", "position": [x, y, z], "look_at": [x, y, z] or "Name"}}
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "hy2/Hy2.h"
#include "HyHostScene.h"

enum class Interpolation {
  Linear,  // straight from key to key
  Smooth,  // Catmull-Rom through the keys, at rest at the first and the last
};

// Where an object is turned to: a fixed point, or another object wherever it stands.
struct AimPoint {
  LuVector point;                      // in the parent's frame, when there is no object
  const Hy3dEntity* object = nullptr;  // aims at this object's position
};

struct SceneTrack {
  Hy3dEntity* object = nullptr;
  Interpolation interpolation = Interpolation::Linear;
  // Keys by frame, each list in increasing frame order; either may be empty.
  std::vector<int> positionFrames;
  std::vector<LuVector> positions;
  std::vector<int> aimFrames;
  std::vector<AimPoint> aims;
};

struct SceneMove {
  Hy3dEntity* object = nullptr;
  std::optional<LuVector> position;
  std::optional<AimPoint> lookAt;
};

// Reads the scene's "tracks"; the objects they name must be loaded. Throws a
// SceneJson::SceneFailure naming the place of a bad value.
std::vector<SceneTrack> LoadSceneTracks(const nlohmann::ordered_json& tracks, HyHostScene& scene);
// Reads an event's "move" at place.
SceneMove LoadSceneMove(const nlohmann::ordered_json& move, const std::string& place, HyHostScene& scene);

// Places every tracked object for the frame, then turns them.
void ApplySceneTracks(const std::vector<SceneTrack>& tracks, int frame);
// Places the object, then turns it.
void ApplySceneMove(const SceneMove& move);
