// Smooth Look At: turns the entity that owns the block towards a target
// entity along the shortest rotation, closing the angle with a time constant.
// Runs every frame from "On" until "Off"; the frame "On" arrives in is its
// time 0, which closes none of the gap (unless it is rigid), whatever the
// frame time before it.
#include <cmath>

#include "BlockPrototype.h"
#include "hy2/Hy2.h"
#include "rigs/OnOff.h"
#include "rigs/Rigs.h"
#include "rigs/Smoothing.h"

namespace {

constexpr const char* kInputs[] = {kOn, kOff};
constexpr const char* kOutputs[] = {kExitOn, kExitOff};
constexpr BlockParameter kInParameters[] = {
    {"Target", HYP_3DENTITY, nullptr}, {"Damping (s)", HYP_FLOAT, "0.2"},  // time constant; 0 turns at once
};
// Whether it ran on its last call, kept in the instance.
constexpr BlockParameter kLocals[] = {{"Running", HYP_BOOL, nullptr}};
constexpr int kInputOn = PositionOf(kInputs, kOn);
constexpr int kInputOff = PositionOf(kInputs, kOff);
constexpr int kOutputExitOn = PositionOf(kOutputs, kExitOn);
constexpr int kOutputExitOff = PositionOf(kOutputs, kExitOff);
constexpr int kRunning = PositionOf(kLocals, "Running");
constexpr OnOffTriggers kTriggers{kInputOn, kInputOff, kOutputExitOn, kOutputExitOff, kRunning};
constexpr int kTarget = PositionOf(kInParameters, "Target");
constexpr int kDamping = PositionOf(kInParameters, "Damping (s)");

// The unit forward direction turned by share of its angle to wanted (unit),
// along the great circle between them.
LuVector TurnTowards(const LuVector& forward, const LuVector& right, const LuVector& wanted, float share) {
  const float cosine = Dot(forward, wanted);
  LuVector across = wanted - forward * cosine;  // towards wanted, across forward
  const float sine = Magnitude(across);
  if (sine > 1e-6f) {
    across = across * (1.0f / sine);
  } else if (cosine > 0.0f) {
    return wanted;
  } else {
    across = right;  // straight behind, where every great circle leads: turn through the right, about up as LookAt does
  }
  const float angle = std::atan2(sine, cosine) * share;
  return forward * std::cos(angle) + across * std::sin(angle);
}

// The point to LookAt this frame: at the target's distance, share of the way
// round from where the owner faces to the target. LookAt then keeps the roll
// against the world vertical at every step, so the turn ends as one LookAt
// at the target would.
LuVector Partway(const Hy3dEntity& owner, const LuVector& position, const LuVector& aim, float share) {
  LuVector wanted = aim - position;
  const float distance = Magnitude(wanted);
  if (!(distance > 0.0f)) return aim;  // on the owner: LookAt leaves it as it is
  wanted = wanted * (1.0f / distance);
  LuVector forward, right;
  owner.GetAxes(&forward, nullptr, &right);
  return position + TurnTowards(forward, right, wanted, share) * distance;
}

int SmoothLookAt(const HyBehaviorContext& context) {
  HyBehavior* behavior = context.Behavior;
  Hy3dEntity* owner = AsEntity(behavior->GetTarget());
  if (!owner) return HYERR_NOTARGET;

  if (!StaysOn(*behavior, kTriggers)) return HYBR_OK;

  const Hy3dEntity* target = AsEntity(behavior->GetInputParameterObject(kTarget));
  if (!target) return HYERR_NOINPUTOBJECT;
  float damping = 0.2f;  // seconds
  behavior->GetInputParameterValue(kDamping, &damping);

  LuVector position, aim;
  owner->GetPosition(&position);
  target->GetPosition(&aim);
  const float share = SmoothingShare(RunTime(*behavior, kTriggers, context.DeltaTime), damping);
  owner->LookAt(share < 1.0f ? Partway(*owner, position, aim, share) : aim);
  return HYBR_ACTIVATENEXTFRAME;
}

constexpr BlockPrototype kPrototype{kSmoothLookAtName, kInputs, kOutputs,     kLocals,
                                    kInParameters,     {},      SmoothLookAt, true};

}  // namespace

int CreateSmoothLookAt(HyBehaviorPrototype** prototype) { return BuildPrototype(prototype, kPrototype); }
