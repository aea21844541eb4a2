// Camera Collision: keeps the view from the target to the camera that owns
// the block clear. Every frame from "On" until "Off" it casts a ray from the
// target to the camera against the scene (the target, the camera and what
// lies below either are passed through, and so is what the target stands on
// or in); when something is in the way the camera moves in at once to
// "Radius" before it, and when the way clears it eases back out to where it
// was placed with the time constant "Damping".
//
// It works on the camera as the frame has placed it so far, so it must run
// after the blocks that move its camera: the host calls instances in the
// order they were created, so create it after them (the player warns of a
// scene that does not). The camera stands moved in for the frame's picture;
// once the frame is drawn it goes back to where it was placed, so the blocks
// that place it start from their own placement next frame (a damped Follow
// keeps its own time constant). Without a render context, or when nothing
// is drawn, it stays moved in, and a camera nobody places again is taken to
// stand where it was placed last, not where this block moved it.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <span>

#include "BlockPrototype.h"
#include "hy2/Hy2.h"
#include "rigs/Rigs.h"
#include "rigs/Smoothing.h"

namespace {

constexpr const char* kInputs[] = {kOn, kOff};
constexpr const char* kOutputs[] = {kExitOn, kExitOff};
constexpr BlockParameter kInParameters[] = {
    {"Target", HYP_3DENTITY, nullptr},
    {"Radius", HYP_FLOAT, "0.2"},       // world units kept between the camera and what is in the way
    {"Damping (s)", HYP_FLOAT, "0.1"},  // time constant of the way back out; 0 is at once
};
// The camera as the block left it, kept in the instance.
constexpr BlockParameter kLocals[] = {
    {"Holding", HYP_BOOL, nullptr},            // the camera stands nearer than it was placed
    {"Distance", HYP_FLOAT, nullptr},          // from the target, while holding
    {"Placed Position", HYP_VECTOR, nullptr},  // where the blocks before this one put the camera
    {"Held Position", HYP_VECTOR, nullptr},    // where this block moved it to
};
constexpr int kInputOn = PositionOf(kInputs, kOn);
constexpr int kInputOff = PositionOf(kInputs, kOff);
constexpr int kOutputExitOn = PositionOf(kOutputs, kExitOn);
constexpr int kOutputExitOff = PositionOf(kOutputs, kExitOff);
constexpr int kTarget = PositionOf(kInParameters, "Target");
constexpr int kRadius = PositionOf(kInParameters, "Radius");
constexpr int kDamping = PositionOf(kInParameters, "Damping (s)");
constexpr int kHolding = PositionOf(kLocals, "Holding");
constexpr int kDistance = PositionOf(kLocals, "Distance");
constexpr int kPlacedPosition = PositionOf(kLocals, "Placed Position");
constexpr int kHeldPosition = PositionOf(kLocals, "Held Position");

// An easing back out that comes this near (world units) to where the camera
// was placed ends there.
constexpr float kReleased = 1e-3f;

bool Same(const LuVector& a, const LuVector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

void SetHolding(HyBehavior& behavior, int holding) { behavior.SetLocalParameterValue(kHolding, &holding); }

// How far from the target the camera may stand along the unit direction, up
// to wanted: radius before the first thing in the way, or wanted when the
// way is clear. A thing within radius behind the camera counts as in the way.
// One the ray starts in or on (met at distance 0: the floor under a target's
// feet) is passed through with what lies below it, up to kStoodOn of them.
float ClearDistance(const HyScene* scene, const Hy3dEntity& target, const HyCamera& camera, const LuVector& from,
                    const LuVector& direction, float wanted, float radius) {
  if (!scene) return wanted;
  constexpr std::size_t kStoodOn = 8;
  const Hy3dEntity* skip[2 + kStoodOn] = {&target, &camera};
  std::size_t skipped = 2;
  const float reach = wanted + std::max(radius, 0.0f);
  HyRayHit hit;
  while (scene->RayCast(from, direction, reach, HyRayFilter{std::span(skip, skipped)}, &hit)) {
    if (hit.distance > 0.0f || skipped == std::size(skip)) return std::clamp(hit.distance - radius, 0.0f, wanted);
    skip[skipped++] = hit.entity;
  }
  return wanted;
}

// After the frame is drawn: the camera goes back to where it was placed,
// unless a block after this one moved it since.
void PutBack(HyRenderContext* /*render*/, void* argument) {
  const HyBehavior& behavior = *static_cast<const HyBehavior*>(argument);
  HyCamera* owner = AsCamera(behavior.GetTarget());
  LuVector placed, held;
  behavior.GetLocalParameterValue(kPlacedPosition, &placed);
  behavior.GetLocalParameterValue(kHeldPosition, &held);
  if (owner && Same(owner->GetWorldPosition(), held)) owner->SetPosition(placed);
}

int CameraCollision(const HyBehaviorContext& context) {
  HyBehavior* behavior = context.Behavior;
  HyCamera* owner = AsCamera(behavior->GetTarget());
  if (!owner) return HYERR_NOTARGET;

  if (behavior->IsInputActive(kInputOff)) {
    behavior->ActivateInput(kInputOff, false);
    SetHolding(*behavior, 0);  // the camera stays where it is
    behavior->ActivateOutput(kOutputExitOff);
    return HYBR_OK;
  }
  int holding = 0;
  behavior->GetLocalParameterValue(kHolding, &holding);
  if (behavior->IsInputActive(kInputOn)) {
    behavior->ActivateInput(kInputOn, false);
    holding = 0;  // a fresh start from where the camera is
    behavior->ActivateOutput(kOutputExitOn);
  }

  const Hy3dEntity* target = AsEntity(behavior->GetInputParameterObject(kTarget));
  if (!target) return HYERR_NOINPUTOBJECT;
  float radius = 0.2f;  // world units
  behavior->GetInputParameterValue(kRadius, &radius);
  float damping = 0.1f;  // seconds
  behavior->GetInputParameterValue(kDamping, &damping);

  // Where the camera was placed this frame; still where this block held it
  // means nobody placed it again, and it stands where it was placed before.
  LuVector placed = owner->GetWorldPosition();
  LuVector held;
  behavior->GetLocalParameterValue(kHeldPosition, &held);
  if (holding && Same(placed, held)) behavior->GetLocalParameterValue(kPlacedPosition, &placed);
  behavior->SetLocalParameterValue(kPlacedPosition, &placed);

  const LuVector from = target->GetWorldPosition();
  const float wanted = Magnitude(placed - from);
  float distance = wanted;
  if (wanted > 0.0f) {
    const LuVector direction = (placed - from) * (1.0f / wanted);
    distance = ClearDistance(context.Context ? &context.Context->GetScene() : nullptr, *target, *owner, from, direction,
                             wanted, radius);
    // In at once, back out with the time constant.
    float last = distance;
    behavior->GetLocalParameterValue(kDistance, &last);
    if (holding && distance > last) distance = last + (distance - last) * SmoothingShare(context.DeltaTime, damping);
    held = from + direction * distance;
  }
  if (distance > wanted - kReleased) {
    if (holding) owner->SetPosition(placed);
    SetHolding(*behavior, 0);
    return HYBR_ACTIVATENEXTFRAME;
  }
  owner->SetPosition(held);
  held = owner->GetWorldPosition();  // as the camera stores it, for the test above
  behavior->SetLocalParameterValue(kHeldPosition, &held);
  behavior->SetLocalParameterValue(kDistance, &distance);
  SetHolding(*behavior, 1);
  if (context.CurrentRenderContext) context.CurrentRenderContext->AddPostRenderCallback(PutBack, behavior, 1);
  return HYBR_ACTIVATENEXTFRAME;
}

constexpr BlockPrototype kPrototype{kCameraCollisionName, kInputs, kOutputs,        kLocals,
                                    kInParameters,        {},      CameraCollision, true};

}  // namespace

int CreateCameraCollision(HyBehaviorPrototype** prototype) { return BuildPrototype(prototype, kPrototype); }
