// Set FOV: sets the camera's horizontal field of view from an angle, once per
// activation of "In".
#include "BlockPrototype.h"
#include "Blocks.h"
#include "hy2/Hy2.h"

namespace {

constexpr const char* kInputs[] = {kIn};
constexpr const char* kOutputs[] = {kOut};
constexpr BlockParameter kInParameters[] = {
    {"Angle", HYP_ANGLE, "0:50"},  // no whole turn and 50 degrees
};
constexpr int kInputIn = PositionOf(kInputs, kIn);
constexpr int kOutputOut = PositionOf(kOutputs, kOut);
constexpr int kAngle = PositionOf(kInParameters, "Angle");

int SetFov(const HyBehaviorContext& context) {
  HyBehavior* behavior = context.Behavior;
  HyCamera* camera = AsCamera(behavior->GetTarget());
  if (!camera) return HYERR_NOTARGET;

  // Without a value from the host the camera keeps its field of view: the
  // current one is pre-loaded, so the host has nothing else to leave behind.
  float angle = camera->GetFieldOfView();  // radians
  behavior->GetInputParameterValue(kAngle, &angle);
  camera->SetFieldOfView(angle);

  behavior->ActivateInput(kInputIn, false);
  behavior->ActivateOutput(kOutputOut, true);
  return HYBR_OK;
}

constexpr BlockPrototype kPrototype{kSetFovName, kInputs, kOutputs, {}, kInParameters, {}, SetFov, true};

}  // namespace

int CreateSetFov(HyBehaviorPrototype** prototype) { return BuildPrototype(prototype, kPrototype); }
