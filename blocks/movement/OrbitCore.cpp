// The orbit engine, its block callback and the driver steps the three device
// orbits share.
#include "movement/OrbitCore.h"

#include <algorithm>
#include <cmath>

#include "BlockPrototype.h"
#include "hy2/HyContext.h"
#include "hy2/HyObjects.h"
#include "movement/OrbitAim.h"

namespace {

constexpr int kFalse = 0;
constexpr int kTrue = 1;

// fmod with the sign of the dividend, by the full turn in double precision.
// An angle already within a turn is its own remainder (fmod is exact), which is
// every frame but the few that cross a full turn, so only those call fmod.
float WrapAngle(float radians) {
  const double angle = static_cast<double>(radians);
  return std::abs(angle) < kOrbitFullTurn ? radians : static_cast<float>(std::fmod(angle, kOrbitFullTurn));
}

float AcosClamped(float cosine) { return std::acos(std::clamp(cosine, -1.0f, 1.0f)); }

bool NoHorizontalPart(const LuVector& v) { return v.x * v.x + v.z * v.z == 0.0f; }

LuVector Horizontal(LuVector v) {
  v.y = 0.0f;
  return v;
}

// The horizontal direction behind the view of a camera straight above or
// below its target: backward (-forward) for a camera looking level, downward
// (-up) for one looking straight up or down; whichever has the longer
// horizontal part (forward and up are perpendicular, so one always has one).
// An upside-down camera has H0 turned by pi afterwards; the direction is turned
// here beforehand, so that the pole is left the same way whichever sign the
// nearly-zero y of its up vector happens to have.
LuVector BehindTheView(const HyCamera& camera, const Hy3dEntity* ref, bool upsideDown) {
  LuVector forward, up;
  camera.GetAxes(&forward, &up, nullptr, ref);
  const LuVector backward = Horizontal(-forward);
  const LuVector downward = Horizontal(-up);
  const LuVector behind = Dot(backward, backward) >= Dot(downward, downward) ? backward : downward;
  return upsideDown ? -behind : behind;
}

// (H0, V0, R0) of the camera as it stands now, around target in ref's frame.
//
// Where the direction from the target gives no angle, the camera's own axes
// stand in, so that whatever the driver does next moves the camera smoothly
// from where it is and it keeps facing the way it faces:
// - camera on the target (R0 = 0): the direction is the camera's backward
//   axis, so zooming out backs it away along its line of sight;
// - camera straight above or below the target (no horizontal direction): H0 is
//   the azimuth of BehindTheView, so a vertical turn leaves the pole towards
//   the bottom of the view (or behind the camera when it looks level).
// Every angle stays finite: cosines are limited to [-1, 1] before acos.
LuVector MeasureStart(const HyCamera& camera, const LuVector& target, const Hy3dEntity* ref) {
  LuVector position;
  camera.GetPosition(&position, ref);
  LuVector d = position - target;
  const float r0 = Magnitude(d);

  // Upside down (up vector in world coordinates below the horizon): the same
  // point, reached over the pole, so that the orbit turns the way the view shows.
  LuVector worldUp;
  camera.GetAxes(nullptr, &worldUp, nullptr, nullptr);
  const bool upsideDown = worldUp.y < 0.0f;

  if (r0 == 0.0f) {
    LuVector forward;
    camera.GetAxes(&forward, nullptr, nullptr, ref);
    d = -forward;
  }
  Normalize(d);
  float v0 = AcosClamped(Dot(d, axisY));

  d = Horizontal(d);
  if (NoHorizontalPart(d)) d = BehindTheView(camera, ref, upsideDown);
  Normalize(d);
  float h0 = AcosClamped(Dot(d, axisX));
  if (Dot(d, axisZ) < 0.0f) h0 = -h0;

  if (upsideDown) {
    h0 += kOrbitPi;
    v0 = -v0;
    h0 = WrapAngle(h0);
  }
  return {h0, v0, r0};
}

float ReadFloat(const HyBehavior& behavior, int parameter, float fallback) {
  float value = fallback;
  behavior.GetInputParameterValue(parameter, &value);
  return value;
}

int ReadInt(const HyBehavior& behavior, int local, int fallback) {
  int value = fallback;
  behavior.GetLocalParameterValue(local, &value);
  return value;
}

LuVector ReadVectorLocal(const HyBehavior& behavior, int local) {
  LuVector value;
  behavior.GetLocalParameterValue(local, &value);
  return value;
}

void WriteVectorLocal(HyBehavior& behavior, int local, const LuVector& value) {
  behavior.SetLocalParameterValue(local, &value);
}

void WriteStopping(HyBehavior& behavior, int stopping) { behavior.SetLocalParameterValue(kOrbitStopping, &stopping); }

// The four angle bounds and the two zoom bounds, radians and distance units.
struct AngleLimits {
  float minHorizontal, maxHorizontal, minVertical, maxVertical;
};
struct ZoomLimits {
  float zoomMin, zoomMax;
};

AngleLimits ReadAngleLimits(const HyBehavior& behavior) {
  AngleLimits limits{};
  limits.minHorizontal = ReadFloat(behavior, kOrbitMinHorizontal, -1.57f);
  limits.maxHorizontal = ReadFloat(behavior, kOrbitMaxHorizontal, 1.57f);
  limits.minVertical = ReadFloat(behavior, kOrbitMinVertical, -1.57f);
  limits.maxVertical = ReadFloat(behavior, kOrbitMaxVertical, 1.57f);
  return limits;
}

ZoomLimits ReadZoomLimits(const HyBehavior& behavior) {
  ZoomLimits limits{};
  limits.zoomMin = ReadFloat(behavior, kOrbitZoomMin, -40.0f);
  limits.zoomMax = ReadFloat(behavior, kOrbitZoomMax, 10.0f);
  return limits;
}

// The bounded-step rules, in floats.
// x + min(s, bound - x): a value above the bound comes back onto it.
float StepUpTo(float x, float step, float bound) { return x + std::min(step, bound - x); }
// x - min(s, x - bound): a value below the bound comes back onto it.
float StepDownTo(float x, float step, float bound) { return x - std::min(step, x - bound); }
// Upper bound first, then lower: when the bounds cross, the lower one wins.
float ClampToLimits(float x, float lower, float upper) {
  if (!(x < upper)) x = upper;
  if (!(x > lower)) x = lower;
  return x;
}

// Turns the camera towards the target point, or, for a target camera with a
// target entity, puts that entity on the point (its children stay in place).
// A camera r from the point in world coordinates turns as LookAt would turn
// it, from the angles (FacingTheCentre); LookAt itself turns it in a
// referential's frame (the roll is kept against the world vertical), at or
// beyond the point, where LookAt would not turn it (a point on the camera),
// and near the vertical.
void Aim(HyCamera& camera, const LuVector& target, const Hy3dEntity* ref, const OrbitAngles& angles,
         const LuVector& position, float r) {
  if (Hy3dEntity* aimedAt = AimingEntityOf(camera)) {
    aimedAt->SetPosition(target, ref, true);
    return;
  }
  const float squared = Dot(position, position);  // not finite: LookAt refuses as it does
  const bool turnable = !ref && r > 0.0f && std::isfinite(squared) && r * r > 1e-12f * std::max(1.0f, squared);
  if (HyQuat facing; turnable && FacingTheCentre(camera.GetRotation(), angles, facing)) {
    camera.SetRotation(facing);
  } else {
    camera.LookAt(target, ref, false);
  }
}

}  // namespace

