// Mouse Camera Orbit: the orbit engine steered by mouse motion, zoomed by the
// wheel. The camera stays where the mouse puts it; it returns to its start only
// after "Off" (with "Returns" TRUE), and "Resume" hands it back to the mouse
// during or after that return. "Resume" and "Exit Resume" exist only while
// "Returns" is TRUE.
#include "Blocks.h"
#include "movement/OrbitCore.h"

namespace {

// Triggers after the shared ones.
constexpr const char* kResumeInputs[] = {"Resume"};
constexpr const char* kResumeOutputs[] = {"Exit Resume"};
constexpr int kInputResume = PositionOf(kResumeInputs, "Resume", kOrbitInputCount);
constexpr int kOutputExitResume = PositionOf(kResumeOutputs, "Exit Resume", kOrbitOutputCount);

// The wheel zooms by "Zoom Speed" x frame time (ms) x this, per wheel unit.
constexpr float kWheelScale = 0.0001f;

void MouseOrbitDriver(LuVector& rotation, HyBehavior& behavior, const HyInputManager* input, float frameTimeMs,
                      const int& returns, int& stopping) {
  const int limits = ReadLimits(behavior);

  LuVector motion;  // x, y: motion since the last frame; z: wheel. No manager: a still mouse.
  if (input) input->GetMouseRelativePosition(motion);

  // "Returns" first: a block whose "Resume" was removed never asks for it.
  if (returns != 0 && behavior.IsInputActive(kInputResume)) {
    behavior.ActivateInput(kInputResume, false);
    behavior.ActivateOutput(kOutputExitResume);
    stopping = 0;
    behavior.SetLocalParameterValue(kOrbitStopping, &stopping);
  }

  if (stopping == 0) {
    const float s = ReadMoveStep(behavior, frameTimeMs);
    MoveAngles(rotation, behavior, limits, -motion.x * s, -motion.y * s);
  } else {
    ReturnToRest(rotation, behavior, frameTimeMs, returns);
  }
  if (stopping == 0 && motion.z != 0.0f) {
    MoveZoom(rotation, behavior, limits, -motion.z * ReadZoomStep(behavior, frameTimeMs, kWheelScale));
  }
}

int MouseCameraOrbit(const HyBehaviorContext& context) { return RunOrbit(context, MouseOrbitDriver); }

// As the shared orbit callback, and on message 13 the block's shape follows
// "Returns": "Resume" and "Exit Resume" are added or removed, between enabling
// "Return Speed" and the limit parameters.
int MouseOrbitCallback(const HyBehaviorContext& context) {
  if (!context.Behavior || context.CallbackMessage != HYMSG_SETTINGSEDITED) return OrbitCallback(context);
  HyBehavior& behavior = *context.Behavior;
  const int returns = EnableReturnParameters(behavior);
  if (returns != 0 && behavior.GetInputCount() == kOrbitInputCount) {
    behavior.AddInput(kResumeInputs[0]);
    behavior.AddOutput(kResumeOutputs[0]);
  }
  if (returns == 0 && behavior.GetOutputCount() == kOrbitOutputCount + 1) {
    behavior.DeleteInput(kInputResume);
    behavior.DeleteOutput(kOutputExitResume);
  }
  EnableLimitParameters(behavior);
  return 0;
}

constexpr OrbitPrototype kPrototype{.name = kMouseCameraOrbitName,
                                    .inputs = kResumeInputs,
                                    .outputs = kResumeOutputs,
                                    .function = MouseCameraOrbit,
                                    .callback = MouseOrbitCallback};

}  // namespace

int CreateMouseCameraOrbit(HyBehaviorPrototype** prototype) { return BuildOrbitPrototype(prototype, kPrototype); }
