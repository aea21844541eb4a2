// Loading what a scene does: its block instances with their values, the links
// between them and its timed events, all of which name instances by id. Each
// function either builds all it is given or throws a SceneJson::SceneFailure;
// the objects the instances refer to must be loaded first.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "hy2/Hy2.h"
#include "player/scene/Scene.h"
#include "HyHostContext.h"

// Creates the "behaviors" in the context, in file order, into scene.behaviors;
// then gives each its values, so "from" may name a later one, and sends
// message 13 to each given a setting. An instance of a block that must run
// after those that move its camera (its module says so: HYFACT_RUNS_AFTER_CAMERA_MOVES)
// created before another instance on its camera adds a warning: the host calls
// instances in the order they were created, so it would not see where the
// later one moves the camera.
void LoadSceneBehaviors(const nlohmann::ordered_json& behaviors, HyHostContext& context, Scene& scene);
// Links the outputs and inputs the "links" name.
void LoadSceneLinks(const nlohmann::ordered_json& links, HyHostContext& context, Scene& scene);
// The warnings for blocks that run on only when an output of theirs is linked
// back to an input (their module names the output: HyBlockFacts::loopOutput)
// and whose output no link starts from: without it they stop after one step.
std::vector<std::string> UnlinkedLoopWarnings(const nlohmann::ordered_json* links, const HyHostContext& context,
                                              const Scene& scene);
// Reads the "events" into scene.events, sorted by frame; file order within a frame.
void LoadSceneEvents(const nlohmann::ordered_json& events, HyHostContext& context, Scene& scene);