// --- Host look-ups ---

const HyInputManager* InputManagerOf(HyContext* context) {
  HyBaseManager* manager = context ? context->GetManagerByGuid(HY_INPUT_MANAGER_GUID) : nullptr;
  return static_cast<const HyInputManager*>(manager);
}

Hy3dEntity* AimingEntityOf(HyCamera& camera) {
  HyTargetCamera* aimed = AsTargetCamera(&camera);
  return aimed ? aimed->GetCameraTarget() : nullptr;
}

// --- Driver steps ---

int ReadLimits(const HyBehavior& behavior) { return ReadInt(behavior, kOrbitLimits, kTrue); }

float ReadMoveStep(const HyBehavior& behavior, float frameTimeMs) {
  return ReadFloat(behavior, kOrbitMoveSpeed, 0.87f) * frameTimeMs * kOrbitFrameScale;
}

float ReadZoomStep(const HyBehavior& behavior, float frameTimeMs, float scale) {
  return ReadFloat(behavior, kOrbitZoomSpeed, 40.0f) * frameTimeMs * scale;
}

void ReturnToRest(LuVector& rotation, const HyBehavior& behavior, float frameTimeMs, int returns) {
  if (returns == 0 || (rotation.x == 0.0f && rotation.y == 0.0f)) return;
  const float g = ReadFloat(behavior, kOrbitReturnSpeed, 1.75f) * frameTimeMs * kOrbitFrameScale;
  for (float* offset : {&rotation.x, &rotation.y}) {
    if (*offset < 0.0f) *offset += std::min(g, -*offset);
    if (*offset > 0.0f) *offset -= std::min(g, *offset);
  }
}

