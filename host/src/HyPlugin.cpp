#include "HyPlugin.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "HyModuleAbi.h"
#include "HyModuleCall.h"
#include "HyDeclarations.h"
#include "HyHostContext.h"
#include "HyModuleImage.h"
#include "HyModuleText.h"

namespace {

// The web build's modules are WebAssembly side modules in the page's file system.
#ifdef __EMSCRIPTEN__
constexpr char kCameraModule[] = "cameras.wasm";
constexpr char kModuleSuffix[] = ".wasm";
constexpr char kWebModuleDirectory[] = "/modules";
#else
constexpr char kCameraModule[] = "cameras.so";
constexpr char kModuleSuffix[] = ".so";
#endif

// Runs a call the loader makes into the module (an export, its init or exit
// function); why says which call threw, and what.
template <class Call>
bool GuardedLoaderCall(const char* call, std::string& why, Call&& run) {
  return RanWithoutException(run, [&](const char* what) { why = std::string(call) + " threw an exception: " + what; });
}

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

std::string GuidText(HyGUID guid) {
  char text[32];
  std::snprintf(text, sizeof text, "(0x%08X, 0x%08X)", guid.d1, guid.d2);
  return text;
}

// Scenes name blocks and stored scenes identify them: a name or an identifier
// taken twice would make one block stand in for another. Empty when every new
// declaration is unique among the loaded ones and the new ones.
std::string FirstClash(const HyDeclarationArray& loaded, const HyDeclarationArray& added) {
  for (int i = 0; i < added.Size(); ++i) {
    const HyObjectDeclaration& d = *added[i];
    const auto clash = [&d](const HyObjectDeclaration* other, const char* by) -> std::string {
      if (HyDeclarationHost::GetName(*other) == HyDeclarationHost::GetName(d))
        return "block " + Quoted(HyDeclarationHost::GetName(d)) + " is declared twice: " + by +
               " already declares a block of that name";
      if (HyDeclarationHost::GetGuid(*other) == HyDeclarationHost::GetGuid(d))
        return "block " + Quoted(HyDeclarationHost::GetName(d)) + " has the identifier " +
               GuidText(HyDeclarationHost::GetGuid(d)) + " of block " + Quoted(HyDeclarationHost::GetName(*other)) +
               " of " + by + ": each block needs an identifier of its own";
      return {};
    };
    for (const HyObjectDeclaration* other : loaded)
      if (std::string why = clash(other, "a loaded plug-in"); !why.empty()) return why;
    for (int j = 0; j < i; ++j)
      if (std::string why = clash(added[j], "this plug-in"); !why.empty()) return why;
  }
  return {};
}

}  // namespace

HyPlugin::~HyPlugin() { Unload(); }

bool HyPlugin::Load(const std::string& path, HyHostContext& context, std::string& error) {
  Unload();
  if (std::string problem = HyModuleImageProblem(path); !problem.empty()) {
    error = path + ": cannot load the plug-in: " + problem;
    return false;
  }
  // Refused before dlopen: loading it would bring in a second host library,
  // or fail on objects laid out for another host.
  if (const auto needed = HyNeededHostSoname(path)) {
    if (std::string mismatch = HyHostMismatch(*needed); !mismatch.empty()) {
      error = path + ": not a plug-in of this host: " + mismatch;
      return false;
    }
  }
  // A bare file name is a file in the current directory, as on a command
  // line; dlopen would look for it on the library search path instead.
  const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    error = path + ": cannot load the plug-in: " + (why ? why : "unknown error");
    return false;
  }
  auto infoCount = reinterpret_cast<HyGetPluginInfoCountFn>(dlsym(handle, "HyGetPluginInfoCount"));
  auto getInfo = reinterpret_cast<HyGetPluginInfoFn>(dlsym(handle, "HyGetPluginInfo"));
  auto registerFn = reinterpret_cast<RegisterBehaviorDeclarationsFn>(dlsym(handle, "RegisterBehaviorDeclarations"));
  const char* missing = !infoCount    ? "HyGetPluginInfoCount"
                        : !getInfo    ? "HyGetPluginInfo"
                        : !registerFn ? "RegisterBehaviorDeclarations"
                                      : nullptr;
  std::string why = missing ? std::string("it does not export ") + missing : std::string();
  HyPluginInfo* info = nullptr;
  if (!missing && GuardedLoaderCall("HyGetPluginInfo", why, [&] { info = infoCount() >= 1 ? getInfo(0) : nullptr; }) &&
      !info)
    why = "it describes no plug-in";
  if (info && !(why = HyRecordProblem(*info)).empty()) info = nullptr;
  if (!info) {
    error = path + ": not a plug-in of this host: " + why;
    dlclose(handle);
    return false;
  }
  handle_ = handle;
  context_ = &context;
  info_ = info;
  info_count_ = infoCount;
  get_info_ = getInfo;
  register_ = registerFn;
  HyDeclarationArray declarations;
  const auto init = [&] {
    if (info->m_InitInstanceFct) info->m_InitInstanceFct(&context);
  };
  const bool registered = GuardedLoaderCall("its init function", why, init) &&
                          GuardedLoaderCall("RegisterBehaviorDeclarations", why, [&] { register_(&declarations); }) &&
                          (why = HyDeclarationsProblem(declarations)).empty() &&
                          (why = FirstClash(context.Declarations(), declarations)).empty();
  if (!registered) {
    error = path + ": " + why;
    HyFreeDeclarations(&declarations);
    Unload();
    return false;
  }
  for (HyObjectDeclaration* d : declarations) HyStoreDeclaration(&context.Declarations(), d);
  return true;
}

void HyPlugin::Unload() {
  if (!handle_) return;
  std::string ignored;  // nothing is left to refuse: an exception is only kept out of the host
  if (info_ && info_->m_ExitInstanceFct && context_)
    GuardedLoaderCall("its exit function", ignored, [this] { info_->m_ExitInstanceFct(context_); });
  dlclose(handle_);
  handle_ = nullptr;
  info_ = nullptr;
  context_ = nullptr;
}

std::string HyModuleDirectory() {
#ifdef __EMSCRIPTEN__
  // The page writes the modules it fetched there.
  return kWebModuleDirectory;
#else
  char buffer[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return ".";
  const std::filesystem::path directory =
      std::filesystem::path(std::string(buffer, static_cast<std::size_t>(length))).parent_path();
  // A build keeps the modules beside the executable; an installed SDK keeps
  // them in lib/hy2 (HY2_MODULE_DIR_FROM_BIN, relative to bin).
  const std::filesystem::path installed = (directory / HY2_MODULE_DIR_FROM_BIN).lexically_normal();
  std::error_code ec;
  const bool built = std::filesystem::exists(directory / kCameraModule, ec);
  return !built && std::filesystem::exists(installed / kCameraModule, ec) ? installed.string() : directory.string();
#endif
}

std::string HyDefaultPluginPath() { return HyModuleDirectory() + "/" + kCameraModule; }

std::vector<std::string> HyDefaultPluginPaths() {
  const std::filesystem::path directory = HyModuleDirectory();
  std::vector<std::string> others;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(directory, ec)) {
    const std::string name = entry.path().filename().string();
    const bool module =
        name.size() > std::strlen(kModuleSuffix) && name.ends_with(kModuleSuffix) && !name.starts_with("lib");
    if (module && name != kCameraModule && entry.is_regular_file(ec)) others.push_back(entry.path().string());
  }
  std::sort(others.begin(), others.end());
  std::vector<std::string> paths{HyDefaultPluginPath()};
  paths.insert(paths.end(), others.begin(), others.end());
  return paths;
}
