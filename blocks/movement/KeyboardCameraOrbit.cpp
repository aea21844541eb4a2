// Keyboard Camera Orbit: the orbit engine steered by six keys. While a turning
// key is held the camera turns at "Move Speed"; with none held (and "Returns"
// TRUE) it turns back towards its start at "Return Speed".
#include "Blocks.h"
#include "movement/OrbitCore.h"

namespace {

// Settings after the shared ones: key codes, with the key used when a setting reads 0.
constexpr BlockParameter kKeySettings[] = {
    {"Key Rotate Left", HYP_KEY, "Left Arrow", true}, {"Key Rotate Right", HYP_KEY, "Right Arrow", true},
    {"Key Rotate Up", HYP_KEY, "Up Arrow", true},     {"Key Rotate Down", HYP_KEY, "Down Arrow", true},
    {"Key Zoom In", HYP_KEY, "PREVIOUS", true},       {"Key Zoom Out", HYP_KEY, "NEXT", true},
};
// Row by row: left, right, up and down arrows, page up, page down.
constexpr int kKeyFallbacks[] = {203, 205, 200, 208, 201, 209};
static_assert(CountOf(kKeyFallbacks) == CountOf(kKeySettings));

// Rows of kKeySettings; the settings themselves follow the shared ones, at kOrbitLocalCount + row.
constexpr int kKeyRotateLeft = PositionOf(kKeySettings, "Key Rotate Left");
constexpr int kKeyRotateRight = PositionOf(kKeySettings, "Key Rotate Right");
constexpr int kKeyRotateUp = PositionOf(kKeySettings, "Key Rotate Up");
constexpr int kKeyRotateDown = PositionOf(kKeySettings, "Key Rotate Down");
constexpr int kKeyZoomIn = PositionOf(kKeySettings, "Key Zoom In");
constexpr int kKeyZoomOut = PositionOf(kKeySettings, "Key Zoom Out");

void KeyboardOrbitDriver(LuVector& rotation, HyBehavior& behavior, const HyInputManager* input, float frameTimeMs,
                         const int& returns, int& stopping) {
  const int limits = ReadLimits(behavior);

  // Each key's state, read once: the device does not change during the call.
  bool held[CountOf(kKeySettings)] = {};  // no input manager: no key is down
  if (input) {
    for (int i = 0; i < CountOf(kKeySettings); ++i) {
      int key = 0;
      behavior.GetLocalParameterValue(kOrbitLocalCount + i, &key);
      held[i] = input->IsKeyDown(key == 0 ? kKeyFallbacks[i] : key, 0) != 0;
    }
  }
  auto down = [&](int row) { return held[row]; };

  const bool turning = down(kKeyRotateLeft) || down(kKeyRotateRight) || down(kKeyRotateUp) || down(kKeyRotateDown);
  if (turning && stopping == 0) {
    StepAngles(rotation, behavior, limits, ReadMoveStep(behavior, frameTimeMs),
               {.raiseH = down(kKeyRotateRight),
                .lowerH = down(kKeyRotateLeft),
                .raiseV = down(kKeyRotateDown),
                .lowerV = down(kKeyRotateUp)});
  } else {
    ReturnToRest(rotation, behavior, frameTimeMs, returns);
  }
  if (stopping == 0) StepZoom(rotation, behavior, frameTimeMs, limits, down(kKeyZoomIn), down(kKeyZoomOut));
}

int KeyboardCameraOrbit(const HyBehaviorContext& context) { return RunOrbit(context, KeyboardOrbitDriver); }

constexpr OrbitPrototype kPrototype{.name = kKeyboardCameraOrbitName,
                                    .settings = kKeySettings,
                                    .function = KeyboardCameraOrbit,
                                    .callback = OrbitCallback};

}  // namespace

int CreateKeyboardCameraOrbit(HyBehaviorPrototype** prototype) { return BuildOrbitPrototype(prototype, kPrototype); }
