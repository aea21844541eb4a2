// Loading a plug-in module: dlopen, its three exports, init and registration.
#pragma once

#include <string>
#include <vector>

#include "hy2/HyApi.h"
#include "hy2/HyPluginInfo.h"

class HyHostContext;

class HY_API HyPlugin {
 public:
  HyPlugin() = default;
  ~HyPlugin();  // calls the exit function and unloads
  HyPlugin(const HyPlugin&) = delete;
  HyPlugin& operator=(const HyPlugin&) = delete;

  // Loads the module at path, checks its exports, calls its init function with
  // the context and registers its declarations there. On failure returns false
  // with one line in error naming the path and the problem.
  bool Load(const std::string& path, HyHostContext& context, std::string& error);
  void Unload();

  void* Handle() const { return handle_; }
  HyPluginInfo* Info() const { return info_; }
  HyGetPluginInfoCountFn InfoCount() const { return info_count_; }
  HyGetPluginInfoFn GetInfo() const { return get_info_; }
  RegisterBehaviorDeclarationsFn Register() const { return register_; }

 private:
  void* handle_ = nullptr;
  HyHostContext* context_ = nullptr;
  HyPluginInfo* info_ = nullptr;
  HyGetPluginInfoCountFn info_count_ = nullptr;
  HyGetPluginInfoFn get_info_ = nullptr;
  RegisterBehaviorDeclarationsFn register_ = nullptr;
};

// Where the running executable's modules are: its own directory (a build), or
// the installed module directory (lib/hy2) when that holds the camera module
// and its own does not.
HY_API std::string HyModuleDirectory();
// The camera module (cameras.so) there.
HY_API std::string HyDefaultPluginPath();
// Every module there: the camera module first, then every other file named
// NAME.so (libraries, lib*.so, are not modules) in name order.
HY_API std::vector<std::string> HyDefaultPluginPaths();
