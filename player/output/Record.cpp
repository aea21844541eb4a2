/*
 * Turns one frame's input changes into JSON scene events and joins such events to a copy of a
 * scene's document. AppendInputEvents only adds at the end of the array it is given and
 * RecordedScene keeps that order, so frames have to be appended in the order they ran. Key codes
 * pass through KeyJson, and joystick buttons become a list of bit numbers.
 */
#include "player/output/Record.h"
#include "HyKeys.h"

using Json = nlohmann::ordered_json;

namespace {

Json KeyJson(int code) {
  const std::string_view name = HyKeyNameFromCode(code);
  // If two codes shared a name, the one the lookup does not return is written as its number.
  if (!name.empty() && HyKeyCodeFromName(name) == code) return std::string(name);
  return code;
}

}  // namespace

void AppendInputEvents(int frame, const std::vector<InputChange>& changes, Json& events) {
  // The last event made of keys of one kind, which the next key of that kind joins.
  std::size_t keys = 0;
  bool haveKeys = false;
  InputChange::Kind keysKind = InputChange::Kind::KeyDown;
  for (const InputChange& c : changes) {
    Json event;
    event["frame"] = frame;
    switch (c.kind) {
      case InputChange::Kind::KeyDown:
      case InputChange::Kind::KeyUp: {
        const char* field = c.kind == InputChange::Kind::KeyDown ? "keys_down" : "keys_up";
        // A down, B down, A up gives two events: keys_down [A, B], then keys_up [A].
        if (haveKeys && keysKind == c.kind) {
          events[keys][field].push_back(KeyJson(c.key));
          continue;
        }
        event[field] = Json::array({KeyJson(c.key)});
        events.push_back(std::move(event));
        keys = events.size() - 1;
        haveKeys = true;
        keysKind = c.kind;
        continue;
      }
      case InputChange::Kind::Mouse: event["mouse"] = Json::array({c.motion.x, c.motion.y, c.motion.z}); break;
      case InputChange::Kind::Joystick: {
        Json buttons = Json::array();
        // A mask of 5 (binary 101) is written as [0, 2].
        for (int b = 0; b < HyInputManager::kJoystickButtons; ++b)
          if ((c.buttons >> b) & 1u) buttons.push_back(b);
        event["joystick"] = {{"index", c.joystick},
                             {"axes", Json::array({c.axes.x, c.axes.y, c.axes.z})},
                             {"buttons", std::move(buttons)}};
        break;
      }
    }
    events.push_back(std::move(event));
    // A key after a mouse or joystick change must not join an event before it.
    haveKeys = false;
  }
}

Json RecordedScene(const Scene& scene, int frames, Json events) {
  Json document = scene.document;
  document["frames"] = frames;
  document["frame_time_ms"] = scene.frameTimeMs;
  if (!document.contains("events")) document["events"] = Json::array();
  for (Json& event : events) document["events"].push_back(std::move(event));
  return document;
}
