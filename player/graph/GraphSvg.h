// Laying out DOT text with Graphviz's dot engine and drawing it as SVG.
#pragma once

#include <string>

// The SVG of the graph; on failure returns false with error set to the
// first message Graphviz gave (which never reaches the standard error).
bool GraphSvg(const std::string& dot, std::string& svg, std::string& error);
