/*
 * Turns a typed-in value into a scene event, queues it and applies it at the next frame. Submit
 * parses and checks, Apply stamps the frame and records, and SaveEditedScene writes the scene
 * together with the applied edits.
 */
#include "player/scene/EditedScene.h"

#include <filesystem>

#include "player/output/FdStream.h"
#include "player/output/OutputFiles.h"
#include "player/output/Record.h"
#include "player/scene/SceneBehaviors.h"
#include "player/scene/SceneJson.h"

using Json = nlohmann::ordered_json;

bool SceneEdits::Submit(const Scene& scene, HyHostContext& context, std::string_view behavior, bool setting,
                        std::string_view name, std::string_view text, std::string& error) {
  Json values = Json::object();
  // The value goes in as a JSON string, even for a number: 2.5 becomes "2.5", and the scene's
  // reader interprets it.
  values[std::string(name)] = std::string(text);
  Json set = {{"behavior", std::string(behavior)}};
  set[setting ? "settings" : "params"] = std::move(values);
  Json event = {{"frame", context.FrameNumber()}, {"set", std::move(set)}};
  // The scene's own reader parses it, against a scene that holds only the
  // instances, so what it reads lands in a list of its own.
  Scene reader;
  reader.path = scene.path;
  for (const auto& [id, instance] : scene.behaviors) reader.AddBehavior(id, instance);
  try {
    LoadSceneEvents(Json::array({event}), context, reader);
  } catch (const SceneJson::SceneFailure& f) {
    error = f.problem;
    return false;
  }
  // The frame served only for parsing; Apply gives the one the edit takes effect at.
  event.erase("frame");
  pending_.push_back({std::move(event), std::move(reader.events.front())});
  return true;
}

void SceneEdits::Apply(const Scene& scene, HyHostContext& context, Json& events) {
  for (Pending& edit : pending_) {
    // An edit submitted at frame 40 and applied at 42 is recorded as 42, so a replay matches the
    // run.
    edit.event.frame = context.FrameNumber();
    ApplySceneEvent(edit.event, scene, context);
    Json event = {{"frame", edit.event.frame}};
    event.update(edit.json);
    // Copied here before the next line moves it into applied_.
    events.push_back(event);
    applied_.push_back(std::move(event));
  }
  pending_.clear();
}

void SceneEdits::Clear() {
  pending_.clear();
  applied_ = Json::array();
}

// Only the last extension is replaced: a/b.json gives a/b.edited.json.
std::string EditedScenePath(const std::string& scene) {
  std::filesystem::path path(scene);
  return path.replace_extension().string() + ".edited.json";
}

bool SaveEditedScene(const Scene& scene, const Json& edits, const std::string& path, std::string& error) {
  OutputFiles files;
  const int fd = files.Add(path, error);
  if (fd < 0) return false;
  FdStream file(fd);
  file << RecordedScene(scene, scene.frames, edits).dump(2) << "\n";
  // Drain reports write errors, so it must succeed before Commit is reached.
  if (!file.Drain()) {
    error = CannotWrite(path, file.Error());
    return false;
  }
  return files.Commit(error);
}
