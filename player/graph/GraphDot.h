// A scene's behaviour graph as DOT text for Graphviz: each instance a node
// whose label is a table (id, block with the objects it names, and owner
// above, its inputs on the left and its outputs on the right as ports, the
// values the scene gives it and the frames events start it below),
// the instances of one owner in a cluster, and each link an edge from an
// output port to an input port labelled with its delay; links on a loop of
// delay-0 links are drawn bold and red. Nodes without links are laid out in rows.
#pragma once

#include <string>

#include "player/scene/SceneGraph.h"

// title is shown at the top of the picture (the scene file's name).
std::string GraphDot(const SceneGraph& graph, const std::string& title);
