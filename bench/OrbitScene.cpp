/*
 * Builds the scene as one JSON object: each pass of the loop adds a camera, the orbit block it
 * owns and that block's "On" input, which a single event at frame 0 activates.
 */
#include "bench/OrbitScene.h"

#include <cmath>

#include <nlohmann/json.hpp>

std::string OrbitSceneText(int count, int frames) {
  nlohmann::ordered_json objects = nlohmann::ordered_json::array(), behaviors = nlohmann::ordered_json::array(),
                         on = nlohmann::ordered_json::array();
  for (int i = 0; i < count; ++i) {
    // Steps of 0.001 radian at radius 10: camera 0 stands at (10, 2, 0), and the ring closes after
    // about 6283 cameras.
    const float angle = static_cast<float>(i) * 0.001f;
    const std::string camera = "Cam" + std::to_string(i), id = "orbit" + std::to_string(i);
    objects.push_back({{"name", camera},
                       {"class", "camera"},
                       {"position", {10.0f * std::cos(angle), 2.0f, 10.0f * std::sin(angle)}},
                       {"look_at", {0, 0, 0}}});
    behaviors.push_back(
        {{"id", id}, {"block", "Keyboard Camera Orbit"}, {"owner", camera}, {"settings", {{"Limits", "FALSE"}}}});
    on.push_back(id + "/On");
  }
  nlohmann::ordered_json events = {{{"frame", 0}, {"activate", on}, {"keys_down", {"Right Arrow"}}}};
  return nlohmann::ordered_json{{"frames", frames}, {"objects", objects}, {"behaviors", behaviors}, {"events", events}}
      .dump();
}
