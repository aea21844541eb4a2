/*
 * Loads the modules in order into one shared context, telling each one's declarations by the
 * context's size before and after its load.
 */
#include "player/Plugins.h"

bool LoadPlugins(const std::vector<std::string>& paths, HyHostContext& context, std::vector<LoadedPlugin>& plugins,
                 std::string& error) {
  std::vector<std::string> wanted = paths;
  if (wanted.empty()) wanted = HyDefaultPluginPaths();
  for (const std::string& path : wanted) {
    LoadedPlugin loaded;
    loaded.path = path;
    loaded.plugin = std::make_unique<HyPlugin>();
    loaded.first = context.Declarations().Size();
    // Modules loaded before the failing one stay in plugins.
    if (!loaded.plugin->Load(path, context, error)) return false;
    loaded.count = context.Declarations().Size() - loaded.first;
    plugins.push_back(std::move(loaded));
  }
  return true;
}
