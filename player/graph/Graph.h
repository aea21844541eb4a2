// `hyplay graph`: draws a scene's behaviour graph as SVG or writes it as DOT text.
#pragma once

#include <ostream>
#include <string>
#include <vector>

struct GraphOptions {
  std::string scene;
  std::string output;                // "-" or empty: the standard output
  std::string format;                // "svg" or "dot"; empty: "dot" for an output named *.dot or *.gv, else "svg"
  std::vector<std::string> plugins;  // none: the one built beside the executable
};

// Loads the plug-ins and the scene as `hyplay run` does, then writes the
// graph; returns the exit status. A problem goes to err as one line; a file
// is written under a temporary name and renamed into place when whole.
int DrawGraph(const GraphOptions& options, std::ostream& out, std::ostream& err);
