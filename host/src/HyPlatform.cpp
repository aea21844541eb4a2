/*
 * Keeps a process-wide set of modules that turned their thread calls off, and finds the module
 * containing an address.
 */
#include "hy2/HyPlatform.h"
#include "HyTestSwitches.h"

#include <dlfcn.h>

#include <mutex>
#include <set>

namespace {
std::set<HyModuleHandle>& Disabled() {
  static std::set<HyModuleHandle> modules;
  return modules;
}
}  // namespace

extern "C" int DisableThreadLibraryCalls(HyModuleHandle module) {
  if (module) Disabled().insert(module);
  return 1;
}

bool HyThreadCallsDisabled(HyModuleHandle module) { return Disabled().count(module) != 0; }

HyModuleHandle HyModuleOf(const void* address) {
  Dl_info info{};
  if (!address || !dladdr(address, &info)) return nullptr;
  // This is the module's load address, not the handle dlopen returns.
  return info.dli_fbase;
}
