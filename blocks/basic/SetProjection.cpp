// Set Projection: switches the camera between perspective and orthographic
// projection, once per activation of "In". "Out" fires before the camera is
// changed.
#include "BlockPrototype.h"
#include "Blocks.h"
#include "hy2/Hy2.h"

namespace {

constexpr const char* kInputs[] = {kIn};
constexpr const char* kOutputs[] = {kOut};
constexpr BlockParameter kInParameters[] = {
    {"Projection Type", kProjectionModeType, "Orthographic"},
};
constexpr int kInputIn = PositionOf(kInputs, kIn);
constexpr int kOutputOut = PositionOf(kOutputs, kOut);
constexpr int kProjectionType = PositionOf(kInParameters, "Projection Type");

int SetProjection(const HyBehaviorContext& context) {
  HyBehavior* behavior = context.Behavior;
  HyCamera* camera = AsCamera(behavior->GetTarget());
  if (!camera) return HYERR_NOTARGET;

  behavior->ActivateInput(kInputIn, false);
  behavior->ActivateOutput(kOutputOut, true);

  // Without a value from the host: perspective, although the declared default
  // is "Orthographic".
  int mode = HY_PROJECTION_PERSPECTIVE;
  behavior->GetInputParameterValue(kProjectionType, &mode);
  camera->SetProjectionMode(mode);
  return HYBR_OK;
}

constexpr BlockPrototype kPrototype{kSetProjectionName, kInputs, kOutputs, {}, kInParameters, {}, SetProjection, true};

}  // namespace

int CreateSetProjection(HyBehaviorPrototype** prototype) { return BuildPrototype(prototype, kPrototype); }
