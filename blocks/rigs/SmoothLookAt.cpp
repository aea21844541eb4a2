// Smooth Look At: turns the entity that owns the block towards a target
// entity along the shortest rotation, closing the angle with a time constant,
// its roll kept and never over the top (LevelAim.h).
// Runs every frame from "On" until "Off"; the frame "On" arrives in is its
// time 0, which closes none of the gap (unless it is rigid), whatever the
// frame time before it.
#include <cmath>

#include "BlockPrototype.h"
#include "hy2/Hy2.h"
#include "rigs/LevelAim.h"
#include "rigs/OnOff.h"
#include "rigs/Rigs.h"
#include "rigs/Smoothing.h"

namespace {

constexpr BlockParameter kInParameters[] = {
    {"Target", HYP_3DENTITY, nullptr}, {"Damping (s)", HYP_FLOAT, "0.2"},  // time constant; 0 turns at once
};
// Whether it ran on its last call, and the way to the target then, kept in the instance.
constexpr BlockParameter kLocals[] = {{"Running", HYP_BOOL, nullptr}, {"Last Way", HYP_VECTOR, nullptr}};
constexpr int kRunning = PositionOf(kLocals, "Running");
constexpr int kLastWay = PositionOf(kLocals, "Last Way");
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

// v turned about the unit axis by angle (radians): Rodrigues' formula.
LuVector TurnAbout(const LuVector& v, const LuVector& axis, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  return v * c + Cross(axis, v) * s + axis * (Dot(axis, v) * (1.0f - c));
}

// The shares of the turn over ms milliseconds with the time constant tau
// (seconds) towards a way that moved evenly over them (FrameLagOf): "closed"
// of the angle to where it is now, then "back" of its own move over the frame
// turned back, so a target going round at a steady rate is trailed by that
// rate times tau at any frame time.
struct Shares {
  float closed, back;
};
Shares SharesOf(float ms, float tau) {
  const FrameLag lag = FrameLagOf(ms, tau);
  return {lag.closed, lag.behind - (1.0f - lag.closed)};
}

// The way to face this frame: closed of the way round from where the owner
// faces to the target (wanted, unit), less back of the way the target went
// round since the last frame (lastWay: the unit way to it then). The aim
// keeps the roll against the world vertical at every step, so the turn ends
// as one aim at the target would.
LuVector Partway(const Hy3dEntity& owner, const LuVector& wanted, const LuVector& lastWay, const Shares& shares) {
  LuVector forward, right;
  owner.GetAxes(&forward, nullptr, &right);
  forward = TurnTowards(forward, right, wanted, shares.closed);
  const LuVector axis = Cross(wanted, lastWay);  // turns wanted towards lastWay
  const float sine = Magnitude(axis);
  if (sine > 1e-6f)
    forward = TurnAbout(forward, axis * (1.0f / sine), std::atan2(sine, Dot(wanted, lastWay)) * shares.back);
  return forward;
}

int SmoothLookAt(const HyBehaviorContext& context) {
  HyBehavior* behavior = context.Behavior;
  Hy3dEntity* owner = AsEntity(behavior->GetTarget());
  if (!owner) return HYERR_NOTARGET;

  if (!StaysOn(*behavior, kRunning)) return HYBR_OK;

  const Hy3dEntity* target = AsEntity(behavior->GetInputParameterObject(kTarget));
  if (!target) return HYERR_NOINPUTOBJECT;
  float damping = 0.2f;  // seconds
  behavior->GetInputParameterValue(kDamping, &damping);

  LuVector position, aim;
  owner->GetPosition(&position);
  target->GetPosition(&aim);
  const float ms = RunTime(*behavior, kRunning, context.DeltaTime);
  const float distance = Magnitude(aim - position);
  if (!(distance > 0.0f)) return HYBR_ACTIVATENEXTFRAME;  // on the owner: nowhere to turn
  const LuVector way = (aim - position) * (1.0f / distance);
  LuVector lastWay = way;  // on the frame it starts in, as if the target stood still
  if (ms > 0.0f) behavior->GetLocalParameterValue(kLastWay, &lastWay);
  behavior->SetLocalParameterValue(kLastWay, &way);
  const Shares shares = SharesOf(ms, damping);
  AimAlong(*owner, shares.closed < 1.0f ? Partway(*owner, way, lastWay, shares) : way, RollOf(*owner));
  return HYBR_ACTIVATENEXTFRAME;
}

constexpr BlockPrototype kPrototype{kSmoothLookAtName, kOnOffInputs, kOnOffOutputs, kLocals,
                                    kInParameters,     {},           SmoothLookAt,  true};

}  // namespace

int CreateSmoothLookAt(HyBehaviorPrototype** prototype) { return BuildPrototype(prototype, kPrototype); }
