// Camera Orbit: a free keyboard orbit about an entity, one small move per
// activation of "In". The rotate keys push the camera sideways or up and down
// in its own frame, a move along its own z axis restores its distance to the
// orbited point, the zoom keys add to that move, and the camera is turned to
// face the point. Every move is frame time x distance x 0.001 per millisecond,
// so the camera circles at about 1 rad/s (3 rad/s with "Key Speed x2") at any
// distance and zooms by about a thousandth of its distance per millisecond.
#include "BlockPrototype.h"
#include "Blocks.h"
#include "DeclaredList.h"
#include "hy2/HyObjects.h"
#include "movement/OrbitCore.h"

namespace {

constexpr const char* kInputs[] = {kIn};
constexpr const char* kOutputs[] = {kOut};
constexpr BlockParameter kInParameters[] = {
    {"Target", HYP_3DENTITY, nullptr},  // the orbited entity; none: the world origin
};
constexpr BlockParameter kOutParameters[] = {
    {"Distance", HYP_FLOAT, nullptr},  // the distance the move aims at
};
// Key codes; no locals come before them, so they are locals 0 to 6.
constexpr BlockParameter kSettings[] = {
    {"Key Zoom In", HYP_KEY, "Numpad -", true},       {"Key Zoom Out", HYP_KEY, "Numpad +", true},
    {"Key Rotate Up", HYP_KEY, "Up Arrow", true},     {"Key Rotate Down", HYP_KEY, "Down Arrow", true},
    {"Key Rotate Left", HYP_KEY, "Left Arrow", true}, {"Key Rotate Right", HYP_KEY, "Right Arrow", true},
    {"Key Speed x2", HYP_KEY, "Right Shift", true},
};
// Keys used when a setting reads 0, row by row: page up, page down, up, down,
// left and right arrows, right shift. The zoom keys' fallbacks are not the
// keys their default texts name.
constexpr int kKeyFallbacks[] = {201, 209, 200, 208, 203, 205, 54};
static_assert(CountOf(kKeyFallbacks) == CountOf(kSettings));

constexpr int kInputIn = PositionOf(kInputs, kIn);
constexpr int kOutputOut = PositionOf(kOutputs, kOut);
constexpr int kTarget = PositionOf(kInParameters, "Target");
constexpr int kDistance = PositionOf(kOutParameters, "Distance");
constexpr int kKeyZoomIn = PositionOf(kSettings, "Key Zoom In");
constexpr int kKeyZoomOut = PositionOf(kSettings, "Key Zoom Out");
constexpr int kKeyRotateUp = PositionOf(kSettings, "Key Rotate Up");
constexpr int kKeyRotateDown = PositionOf(kSettings, "Key Rotate Down");
constexpr int kKeyRotateLeft = PositionOf(kSettings, "Key Rotate Left");
constexpr int kKeyRotateRight = PositionOf(kSettings, "Key Rotate Right");
constexpr int kKeySpeedX2 = PositionOf(kSettings, "Key Speed x2");

// Step per millisecond of frame time, as a fraction of the distance.
constexpr float kStepFactor = 0.001f;
constexpr float kFastStepFactor = 0.003f;  // three times the normal step, not two

int CameraOrbit(const HyBehaviorContext& context) {
  if (!context.Behavior) return HYERR_NOBEHAVIOR;
  HyBehavior& behavior = *context.Behavior;

  behavior.ActivateInput(kInputIn, false);
  behavior.ActivateOutput(kOutputOut);

  HyCamera* owner = AsCamera(behavior.GetTarget());
  if (!owner) return HYERR_NOTARGET;
  HyCamera& camera = *owner;

  int keys[CountOf(kSettings)];
  for (int i = 0; i < CountOf(kSettings); ++i) {
    keys[i] = 0;
    behavior.GetLocalParameterValue(i, &keys[i]);
    if (keys[i] == 0) keys[i] = kKeyFallbacks[i];
  }

  LuVector target = axis0;
  if (const Hy3dEntity* orbited = AsEntity(behavior.GetInputParameterObject(kTarget))) orbited->GetPosition(&target);

  // A camera aimed by its target entity is not turned: the entity is put on the point.
  Hy3dEntity* aimedAt = AimingEntityOf(camera);
  if (aimedAt) aimedAt->SetPosition(target, nullptr, false);

  LuVector position;
  camera.GetPosition(&position);
  const float d0 = Magnitude(position - target);

  // No input manager: no key is held, so the camera only keeps its distance and faces the point.
  const HyInputManager* input = InputManagerOf(context.Context);
  auto down = [&](int key) { return input && input->IsKeyDown(keys[key], 0) != 0; };

  const float s = (down(kKeySpeedX2) ? kFastStepFactor : kStepFactor) * context.DeltaTime * d0;

  LuVector sideways = axis0;
  if (down(kKeyRotateUp)) sideways.y = s;
  if (down(kKeyRotateDown)) sideways.y -= s;
  if (down(kKeyRotateLeft)) sideways.x = -s;
  if (down(kKeyRotateRight)) sideways.x += s;
  camera.Translate(sideways, &camera, false);

  camera.GetPosition(&position);
  const float d1 = Magnitude(position - target);

  // Forward by as much as the sideways move lengthened the distance: with the
  // camera facing the point this brings it back to d0.
  LuVector depth{0.0f, 0.0f, d1 - d0};
  if (down(kKeyZoomIn)) depth.z += s;
  if (down(kKeyZoomOut)) depth.z -= s;
  camera.Translate(depth, &camera, false);

  const float distance = d1 - depth.z;
  behavior.SetOutputParameterValue(kDistance, &distance, 0);

  if (!aimedAt) camera.LookAt(target, nullptr, false);
  return HYBR_OK;
}

constexpr BlockPrototype kPrototype{kCameraOrbitName, kInputs,        kOutputs,    kSettings,
                                    kInParameters,    kOutParameters, CameraOrbit, true};

}  // namespace

int CreateCameraOrbit(HyBehaviorPrototype** prototype) { return BuildPrototype(prototype, kPrototype); }
