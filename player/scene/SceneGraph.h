// The behaviour graph of a loaded scene, as `hyplay graph` draws it: each
// block instance with its owner and triggers, the links between triggers with
// their delays, and the frames at which the scene's events switch inputs on.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "player/scene/Scene.h"

struct GraphNode {
  // The frames at which events switch one input on.
  struct Start {
    std::string input;
    std::vector<int> frames;  // ascending
  };
  std::string id;
  std::string block;
  const HyBeObject* owner = nullptr;  // null: the scene's own instance
  std::vector<std::string> inputs, outputs;
  std::vector<Start> starts;  // inputs in the order events first start them
  // The objects the scene names in its entity and camera parameters ("Ball"),
  // and its other values that differ from the block's defaults ("Distance =
  // 5", "Goal <- aim/Position" for a value read from an output), in file order.
  std::vector<std::string> targets, values;
};

struct GraphLink {
  std::size_t from = 0;  // index into SceneGraph::nodes
  int output = 0;
  std::size_t to = 0;
  int input = 0;
  int delay = 0;               // in frames
  bool zeroDelayLoop = false;  // delay 0 and on a cycle of delay-0 links
};

struct SceneGraph {
  std::vector<GraphNode> nodes;  // in file order
  std::vector<GraphLink> links;  // in file order
};

// The graph of a scene LoadScene has built (so every link in its document
// names an instance and a trigger that exist).
SceneGraph BuildSceneGraph(const Scene& scene);
