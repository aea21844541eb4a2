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
#include "OnOff.h"
#include "rigs/Rigs.h"
#include "rigs/Smoothing.h"
#include "rigs/Turning.h"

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
  const TurnShares shares = TurnSharesOf(ms, damping);
  AimAlong(*owner, shares.closed < 1.0f ? Partway(*owner, way, lastWay, shares) : way, RollOf(*owner));
  return HYBR_ACTIVATENEXTFRAME;
}

constexpr BlockPrototype kPrototype{kSmoothLookAtName, kOnOffInputs, kOnOffOutputs, kLocals,
                                    kInParameters,     {},           SmoothLookAt,  true};

}  // namespace

int CreateSmoothLookAt(HyBehaviorPrototype** prototype) { return BuildPrototype(prototype, kPrototype); }