void StepAngles(LuVector& rotation, const HyBehavior& behavior, int limits, float step, OrbitHeldTurn held) {
  if (limits != 0) {
    const AngleLimits bounds = ReadAngleLimits(behavior);
    if (held.raiseH) rotation.x = StepUpTo(rotation.x, step, bounds.maxHorizontal);
    if (held.lowerH) rotation.x = StepDownTo(rotation.x, step, bounds.minHorizontal);
    if (held.raiseV) rotation.y = StepUpTo(rotation.y, step, bounds.maxVertical);
    if (held.lowerV) rotation.y = StepDownTo(rotation.y, step, bounds.minVertical);
  } else {
    if (held.raiseH) rotation.x += step;
    if (held.lowerH) rotation.x -= step;
    if (held.raiseV) rotation.y += step;
    if (held.lowerV) rotation.y -= step;
  }
}

void MoveAngles(LuVector& rotation, const HyBehavior& behavior, int limits, float dh, float dv) {
  rotation.x += dh;
  rotation.y += dv;
  if (limits != 0) {
    const AngleLimits bounds = ReadAngleLimits(behavior);
    rotation.x = ClampToLimits(rotation.x, bounds.minHorizontal, bounds.maxHorizontal);
    rotation.y = ClampToLimits(rotation.y, bounds.minVertical, bounds.maxVertical);
  }
}

void StepZoom(LuVector& rotation, const HyBehavior& behavior, float frameTimeMs, int limits, bool zoomIn,
              bool zoomOut) {
  if (!zoomIn && !zoomOut) return;
  const float step = ReadZoomStep(behavior, frameTimeMs, kOrbitFrameScale);
  if (limits != 0) {
    const ZoomLimits bounds = ReadZoomLimits(behavior);
    if (zoomIn) rotation.z = StepDownTo(rotation.z, step, -bounds.zoomMax);
    if (zoomOut) rotation.z = StepUpTo(rotation.z, step, -bounds.zoomMin);
  } else {
    if (zoomIn) rotation.z -= step;
    if (zoomOut) rotation.z += step;
  }
}

void MoveZoom(LuVector& rotation, const HyBehavior& behavior, int limits, float dr) {
  rotation.z += dr;
  if (limits != 0) {
    const ZoomLimits bounds = ReadZoomLimits(behavior);
    rotation.z = ClampToLimits(rotation.z, -bounds.zoomMax, -bounds.zoomMin);
  }
}

// --- Prototype and callback ---

namespace {

// The part of the prototype the three device orbits share.
void FillOrbitPrototype(HyBehaviorPrototype& prototype) {
  DeclareInputs(prototype, kOrbitInputs);
  DeclareOutputs(prototype, kOrbitOutputs);
  DeclareInParameters(prototype, kOrbitInParameters);
  DeclareLocalsAndSettings(prototype, kOrbitLocals);
  prototype.SetFlags(1);
  prototype.SetBehaviorFlags(HYBEHAVIOR_TARGETABLE);
}

}  // namespace

int BuildOrbitPrototype(HyBehaviorPrototype** out, const OrbitPrototype& block) {
  HyBehaviorPrototype* prototype = CreateHyBehaviorPrototype(block.name);
  if (!prototype) return HY_CREATE_NOPROTOTYPE;
  FillOrbitPrototype(*prototype);
  DeclareInputs(*prototype, block.inputs);
  DeclareOutputs(*prototype, block.outputs);
  DeclareLocalsAndSettings(*prototype, block.settings);
  prototype->SetFunction(block.function);
  prototype->SetBehaviorCallbackFct(block.callback, kOrbitCallbackMask, nullptr);
  *out = prototype;
  return HY_CREATE_OK;
}

void ForgetOrbitStart(HyBehavior& behavior) {
  WriteVectorLocal(behavior, kOrbitInitial, {kOrbitNotStarted, kOrbitNotStarted, kOrbitNotStarted});
}

