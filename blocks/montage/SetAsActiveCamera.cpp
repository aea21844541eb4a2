// Set As Active Camera: attaches the render context's viewpoint to the camera
// that owns the block, once per activation of "In". "Out" fires before the
// render context is changed.
#include "BlockPrototype.h"
#include "Blocks.h"
#include "hy2/Hy2.h"

namespace {

constexpr const char* kInputs[] = {kIn};
constexpr const char* kOutputs[] = {kOut};
constexpr int kInputIn = PositionOf(kInputs, kIn);
constexpr int kOutputOut = PositionOf(kOutputs, kOut);

int SetAsActiveCamera(const HyBehaviorContext& context) {
  HyBehavior* behavior = context.Behavior;
  HyCamera* camera = AsCamera(behavior->GetTarget());
  if (!camera) return HYERR_NOTARGET;

  behavior->ActivateInput(kInputIn, false);
  behavior->ActivateOutput(kOutputOut, true);

  // Without a render context there is no viewpoint to attach: the activation
  // completes (as "Out" has already told the graph) and nothing changes.
  if (HyRenderContext* render = context.CurrentRenderContext) render->SetActiveCamera(camera);
  return HYBR_OK;
}

constexpr BlockPrototype kPrototype{kSetAsActiveCameraName, kInputs, kOutputs, {}, {}, {}, SetAsActiveCamera, true};

}  // namespace

int CreateSetAsActiveCamera(HyBehaviorPrototype** prototype) { return BuildPrototype(prototype, kPrototype); }
