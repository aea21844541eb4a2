// Camera Collision: keeps the view from the target to the camera that owns
// the block clear, for a camera of "Radius". Every frame from "On" until
// "Off" it sweeps a sphere of that radius from the target to the camera
// against the scene (the target, the camera and what lies below either are
// passed through, and so is what the sphere starts in: what the target
// stands on or in). When something is in the way, or within the radius of
// the camera with the sight line clear, and has been for "Minimum Occlusion
// (ms)", the camera goes where "Strategy" puts it: pulled forward along the
// sight line until the sphere touches nothing, or as far in at its own
// height, or round the target and up at its own distance. It eases there
// with "Damping (s)", but never stands where the sphere meets something on
// the way from the target: there it is pulled forward at once. When the way
// clears it eases back out to where it was placed with "Return Damping (s)".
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
#include "OnOff.h"
#include "rigs/RigEnums.h"
#include "rigs/Rigs.h"
#include "rigs/Smoothing.h"

namespace {

constexpr BlockParameter kInParameters[] = {
    {"Target", HYP_3DENTITY, nullptr},
    {"Radius", HYP_FLOAT, "0.2"},                // world units: the camera's, kept clear of what is in the way
    {"Damping (s)", HYP_FLOAT, "0.1"},           // time constant of the way to where the strategy puts it
    {"Minimum Occlusion (ms)", HYP_FLOAT, "0"},  // what is in the way for less is ignored
    {"Strategy", kCollisionStrategyType, "Pull Forward"},
    {"Return Damping (s)", HYP_FLOAT, "0.1"},  // time constant of the way back out; 0 is at once
};
// The camera as the block left it, kept in the instance.
constexpr BlockParameter kLocals[] = {
    {"Holding", HYP_BOOL, nullptr},            // the camera stands elsewhere than it was placed
    {"Held Offset", HYP_VECTOR, nullptr},      // from the target, while holding
    {"Placed Position", HYP_VECTOR, nullptr},  // where the blocks before this one put the camera
    {"Held Position", HYP_VECTOR, nullptr},    // where this block moved it to
    {"Occluded (ms)", HYP_FLOAT, nullptr},     // how long the way has been in the way without a break
};
constexpr int kTarget = PositionOf(kInParameters, "Target");
constexpr int kRadius = PositionOf(kInParameters, "Radius");
constexpr int kDamping = PositionOf(kInParameters, "Damping (s)");
constexpr int kMinimumOcclusion = PositionOf(kInParameters, "Minimum Occlusion (ms)");
constexpr int kStrategy = PositionOf(kInParameters, "Strategy");
constexpr int kReturnDamping = PositionOf(kInParameters, "Return Damping (s)");
constexpr int kHolding = PositionOf(kLocals, "Holding");
constexpr int kHeldOffset = PositionOf(kLocals, "Held Offset");
constexpr int kPlacedPosition = PositionOf(kLocals, "Placed Position");
constexpr int kHeldPosition = PositionOf(kLocals, "Held Position");
constexpr int kOccluded = PositionOf(kLocals, "Occluded (ms)");

// An easing back out that comes this near (world units) to where the camera
// was placed ends there; a way this much short of its length counts as clear.
constexpr float kReleased = 1e-3f;
// Preserve Distance raises the camera round the target in these steps, up to the last.
constexpr float kRaiseStep = 0.17453293f;  // 10 degrees
constexpr int kRaiseSteps = 8;

bool Same(const LuVector& a, const LuVector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

void SetHolding(HyBehavior& behavior, int holding) { behavior.SetLocalParameterValue(kHolding, &holding); }

// The sweeps of one frame: from the target, past what it and the camera carry.
struct Sweeper {
  const HyScene* scene;
  const Hy3dEntity& target;
  const HyCamera& camera;
  LuVector from;
  float radius;

  // How far along offset from the target the camera's sphere goes before it
  // touches something: all of it when the way is clear. What the sphere
  // starts in or on (the floor under a target's feet) is passed through with
  // what lies below it, up to kStoodOn of them.
  float Clear(const LuVector& offset) const {
    const float wanted = Magnitude(offset);
    if (!scene || !(wanted > 0.0f)) return wanted;
    constexpr std::size_t kStoodOn = 8;
    const Hy3dEntity* skip[2 + kStoodOn] = {&target, &camera};
    std::size_t skipped = 2;
    const LuVector direction = offset * (1.0f / wanted);
    HyRayHit hit;
    while (scene->SphereCast(from, direction, radius, wanted, HyRayFilter{std::span(skip, skipped)}, &hit)) {
      if (hit.distance > 0.0f || skipped == std::size(skip)) return std::clamp(hit.distance, 0.0f, wanted);
      skip[skipped++] = hit.entity;
    }
    return wanted;
  }
  bool IsClear(const LuVector& offset) const { return Clear(offset) > Magnitude(offset) - kReleased; }
  // The offset cut back to where the sphere first touches.
  LuVector PulledForward(const LuVector& offset) const {
    const float wanted = Magnitude(offset);
    return wanted > 0.0f ? offset * (Clear(offset) / wanted) : offset;
  }
};

// Where the strategy puts the camera (an offset from the target) when its
// placed offset is in the way.
LuVector StrategyOffset(const Sweeper& sweeper, const LuVector& placed, int strategy) {
  const LuVector forward = sweeper.PulledForward(placed);
  if (strategy == kPreserveHeight) {
    // As far in across as the sight line allows, at the height it was placed.
    const float share = Magnitude(forward) / Magnitude(placed);
    return {placed.x * share, placed.y, placed.z * share};
  }
  if (strategy == kPreserveDistance) {
    // Raised round the target about the level axis across the offset until the way is clear.
    LuVector axis{placed.z, 0.0f, -placed.x};  // world up x offset
    const float across = Magnitude(axis);
    if (across > 1e-6f) {
      axis = axis * (1.0f / across);
      for (int step = 1; step <= kRaiseSteps; ++step) {
        const float angle = -kRaiseStep * static_cast<float>(step);  // about axis, negative raises
        const float c = std::cos(angle), s = std::sin(angle);
        const LuVector raised = placed * c + Cross(axis, placed) * s + axis * (Dot(axis, placed) * (1.0f - c));
        if (raised.y > placed.y && sweeper.IsClear(raised)) return raised;
      }
    }
  }
  return forward;
}

// After the frame is drawn: the camera goes back by as far as this block
// moved it, to where it was placed. One moved since keeps that move: a shake
// listed before this block takes its offset off first, from where this block
// held the camera, and the two undone in either order leave it unshaken.
void PutBack(HyRenderContext* /*render*/, void* argument) {
  const HyBehavior& behavior = *static_cast<const HyBehavior*>(argument);
  HyCamera* owner = AsCamera(behavior.GetTarget());
  if (!owner) return;
  LuVector placed, held;
  behavior.GetLocalParameterValue(kPlacedPosition, &placed);
  behavior.GetLocalParameterValue(kHeldPosition, &held);
  const LuVector now = owner->GetWorldPosition();
  owner->SetPosition(Same(now, held) ? placed : now - (held - placed));
}

int CameraCollision(const HyBehaviorContext& context) {
  HyBehavior* behavior = context.Behavior;
  HyCamera* owner = AsCamera(behavior->GetTarget());
  if (!owner) return HYERR_NOTARGET;

  // "On" is a fresh start from where the camera is; "Off" leaves it where it is.
  const bool fresh = behavior->IsInputActive(kOnOffOn);
  if (!StaysOn(*behavior, kHolding)) return HYBR_OK;
  int holding = 0;
  if (!fresh) behavior->GetLocalParameterValue(kHolding, &holding);

  const Hy3dEntity* target = AsEntity(behavior->GetInputParameterObject(kTarget));
  if (!target) return HYERR_NOINPUTOBJECT;
  const float radius = std::max(InputOr(*behavior, kRadius, 0.2f), 0.0f);  // world units
  const float damping = InputOr(*behavior, kDamping, 0.1f);                // seconds
  const float minimum = InputOr(*behavior, kMinimumOcclusion, 0.0f);       // ms
  const int strategy = InputOr(*behavior, kStrategy, static_cast<int>(kPullForward));
  const float returnDamping = InputOr(*behavior, kReturnDamping, 0.1f);  // seconds
  const float ms = context.DeltaTime;

  // Where the camera was placed this frame; still where this block held it
  // means nobody placed it again, and it stands where it was placed before.
  LuVector placed = owner->GetWorldPosition();
  LuVector held;
  behavior->GetLocalParameterValue(kHeldPosition, &held);
  if (holding && Same(placed, held)) behavior->GetLocalParameterValue(kPlacedPosition, &placed);
  behavior->SetLocalParameterValue(kPlacedPosition, &placed);

  const Sweeper sweeper{context.Context ? &context.Context->GetScene() : nullptr, *target, *owner,
                        target->GetWorldPosition(), radius};
  const LuVector placedOffset = placed - sweeper.from;
  LuVector heldOffset = placedOffset;
  if (holding) behavior->GetLocalParameterValue(kHeldOffset, &heldOffset);

  // In the way for long enough: towards the strategy's place; else back out.
  float occluded = 0.0f;
  if (!fresh) behavior->GetLocalParameterValue(kOccluded, &occluded);
  const bool placedClear = sweeper.IsClear(placedOffset);
  occluded = placedClear ? 0.0f : occluded + ms;
  behavior->SetLocalParameterValue(kOccluded, &occluded);
  const bool avoiding = occluded > 0.0f && !(occluded < minimum);
  LuVector offset;
  if (avoiding) {
    const LuVector goal = StrategyOffset(sweeper, placedOffset, strategy);
    offset = heldOffset + (goal - heldOffset) * SmoothingShare(ms, damping);
    if (!sweeper.IsClear(offset)) offset = sweeper.PulledForward(offset);  // never hidden on the way there
  } else {
    offset = heldOffset + (placedOffset - heldOffset) * SmoothingShare(ms, returnDamping);
    // The way out to where the camera was placed is swept already.
    if (occluded == 0.0f && !(Same(offset, placedOffset) ? placedClear : sweeper.IsClear(offset)))
      offset = sweeper.PulledForward(offset);
  }
  if (!avoiding && Magnitude(offset - placedOffset) < kReleased) {
    if (holding) owner->SetPosition(placed);
    SetHolding(*behavior, 0);
    return HYBR_ACTIVATENEXTFRAME;
  }
  owner->SetPosition(sweeper.from + offset);
  held = owner->GetWorldPosition();  // as the camera stores it, for the test above
  behavior->SetLocalParameterValue(kHeldPosition, &held);
  behavior->SetLocalParameterValue(kHeldOffset, &offset);
  SetHolding(*behavior, 1);
  if (context.CurrentRenderContext) context.CurrentRenderContext->AddPostRenderCallback(PutBack, behavior, 1);
  return HYBR_ACTIVATENEXTFRAME;
}

constexpr BlockPrototype kPrototype{kCameraCollisionName, kOnOffInputs, kOnOffOutputs,   kLocals,
                                    kInParameters,        {},           CameraCollision, true};

}  // namespace

int CreateCameraCollision(HyBehaviorPrototype** prototype) { return BuildPrototype(prototype, kPrototype); }
