// Joystick Camera Orbit: the orbit engine steered by a joystick's stick, zoomed
// by two of its buttons. The stick turns the camera at a rate proportional to
// its deflection; inside the dead zone ("Threshold") it rests and, with
// "Returns" TRUE, the camera swings back to its start.
#include <cmath>

#include "Blocks.h"
#include "movement/OrbitCore.h"

namespace {

// Settings after the shared ones.
constexpr BlockParameter kJoystickSettings[] = {
    {"Joystick Number", HYP_INT, "0", true}, {"Zoom In Button", HYP_INT, "1", true},
    {"Zoom Out Button", HYP_INT, "2", true}, {"Inverse Up / Down", HYP_BOOL, "FALSE", true},
    {"Threshold", HYP_FLOAT, "0.1", true},  // dead zone, in the stick's axis units
};
constexpr int kJoystickNumber = PositionOf(kJoystickSettings, "Joystick Number", kOrbitLocalCount);
constexpr int kZoomInButton = PositionOf(kJoystickSettings, "Zoom In Button", kOrbitLocalCount);
constexpr int kZoomOutButton = PositionOf(kJoystickSettings, "Zoom Out Button", kOrbitLocalCount);
constexpr int kInverseUpDown = PositionOf(kJoystickSettings, "Inverse Up / Down", kOrbitLocalCount);
constexpr int kThreshold = PositionOf(kJoystickSettings, "Threshold", kOrbitLocalCount);

// Buttons tested when the host gives no value for the two button settings:
// the ones their default texts name.
constexpr int kZoomInButtonFallback = 1;
constexpr int kZoomOutButtonFallback = 2;

void JoystickOrbitDriver(LuVector& rotation, HyBehavior& behavior, const HyInputManager* input, float frameTimeMs,
                         const int& returns, int& stopping) {
  const int limits = ReadLimits(behavior);

  int joystick = 0;
  behavior.GetLocalParameterValue(kJoystickNumber, &joystick);
  LuVector stick;  // no manager, or a joystick it does not fill: centred
  if (input) input->GetJoystickPosition(joystick, &stick);

  int inverse = 0;
  behavior.GetLocalParameterValue(kInverseUpDown, &inverse);
  const float sign = inverse != 0 ? -1.0f : 1.0f;

  float threshold = 0.1f;
  behavior.GetLocalParameterValue(kThreshold, &threshold);

  // A deflection equal to the threshold is rest.
  const bool steering = std::fabs(stick.x) > threshold || std::fabs(stick.y) > threshold;
  if (steering && stopping == 0) {
    // Both axes apply in full once steering, also one inside the dead zone.
    const float s = ReadMoveStep(behavior, frameTimeMs);
    MoveAngles(rotation, behavior, limits, s * stick.x, s * stick.y * sign);
  } else {
    ReturnToRest(rotation, behavior, frameTimeMs, returns);
  }

  int zoomInButton = kZoomInButtonFallback;
  int zoomOutButton = kZoomOutButtonFallback;
  behavior.GetLocalParameterValue(kZoomInButton, &zoomInButton);
  behavior.GetLocalParameterValue(kZoomOutButton, &zoomOutButton);
  auto down = [&](int button) { return input && input->IsJoystickButtonDown(joystick, button) != 0; };
  if (stopping == 0) StepZoom(rotation, behavior, frameTimeMs, limits, down(zoomInButton), down(zoomOutButton));
}

int JoystickCameraOrbit(const HyBehaviorContext& context) { return RunOrbit(context, JoystickOrbitDriver); }

constexpr OrbitPrototype kPrototype{.name = kJoystickCameraOrbitName,
                                    .settings = kJoystickSettings,
                                    .function = JoystickCameraOrbit,
                                    .callback = OrbitCallback};

}  // namespace

int CreateJoystickCameraOrbit(HyBehaviorPrototype** prototype) { return BuildOrbitPrototype(prototype, kPrototype); }
