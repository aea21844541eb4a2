// Dolly: moves a target camera along its own Z axis by "Translation Value"
// each time "In" fires (positive: forward, along +Z). With "Hierarchy" TRUE its
// children travel with it; with FALSE they stay where they are in the world.
#include "BlockPrototype.h"
#include "Blocks.h"
#include "hy2/Hy2.h"

namespace {

constexpr const char* kInputs[] = {kIn};
constexpr const char* kOutputs[] = {kOut};
constexpr BlockParameter kInParameters[] = {
    {"Translation Value", HYP_FLOAT, "1.0"},
    {"Hierarchy", HYP_BOOL, "TRUE"},
};
constexpr int kInputIn = PositionOf(kInputs, kIn);
constexpr int kOutputOut = PositionOf(kOutputs, kOut);
constexpr int kTranslationValue = PositionOf(kInParameters, "Translation Value");
constexpr int kHierarchy = PositionOf(kInParameters, "Hierarchy");

int Dolly(const HyBehaviorContext& context) {
  HyBehavior* behavior = context.Behavior;
  HyTargetCamera* camera = AsTargetCamera(behavior->GetTarget());
  if (!camera) return HYERR_NOTARGET;

  behavior->ActivateInput(kInputIn, false);
  behavior->ActivateOutput(kOutputOut, true);

  float distance = 1.0f;  // world units along the camera's own Z axis
  behavior->GetInputParameterValue(kTranslationValue, &distance);
  int hierarchy = 1;
  behavior->GetInputParameterValue(kHierarchy, &hierarchy);
  // The camera is its own referential, so the move follows its own axes.
  camera->TranslateXYZ(0.0f, 0.0f, distance, camera, hierarchy == 0);
  return HYBR_OK;
}

constexpr BlockPrototype kPrototype{kDollyName, kInputs, kOutputs, {}, kInParameters, {}, Dolly, true};

}  // namespace

int CreateDolly(HyBehaviorPrototype** prototype) { return BuildPrototype(prototype, kPrototype); }
