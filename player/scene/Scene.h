// Scene files: the JSON an author writes to set up objects, block instances,
// links and timed input, and the runtime form the player builds from it.
//
// Shape (every key but "objects" is optional):
//   {"frames": 200, "frame_time_ms": 20, "viewport": [640, 360], "ground": "solid|grid|none",
//    "objects": [{"name", "class": "camera|target_camera|entity|object", "parent",
//                 "position", "look_at": [x,y,z] or "Name", "up", "fov", "near", "far",
//                 "projection", "ortho_zoom", "target", "size", "color": [r,g,b] 0..1,
//                 "model": "PATH.gltf|glb" (relative to the scene file), "scale": s or [x,y,z],
//                 "animation": "NAME" or index (see ModelAnimation.h)}],
//    "active_camera": "Name" (absent: the first camera; null: none),
//    "behaviors": [{"id", "block", "owner", "version", "params", "settings", "unset"}],
//    "links": [{"from": "id/Output", "to": "id/Input", "delay": 0}],
//    "tracks": [{"object", "keys", "look_at", "interpolation"}] (see Tracks.h),
//    "events": [{"frame", "activate", "deactivate", "keys_down", "keys_up", "mouse",
//                "joystick", "set", "message", "move"}]}
// Any object may also carry a "comment". Positions, look_at points and up
// vectors are given in the parent's frame (the world's without a parent).
//
// This header is the whole of what the player and the tests use. Behind it:
// SceneJson (the typed readers), SceneObjects and SceneBehaviors (the loaders),
// SceneErrors (the one-line messages), SceneEvents.cpp (applying values
// and events while the scene runs) and Tracks (objects that move).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "hy2/Hy2.h"
#include "HyParameterHost.h"
#include "player/model/Model.h"
#include "player/render/Ground.h"
#include "player/scene/Tracks.h"
#include "HyHostContext.h"

// One value a scene gives a block instance's input parameter or setting.
struct SceneValue {
  enum class Kind {
    Text,    // a value parsed from the host's text form
    Source,  // read from another instance's output parameter
    Unset,   // no value: the block's fallback shows
  };
  HyBehavior* behavior = nullptr;
  bool setting = false;  // a setting (in the locals' list), else an input parameter
  int index = 0;
  Kind kind = Kind::Text;
  HyValue value;
  HyBehavior* source = nullptr;
  int sourceIndex = 0;
};

// A trigger named "id/Input"; resolved by name when the event fires, since
// blocks may add and delete their triggers while they run.
struct SceneTrigger {
  HyBehavior* behavior = nullptr;
  std::string name;
  std::string text;  // as written, "id/Input"
};

// Everything that happens at one frame, applied before that frame's
// behaviours run, in the order of the members below.
struct SceneEvent {
  struct Joystick {
    int index = 0;
    std::optional<LuVector> axes;
    std::optional<std::uint32_t> buttons;  // bit i: button i down; the others up
  };
  struct Message {
    HyBehavior* behavior = nullptr;  // none: every instance
    int code = 0;
  };

  int frame = 0;
  std::string place;  // "events[3]", for messages while running
  std::vector<SceneTrigger> activate, deactivate;
  std::vector<int> keysDown, keysUp;
  std::optional<LuVector> mouse;  // x, y motion in pixels, z wheel (120 a notch)
  std::optional<Joystick> joystick;
  std::vector<SceneValue> set;
  HyBehavior* setBehavior = nullptr;
  bool settingsEdited = false;  // the "set" touched a setting: message 13 follows
  std::optional<Message> message;
  std::optional<SceneMove> move;
};

// clang-tidy 14 follows the JSON document's destructor into code that only
// throws on a corrupt document.
// NOLINTNEXTLINE(bugprone-exception-escape)
struct Scene {
  // NOLINTNEXTLINE(bugprone-exception-escape): as above
  Scene() = default;
  Scene(Scene&&) = default;
  Scene& operator=(Scene&&) = default;
  // While an exception unwinds (memory run out), the document is freed without allocating.
  ~Scene();

  std::string path;
  nlohmann::ordered_json document;  // the file as read, for recording
  int frames = 200;
  float frameTimeMs = 20.0f;
  int width = 640;
  int height = 360;
  Ground ground = Ground::Solid;  // what lies under the scene in its pictures
  HyCamera* activeCamera = nullptr;
  std::vector<std::pair<std::string, HyBehavior*>> behaviors;  // by id, in file order
  std::vector<SceneEvent> events;                              // by frame; file order within a frame
  std::vector<SceneTrack> tracks;  // applied every frame after the events, before the behaviours
  SceneModels models;              // what the entities' "model"s draw
  // What the loader found questionable but played, one line each ("PLACE:
  // PROBLEM"); the player shows each once as a warning with the scene's path.
  std::vector<std::string> warnings;

  // Adds an instance under its id; false, adding nothing, when the id is taken.
  bool AddBehavior(const std::string& id, HyBehavior* behavior);
  // The instance with the id, or null.
  HyBehavior* FindBehavior(std::string_view id) const;
  // The scene's id of an instance, or empty for one it did not make.
  std::string_view IdOf(const HyBehavior& behavior) const;

 private:
  // Both ways between ids and instances: loading and tracing look up one per
  // line, so a search through the list would make them quadratic.
  std::unordered_map<std::string, HyBehavior*> by_id_;
  std::unordered_map<const HyBehavior*, std::string> id_of_;
};

// Reads the file and builds it in the context: objects, their placement,
// block instances with their values (message 13 to those given settings),
// links and the active camera. On failure returns false with error set to one
// line "PATH: PLACE: PROBLEM". The plug-ins must be loaded first.
// "-" is standard input. A file of more than maxBytes is refused unread.
bool LoadScene(const std::string& path, HyHostContext& context, Scene& scene, std::string& error,
               std::uint64_t maxBytes = 64u << 20);
// Reads the scene file as LoadScene does, without building it.
bool ReadSceneFile(const std::string& path, std::string& text, std::string& error, std::uint64_t maxBytes = 64u << 20);
// The same from text in memory; path only names it in messages.
bool LoadSceneText(const std::string& path, std::string_view text, HyHostContext& context, Scene& scene,
                   std::string& error);

// Stores a value into its instance's parameter or setting.
void ApplySceneValue(const SceneValue& value);
// Applies an event to the context. A trigger that no longer exists is
// reported in the host's log and skipped.
void ApplySceneEvent(const SceneEvent& event, const Scene& scene, HyHostContext& context);
