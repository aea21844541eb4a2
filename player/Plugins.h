// The plug-in modules a command loads, and which declarations each one added.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "hy2/Hy2.h"
#include "HyPlugin.h"
#include "HyHostContext.h"

struct LoadedPlugin {
  std::string path;
  std::unique_ptr<HyPlugin> plugin;
  int first = 0;  // its declarations in the context's array: [first, first + count)
  int count = 0;
};

// Loads each module (none given: every module built beside the executable) into
// the context. On failure returns false with one line naming the module and
// the problem. The plug-ins must be destroyed before the context.
bool LoadPlugins(const std::vector<std::string>& paths, HyHostContext& context, std::vector<LoadedPlugin>& plugins,
                 std::string& error);
