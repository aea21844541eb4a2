// Set Clipping Planes: sets the camera's near and far clipping distances, once
// per activation of "In". No range check: a near beyond the far is passed on.
#include "BlockPrototype.h"
#include "Blocks.h"
#include "hy2/Hy2.h"

namespace {

constexpr const char* kInputs[] = {kIn};
constexpr const char* kOutputs[] = {kOut};
constexpr BlockParameter kInParameters[] = {
    {"Near Clip", HYP_FLOAT, "0.1"},
    {"Far Clip", HYP_FLOAT, "200"},
};
constexpr int kInputIn = PositionOf(kInputs, kIn);
constexpr int kOutputOut = PositionOf(kOutputs, kOut);
constexpr int kNearClip = PositionOf(kInParameters, "Near Clip");
constexpr int kFarClip = PositionOf(kInParameters, "Far Clip");

// Used when the host has no value; the near one differs from the declared "0.1".
constexpr float kNearFallback = 0.5f;
constexpr float kFarFallback = 200.0f;

int SetClippingPlanes(const HyBehaviorContext& context) {
  HyBehavior* behavior = context.Behavior;
  HyCamera* camera = AsCamera(behavior->GetTarget());
  if (!camera) return HYERR_NOTARGET;

  float nearClip = kNearFallback;
  behavior->GetInputParameterValue(kNearClip, &nearClip);
  float farClip = kFarFallback;
  behavior->GetInputParameterValue(kFarClip, &farClip);
  camera->SetNearClip(nearClip);
  camera->SetFarClip(farClip);

  behavior->ActivateInput(kInputIn, false);
  behavior->ActivateOutput(kOutputOut, true);
  return HYBR_OK;
}

constexpr BlockPrototype kPrototype{kSetClippingPlanesName, kInputs, kOutputs,          {},
                                    kInParameters,          {},      SetClippingPlanes, true};

}  // namespace

int CreateSetClippingPlanes(HyBehaviorPrototype** prototype) { return BuildPrototype(prototype, kPrototype); }
