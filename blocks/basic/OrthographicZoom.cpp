// Orthographic Zoom: sets the zoom factor of an orthographic view, once per
// activation of "In". A "Zoom" of 100 gives the factor 1. "Out" fires before
// the target is looked at, so it fires even without a target.
#include "BlockPrototype.h"
#include "Blocks.h"
#include "hy2/Hy2.h"

namespace {

constexpr const char* kInputs[] = {kIn};
constexpr const char* kOutputs[] = {kOut};
constexpr BlockParameter kInParameters[] = {
    {"Zoom", HYP_FLOAT, "1"},
};
constexpr int kInputIn = PositionOf(kInputs, kIn);
constexpr int kOutputOut = PositionOf(kOutputs, kOut);
constexpr int kZoom = PositionOf(kInParameters, "Zoom");

constexpr float kZoomFallback = 1.0f;
constexpr float kZoomToFactor = 0.01f;

int OrthographicZoom(const HyBehaviorContext& context) {
  HyBehavior* behavior = context.Behavior;
  behavior->ActivateInput(kInputIn, false);
  behavior->ActivateOutput(kOutputOut, true);

  HyCamera* camera = AsCamera(behavior->GetTarget());
  if (!camera) return HYERR_NOTARGET;

  float zoom = kZoomFallback;
  behavior->GetInputParameterValue(kZoom, &zoom);
  camera->SetOrthographicZoom(zoom * kZoomToFactor);
  return HYBR_OK;
}

constexpr BlockPrototype kPrototype{kOrthographicZoomName, kInputs, kOutputs,         {},
                                    kInParameters,         {},      OrthographicZoom, true};

}  // namespace

int CreateOrthographicZoom(HyBehaviorPrototype** prototype) { return BuildPrototype(prototype, kPrototype); }
