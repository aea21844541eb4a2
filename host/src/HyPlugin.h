// Loading a plug-in module: dlopen, its three exports, init and registration.
#pragma once

#include <string>

#include "hy2/HyApi.h"
#include "hy2/HyPluginInfo.h"

class HyContext;

class HY_API HyPlugin {
 public:
  HyPlugin() = default;
  ~HyPlugin();  // calls the exit function and unloads
  HyPlugin(const HyPlugin&) = delete;
  HyPlugin& operator=(const HyPlugin&) = delete;

  // Loads the module at path, checks its exports, calls its init function with
  // the context and registers its declarations there. On failure returns false
  // with one line in error naming the path and the problem.
  bool Load(const std::string& path, HyContext& context, std::string& error);
  void Unload();

  void* Handle() const { return handle_; }
  HyPluginInfo* Info() const { return info_; }
  HyGetPluginInfoCountFn InfoCount() const { return info_count_; }
  HyGetPluginInfoFn GetInfo() const { return get_info_; }
  RegisterBehaviorDeclarationsFn Register() const { return register_; }

 private:
  void* handle_ = nullptr;
  HyContext* context_ = nullptr;
  HyPluginInfo* info_ = nullptr;
  HyGetPluginInfoCountFn info_count_ = nullptr;
  HyGetPluginInfoFn get_info_ = nullptr;
  RegisterBehaviorDeclarationsFn register_ = nullptr;
};

// The camera module of the running executable: cameras.so beside it (a build)
// or in the installed module directory (lib/hy2), else the path beside it.
HY_API std::string HyDefaultPluginPath();
