// Feeds arbitrary texts to the player's scene loader with the camera plug-in
// loaded, then plays what loads for a few frames on the host's recording
// device, as `hyplay run` does headless. Checks that loading either succeeds
// or fails with one line naming the scene, and that no object the scene made
// is left with a non-finite position or orientation, nor a camera with a
// non-finite field of view, clip plane or zoom.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <string_view>

#include "hy2/Hy2.h"
#include "HyPlugin.h"
#include "player/scene/Scene.h"

namespace {

// Frames played of a scene that loads; enough for events, links and the
// blocks' first steps, few enough to keep every input fast.
constexpr int kMaxFrames = 12;

[[noreturn]] void Fault(std::string_view what, const std::string& detail) {
  std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(what.size()), what.data(), detail.c_str());
  std::abort();
}

bool Finite(const LuVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void CheckObjects(const HyHostScene& scene) {
  for (const auto& object : scene.Objects()) {
    if (!HyIsChildClassOf(object.get(), HYCID_3DENTITY)) continue;
    const auto& entity = static_cast<const Hy3dEntity&>(*object);
    LuVector position, forward, up, right;
    entity.GetPosition(&position);
    entity.GetAxes(&forward, &up, &right);
    if (!Finite(position) || !Finite(forward) || !Finite(up) || !Finite(right))
      Fault(entity.GetName(), "placement is not finite");
    if (!HyIsChildClassOf(object.get(), HYCID_CAMERA)) continue;
    const auto& camera = static_cast<const HyCamera&>(entity);
    if (!std::isfinite(camera.GetFieldOfView()) || !std::isfinite(camera.GetNearClip()) ||
        !std::isfinite(camera.GetFarClip()) || !std::isfinite(camera.GetOrthographicZoom()))
      Fault(camera.GetName(), "camera value is not finite");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Keeps the module resident, so each input's load is a reference count, not
  // a fresh dlopen with its constructors.
  if (!dlopen(HyDefaultPluginPath().c_str(), RTLD_NOW | RTLD_LOCAL)) Fault("plug-in", dlerror());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  HyHostContext context;
  HyPlugin plugin;
  std::string error;
  if (!plugin.Load(HyDefaultPluginPath(), context, error)) Fault("plug-in", error);

  Scene scene;
  if (!LoadSceneText("fuzz.json", text, context, scene, error)) {
    if (error.rfind("fuzz.json: ", 0) != 0 || error.find('\n') != std::string::npos)
      Fault("error", "not one line naming the scene: " + error);
    return 0;
  }
  HyHostRenderContext& render = context.RenderContext();
  render.SetViewRect({0.0f, 0.0f, static_cast<float>(scene.width), static_cast<float>(scene.height)});
  render.SetActiveCamera(scene.activeCamera);
  context.SendMessageToAll(HYMSG_SCENEACTIVATED);
  context.SendMessageToAll(HYMSG_RESET);
  std::size_t next = 0;
  for (int frame = 0; frame < std::min(scene.frames, kMaxFrames); ++frame) {
    for (; next < scene.events.size() && scene.events[next].frame <= context.FrameNumber(); ++next)
      ApplySceneEvent(scene.events[next], scene, context);
    ApplySceneTracks(scene.tracks, context.FrameNumber());
    context.RunFrame(scene.frameTimeMs);
    CheckObjects(context.Scene());
  }
  // The plug-in goes before the context that holds its declarations.
  plugin.Unload();
  return 0;
}
