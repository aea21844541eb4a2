// Get Current Camera: hands out, through "Current Camera", the camera the
// render context's viewpoint is attached to, once per activation of "In". It
// needs no target and may sit on any behavioural object.
#include "BlockPrototype.h"
#include "Blocks.h"
#include "hy2/Hy2.h"

namespace {

constexpr const char* kInputs[] = {kIn};
constexpr const char* kOutputs[] = {kOut};
constexpr BlockParameter kOutParameters[] = {
    {"Current Camera", HYP_CAMERA, nullptr},
};
constexpr int kInputIn = PositionOf(kInputs, kIn);
constexpr int kOutputOut = PositionOf(kOutputs, kOut);
constexpr int kCurrentCamera = PositionOf(kOutParameters, "Current Camera");

int GetCurrentCamera(const HyBehaviorContext& context) {
  HyBehavior* behavior = context.Behavior;
  behavior->ActivateInput(kInputIn, false);
  behavior->ActivateOutput(kOutputOut, true);

  // Without a render context there is no viewpoint, hence no current camera:
  // "Current Camera" then holds none, as when no camera is active.
  HyRenderContext* render = context.CurrentRenderContext;
  HyCamera* camera = render ? render->GetActiveCamera() : nullptr;
  behavior->SetOutputParameterObject(kCurrentCamera, camera);
  return HYBR_OK;
}

constexpr BlockPrototype kPrototype{kGetCurrentCameraName, kInputs,          kOutputs, {}, {},
                                    kOutParameters,        GetCurrentCamera, false};

}  // namespace

int CreateGetCurrentCamera(HyBehaviorPrototype** prototype) { return BuildPrototype(prototype, kPrototype); }
