// Edits made to a running scene's parameters and settings, taken as the
// "set" events a scene file gives: parsed and applied by the scene's own
// event code, so an edit changes the next frame exactly as such an event
// would, and kept so the run can be saved as a copy of the scene that
// replays them at the frames they took effect.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "hy2/Hy2.h"
#include "player/scene/Scene.h"
#include "HyHostContext.h"

class SceneEdits {
 public:
  // Parses text as the new value of the behaviour's input parameter (or
  // setting) and queues it for the next frame. On failure returns false with
  // error set to the problem, and queues nothing.
  bool Submit(const Scene& scene, HyHostContext& context, std::string_view behavior, bool setting,
              std::string_view name, std::string_view text, std::string& error);
  // Applies the queued edits as "set" events of the frame about to run, in
  // the order they were made, and appends each event's JSON to events (the
  // run's recording).
  void Apply(const Scene& scene, HyHostContext& context, nlohmann::ordered_json& events);
  // The edits applied since the scene started, as scene events.
  const nlohmann::ordered_json& Applied() const { return applied_; }
  // Forgets every edit (the scene was built again).
  void Clear();
  // Takes events (as Applied gives them) as the edits applied so far: the
  // scene was played again from its start with them.
  void Restore(nlohmann::ordered_json events) { applied_ = std::move(events); }

 private:
  struct Pending {
    nlohmann::ordered_json json;  // {"set": ...}, its frame given when applied
    SceneEvent event;
  };
  std::vector<Pending> pending_;
  nlohmann::ordered_json applied_ = nlohmann::ordered_json::array();
};

// Where the edits of SCENE.json are saved: SCENE.edited.json beside it.
std::string EditedScenePath(const std::string& scene);
// Writes the scene with the edits as events after its own, whole or not at
// all. On failure returns false with error set to one line.
bool SaveEditedScene(const Scene& scene, const nlohmann::ordered_json& edits, const std::string& path,
                     std::string& error);