int EnableReturnParameters(HyBehavior& behavior) {
  const int returns = ReadInt(behavior, kOrbitReturns, kTrue);
  behavior.EnableInputParameter(kOrbitReturnSpeed, returns != 0);
  return returns;
}

void EnableLimitParameters(HyBehavior& behavior) {
  const bool limits = ReadInt(behavior, kOrbitLimits, kTrue) != 0;
  for (int parameter :
       {kOrbitMinHorizontal, kOrbitMaxHorizontal, kOrbitMinVertical, kOrbitMaxVertical, kOrbitZoomMin, kOrbitZoomMax}) {
    behavior.EnableInputParameter(parameter, limits);
  }
}

int OrbitCallback(const HyBehaviorContext& context) {
  if (!context.Behavior) return 0;
  HyBehavior& behavior = *context.Behavior;
  switch (context.CallbackMessage) {
    case HYMSG_RESET:
    case HYMSG_SCENEACTIVATED: ForgetOrbitStart(behavior); break;
    case HYMSG_SETTINGSEDITED:
      EnableReturnParameters(behavior);
      EnableLimitParameters(behavior);
      break;
    default: break;
  }
  return 0;
}

// --- Engine ---

int RunOrbit(const HyBehaviorContext& context, OrbitDriver driver) {
  if (!context.Behavior) return HYERR_NOBEHAVIOR;
  HyBehavior& behavior = *context.Behavior;

  const int returns = ReadInt(behavior, kOrbitReturns, kTrue);

  if (behavior.IsInputActive(kOrbitInputOff)) {
    behavior.ActivateInput(kOrbitInputOff, false);
    const LuVector initial = ReadVectorLocal(behavior, kOrbitInitial);
    if (returns == 0 || initial.x == kOrbitNotStarted) {
      behavior.ActivateOutput(kOrbitOutputExitOff);
      ForgetOrbitStart(behavior);
      return HYBR_OK;
    }
    WriteStopping(behavior, kTrue);
  }

  HyCamera* camera = AsCamera(behavior.GetTarget());
  if (!camera) return HYERR_NOTARGET;

  LuVector target = axis0;
  behavior.GetInputParameterValue(kOrbitTargetPosition, &target);
  const Hy3dEntity* ref = AsEntity(behavior.GetInputParameterObject(kOrbitTargetReferential));

  if (behavior.IsInputActive(kOrbitInputOn)) {
    behavior.ActivateInput(kOrbitInputOn, false);
    behavior.ActivateOutput(kOrbitOutputExitOn);
    WriteVectorLocal(behavior, kOrbitInitial, MeasureStart(*camera, target, ref));
    WriteVectorLocal(behavior, kOrbitRotation, axis0);
    WriteStopping(behavior, kFalse);
    return HYBR_ACTIVATENEXTFRAME;
  }

  LuVector initial = ReadVectorLocal(behavior, kOrbitInitial);
  LuVector rotation = ReadVectorLocal(behavior, kOrbitRotation);
  int stopping = ReadInt(behavior, kOrbitStopping, kFalse);

  // No start to orbit about (a "Resume" before any "On", or a reset while the
  // block runs): take the start from where the camera stands now, as "On"
  // would, but without firing "Exit On" and leaving "Stopping" as it is, so a
  // return under way ends here, at the new rest. Used as they stand, the
  // marker's numbers would throw the camera millions of units away.
  if (initial.x == kOrbitNotStarted) {
    initial = MeasureStart(*camera, target, ref);
    rotation = axis0;
    WriteVectorLocal(behavior, kOrbitInitial, initial);
  }

  driver(rotation, behavior, InputManagerOf(context.Context), context.DeltaTime, returns, stopping);

  rotation.x = WrapAngle(rotation.x);
  rotation.y = WrapAngle(rotation.y);
  WriteVectorLocal(behavior, kOrbitRotation, rotation);

  const float h = rotation.x + initial.x;
  const float v = rotation.y + initial.y;
  const float r = rotation.z + initial.z;
  const OrbitAngles angles = OrbitAnglesOf(h, v);
  const LuVector position = target + r * angles.Direction();
  camera->SetPosition(position, ref, false);
  Aim(*camera, target, ref, angles, position, r);

  if (stopping != 0 && rotation.x == 0.0f && rotation.y == 0.0f) {
    behavior.ActivateOutput(kOrbitOutputExitOff);
    return HYBR_OK;
  }
  return HYBR_ACTIVATENEXTFRAME;
}
