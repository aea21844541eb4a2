// Recording a windowed run: the input the window applied, frame by frame, as
// scene events, so the scene file replays the run headless.
#pragma once

#include <vector>

#include <nlohmann/json.hpp>

#include "player/render/Window.h"
#include "player/scene/Scene.h"

// Appends scene events that apply the changes of one frame in the same order:
// a run of key presses (or releases) shares an event; every other change
// starts a new one. Keys are written by name when the name reads back to the
// same code, otherwise by number.
void AppendInputEvents(int frame, const std::vector<InputChange>& changes, nlohmann::ordered_json& events);

// The scene as it was read, with the run's frame count and frame time and the
// recorded events after its own (a frame's own events come first on replay,
// as they did in the run).
nlohmann::ordered_json RecordedScene(const Scene& scene, int frames, nlohmann::ordered_json events);
