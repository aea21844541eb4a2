// Follow: keeps the entity that owns the block at an offset from a target
// entity, closing the gap with a time constant, and aims it at the target.
// Runs every frame from "On" until "Off"; the frame "On" arrives in is its
// time 0, which closes none of the gap (unless it is rigid), whatever the
// frame time before it.
#include "BlockPrototype.h"
#include "hy2/Hy2.h"
#include "rigs/LevelAim.h"
#include "OnOff.h"
#include "rigs/Rigs.h"
#include "rigs/Smoothing.h"

namespace {

constexpr BlockParameter kInParameters[] = {
    {"Target", HYP_3DENTITY, nullptr},
    {"Offset", HYP_VECTOR, "0,2,-6"},  // world units: above and behind
    {"Offset In Target Frame", HYP_BOOL, "TRUE"},
    {"Damping (s)", HYP_FLOAT, "0.3"},  // time constant; 0 is rigid
    {"Look At Target", HYP_BOOL, "TRUE"},
};
// Whether it ran on its last call, and the goal it had then, kept in the instance.
constexpr BlockParameter kLocals[] = {{"Running", HYP_BOOL, nullptr}, {"Last Goal", HYP_VECTOR, nullptr}};
constexpr int kRunning = PositionOf(kLocals, "Running");
constexpr int kLastGoal = PositionOf(kLocals, "Last Goal");
constexpr int kTarget = PositionOf(kInParameters, "Target");
constexpr int kOffset = PositionOf(kInParameters, "Offset");
constexpr int kOffsetInTargetFrame = PositionOf(kInParameters, "Offset In Target Frame");
constexpr int kDamping = PositionOf(kInParameters, "Damping (s)");
constexpr int kLookAtTarget = PositionOf(kInParameters, "Look At Target");

// Where the owner should stand: the target's position plus the offset, along
// the target's own axes or the world's.
LuVector Goal(const Hy3dEntity& target, const LuVector& offset, bool inTargetFrame) {
  LuVector goal;
  target.GetPosition(&goal);
  if (!inTargetFrame) return goal + offset;
  LuVector forward, up, right;
  target.GetAxes(&forward, &up, &right);
  return goal + right * offset.x + up * offset.y + forward * offset.z;
}

// Where the owner stands after ms milliseconds of closing its gap to the goal
// with the time constant tau (seconds), the goal having gone evenly from
// lastGoal to goal meanwhile (FrameLagOf).
LuVector Trail(const LuVector& position, const LuVector& lastGoal, const LuVector& goal, float ms, float tau) {
  const FrameLag lag = FrameLagOf(ms, tau);
  if (lag.closed >= 1.0f) return goal;
  if (!(lag.closed > 0.0f)) return position;
  return goal - (goal - lastGoal) * lag.behind + (position - lastGoal) * (1.0f - lag.closed);
}

int Follow(const HyBehaviorContext& context) {
  HyBehavior* behavior = context.Behavior;
  Hy3dEntity* owner = AsEntity(behavior->GetTarget());
  if (!owner) return HYERR_NOTARGET;

  if (!StaysOn(*behavior, kRunning)) return HYBR_OK;

  const Hy3dEntity* target = AsEntity(behavior->GetInputParameterObject(kTarget));
  if (!target) return HYERR_NOINPUTOBJECT;
  LuVector offset(0.0f, 2.0f, -6.0f);
  behavior->GetInputParameterValue(kOffset, &offset);
  int inTargetFrame = 1;
  behavior->GetInputParameterValue(kOffsetInTargetFrame, &inTargetFrame);
  float damping = 0.3f;  // seconds
  behavior->GetInputParameterValue(kDamping, &damping);
  int lookAt = 1;
  behavior->GetInputParameterValue(kLookAtTarget, &lookAt);

  LuVector position;
  owner->GetPosition(&position);
  const LuVector goal = Goal(*target, offset, inTargetFrame != 0);
  const float ms = RunTime(*behavior, kRunning, context.DeltaTime);
  LuVector lastGoal = goal;  // on the frame it starts in, as if the goal stood still
  if (ms > 0.0f) behavior->GetLocalParameterValue(kLastGoal, &lastGoal);
  behavior->SetLocalParameterValue(kLastGoal, &goal);
  owner->SetPosition(Trail(position, lastGoal, goal, ms, damping));
  if (lookAt != 0) {
    LuVector aim;
    target->GetPosition(&aim);
    AimLevelAt(*owner, aim);
  }
  return HYBR_ACTIVATENEXTFRAME;
}

constexpr BlockPrototype kPrototype{kFollowName, kOnOffInputs, kOnOffOutputs, kLocals, kInParameters, {}, Follow, true};

}  // namespace

int CreateFollow(HyBehaviorPrototype** prototype) { return BuildPrototype(prototype, kPrototype); }
