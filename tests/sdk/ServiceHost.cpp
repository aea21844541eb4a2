// A host that has gained a service (HY2_TEST_SERVICE: the engine context and
// the scene carry more state, and there is a new manager and a new function),
// running a module built against the installed SDK, which has none of it:
// loads the module, puts its first block on an entity "Box", switches the
// block's first input on, runs frames and prints where the box is.
//   service_host MODULE FRAMES FRAME_MS
#include <cstdio>
#include <cstdlib>
#include <string>

#include "HyHostContext.h"
#include "HyDeclarations.h"
#include "HyPlugin.h"
#include "HyTestService.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: service_host MODULE FRAMES FRAME_MS\n");
    return 2;
  }
  HyHostContext context;
  HyPlugin module;
  std::string error;
  if (!module.Load(argv[1], context, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  if (!HyHasTestService(context) || context.Declarations().Size() == 0) {
    std::fprintf(stderr, "no service in this host, or no block in the module\n");
    return 1;
  }
  Hy3dEntity* box = context.Scene().CreateEntity("Box");
  HyBehavior* block = context.CreateBehavior(*context.Declarations()[0], box, 0x10000, &error);
  if (!block) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  block->ActivateInput(0);
  const int frames = std::atoi(argv[2]);
  const float frameMs = std::strtof(argv[3], nullptr);
  for (int frame = 0; frame < frames; ++frame) context.RunFrame(frameMs);
  LuVector position;
  box->GetPosition(&position);
  std::printf("%s on Box after %d frames: %.8g %.8g %.8g\n",
              HyDeclarationHost::GetName(*context.Declarations()[0]).c_str(), frames, static_cast<double>(position.x),
              static_cast<double>(position.y), static_cast<double>(position.z));
  return 0;
}
