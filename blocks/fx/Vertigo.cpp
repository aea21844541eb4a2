// Vertigo: the dolly-zoom effect. Over "Number of Frames" steps the camera
// travels along its own Z axis towards ("Forward") or away from the focal
// entity, and after every step its field of view is recomputed so that the
// view's half-width at the focal entity's depth stays what it was at the
// start. "In" prepares the effect and fires "Loop Out"; each "Loop In" does one
// step and fires "Loop Out" again, or "Out" after the last one. How far the
// camera has got after each step follows "Progression Curve" from x = 0 to 1.
#include <cmath>
#include <iterator>

#include "BlockPrototype.h"
#include "Blocks.h"
#include "hy2/Hy2.h"

namespace {

constexpr char kLoopIn[] = "Loop In";
constexpr char kLoopOut[] = "Loop Out";
constexpr const char* kInputs[] = {kIn, kLoopIn};
constexpr const char* kOutputs[] = {kOut, kLoopOut};
// The effect's state between steps, declared without names or defaults.
enum Local : int {
  kFramesRemaining,  // int
  kHalfWidth,        // float, world units: half the view's width at the focal depth
  kCurvePosition,    // float, where the curve is sampled next
  kCurveStep,        // float, 1 / "Number of Frames"
  kMovement,         // vector: the camera's full travel in its own frame
  kLocalCount
};
constexpr BlockParameter kLocals[] = {
    {nullptr, HYP_INT, nullptr},   {nullptr, HYP_FLOAT, nullptr},  {nullptr, HYP_FLOAT, nullptr},
    {nullptr, HYP_FLOAT, nullptr}, {nullptr, HYP_VECTOR, nullptr},
};
static_assert(std::size(kLocals) == kLocalCount);
constexpr BlockParameter kInParameters[] = {
    {"Focal Point", HYP_3DENTITY, nullptr},
    {"Number of Frames", HYP_INT, "100"},
    {"Forward", HYP_BOOL, "TRUE"},
    {"Distortion Amount", HYP_PERCENTAGE, "50"},
    {"Progression Curve", HYP_2DCURVE, nullptr},
};
constexpr int kInputIn = PositionOf(kInputs, kIn);
constexpr int kInputLoopIn = PositionOf(kInputs, kLoopIn);
constexpr int kOutputOut = PositionOf(kOutputs, kOut);
constexpr int kOutputLoopOut = PositionOf(kOutputs, kLoopOut);
constexpr int kFocalPoint = PositionOf(kInParameters, "Focal Point");
constexpr int kNumberOfFrames = PositionOf(kInParameters, "Number of Frames");
constexpr int kForward = PositionOf(kInParameters, "Forward");
constexpr int kDistortionAmount = PositionOf(kInParameters, "Distortion Amount");
constexpr int kProgressionCurve = PositionOf(kInParameters, "Progression Curve");

// Used when the host has no value; these three are declared with a default
// text, so only an author who cleared one meets them: the declared defaults.
constexpr int kFramesFallback = 100;
constexpr int kForwardFallback = 1;
constexpr float kDistortionFallback = 0.5f;

const Hy3dEntity* FocalEntity(const HyBehavior& behavior) {
  return AsEntity(behavior.GetInputParameterObject(kFocalPoint));
}

// Where the focal entity stands in the camera's own frame: p.z is its depth.
LuVector FocalPosition(const Hy3dEntity& focal, const HyCamera& camera) {
  LuVector p(0.0f, 0.0f, 0.0f);
  focal.GetPosition(&p, &camera);
  return p;
}

// Whether the point lies in the camera's plane (z = 0). Rounding in the
// camera's rotation leaves a point that stands beside it at a tiny depth
// rather than exactly 0, so the test allows for that: an angle of at most
// 1e-5 radians off the plane counts as in it. The distance is taken in double,
// where no square of a float overflows, so a far point is never in the plane.
bool InCameraPlane(const LuVector& p) {
  constexpr double kPlaneAngle = 1e-5;  // radians
  const double x = p.x, y = p.y, z = p.z;
  return std::fabs(z) <= kPlaneAngle * std::sqrt(x * x + y * y + z * z);
}

// Ends the effect at once: no effect under way, "Out" fired, camera untouched.
int FinishAtOnce(HyBehavior& behavior) {
  const int none = 0;
  behavior.SetLocalParameterValue(kFramesRemaining, &none, 0);
  behavior.ActivateInput(kInputIn, false);
  behavior.ActivateOutput(kOutputOut, true);
  return HYBR_OK;
}

int StartStep(HyBehavior& behavior, const HyCamera& camera) {
  int frames = kFramesFallback;
  behavior.GetInputParameterValue(kNumberOfFrames, &frames);
  const Hy3dEntity* focal = FocalEntity(behavior);
  if (!focal) return HYERR_NOINPUTOBJECT;
  const LuVector p = FocalPosition(*focal, camera);
  const float z = p.z;

  float e = kDistortionFallback;  // fraction of the focal depth
  behavior.GetInputParameterValue(kDistortionAmount, &e);
  int forward = kForwardFallback;
  behavior.GetInputParameterValue(kForward, &forward);

  // Backwards the travel is e / (1 - e) of the depth away from the entity, the
  // exact inverse of the forward effect with the same amount.
  float d = z;
  if (forward == 0) {
    e = e / (1.0f - e);
    d = -z;
  }
  const LuVector movement(0.0f, 0.0f, d * e);
  const float halfWidth = std::tan(camera.GetFieldOfView() / 2.0f) * std::fabs(d);

  // Any field of view the camera holds is used as the formula takes it: 0, a
  // negative one or one beyond pi gives the half-width and the fields of view
  // that follow from it. The effect ends at once only where it has nothing to
  // count or to frame: fewer than one frame, a travel with no finite length
  // (100 % backwards), the focal entity in the camera's plane (no depth to
  // keep the width at), or a half-width that overflows the float range.
  if (frames < 1 || !std::isfinite(movement.z) || InCameraPlane(p) || !std::isfinite(halfWidth)) {
    return FinishAtOnce(behavior);
  }

  const float position = 0.0f;
  const float step = 1.0f / static_cast<float>(frames);
  behavior.SetLocalParameterValue(kFramesRemaining, &frames, 0);
  behavior.SetLocalParameterValue(kHalfWidth, &halfWidth, 0);
  behavior.SetLocalParameterValue(kCurvePosition, &position, 0);
  behavior.SetLocalParameterValue(kCurveStep, &step, 0);
  behavior.SetLocalParameterValue(kMovement, &movement, 0);

  behavior.ActivateInput(kInputIn, false);
  behavior.ActivateOutput(kOutputLoopOut, true);
  return HYBR_OK;
}

int LoopStep(HyBehavior& behavior, HyCamera& camera, int frames) {
  behavior.ActivateInput(kInputLoopIn, false);
  // No effect under way (a "Loop In" before any "In", or after the last
  // step): nothing to do, and nothing fired, so a loop linked back to "Loop
  // In" stops here instead of running on with no end.
  if (frames < 1) return HYBR_OK;

  const Hy2dCurve* curve = nullptr;
  behavior.GetInputParameterValue(kProgressionCurve, &curve);
  float halfWidth = 0.0f;
  behavior.GetLocalParameterValue(kHalfWidth, &halfWidth);
  float x = 0.0f;
  behavior.GetLocalParameterValue(kCurvePosition, &x);
  float step = 0.0f;
  behavior.GetLocalParameterValue(kCurveStep, &step);
  LuVector movement(0.0f, 0.0f, 0.0f);
  behavior.GetLocalParameterValue(kMovement, &movement);

  // Without a curve the travel progresses evenly, as along y = x.
  const float next = x + step;
  const float dy = curve ? curve->GetY(next) - curve->GetY(x) : next - x;
  camera.Translate(movement * dy, &camera, false);

  const Hy3dEntity* focal = FocalEntity(behavior);
  if (!focal) return HYERR_NOINPUTOBJECT;
  // The depth is read after the move, so a focal entity that moves itself is
  // followed. In the camera's plane no field of view frames it: the current
  // one is kept.
  const LuVector p = FocalPosition(*focal, camera);
  if (!InCameraPlane(p)) camera.SetFieldOfView(2.0f * std::atan(halfWidth / std::fabs(p.z)));

  --frames;
  behavior.SetLocalParameterValue(kFramesRemaining, &frames, 0);
  behavior.SetLocalParameterValue(kCurvePosition, &next, 0);
  behavior.ActivateOutput(frames != 0 ? kOutputLoopOut : kOutputOut, true);
  return HYBR_OK;
}

int Vertigo(const HyBehaviorContext& context) {
  HyBehavior* behavior = context.Behavior;
  HyCamera* camera = AsCamera(behavior->GetTarget());
  if (!camera) return HYERR_NOTARGET;

  int frames = 0;
  behavior->GetLocalParameterValue(kFramesRemaining, &frames);
  // "In" wins over "Loop In" in the same call and restarts a running effect.
  if (behavior->IsInputActive(kInputIn)) return StartStep(*behavior, *camera);
  return LoopStep(*behavior, *camera, frames);
}

constexpr BlockPrototype kPrototype{kVertigoName, kInputs, kOutputs, kLocals, kInParameters, {}, Vertigo, true};

}  // namespace

int CreateVertigo(HyBehaviorPrototype** prototype) { return BuildPrototype(prototype, kPrototype); }
