/*
 * Readies the host in order (device, scene, view and camera, start messages); each Frame call then
 * applies the events due and runs one frame.
 */
#include "bench/TourRun.h"

#include <string>

TourRun::TourRun(GlDevice& device, int width, int height) {
  b.host.RenderContext().SetDevice(&device);
  std::string error;
  if (!LoadScene(HY_SOURCE_DIR "/examples/tour.json", b.host, scene, error)) BenchFail(error);
  b.host.RenderContext().SetViewRect({0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)});
  b.host.RenderContext().SetActiveCamera(scene.activeCamera);
  b.host.SendMessageToAll(HYMSG_SCENEACTIVATED);
  b.host.SendMessageToAll(HYMSG_RESET);
}

bool TourRun::Frame() {
  if (b.host.FrameNumber() >= scene.frames) return false;
  // Because next persists between calls, each event is applied once; events must be in frame
  // order, as the loop stops at the first later one.
  for (; next < scene.events.size() && scene.events[next].frame <= b.host.FrameNumber(); ++next)
    ApplySceneEvent(scene.events[next], scene, b.host);
  b.host.RunFrame(scene.frameTimeMs);
  return true;
}
