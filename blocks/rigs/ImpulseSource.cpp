// Impulse Source: "Fire" sends an impulse from where the 3D Entity that owns
// the block stands: for "Duration (ms)" every Impulse Listener within
// "Falloff Radius" shakes by it ("Force", falling linearly to 0 at the
// radius, with the noise of its "Profile"). "Out" fires when it ends. A
// "Fire" while one is under way starts it again from the strength it has.
#include "BlockPrototype.h"
#include "hy2/Hy2.h"
#include "rigs/Impulse.h"
#include "rigs/Rigs.h"

namespace {

constexpr const char* kInputs[] = {kFire};
constexpr const char* kOutputs[] = {kOut};
constexpr int kInputFire = PositionOf(kInputs, kFire);
constexpr int kOutputOut = PositionOf(kOutputs, kOut);

int ImpulseSource(const HyBehaviorContext& context) {
  HyBehavior* behavior = context.Behavior;
  const Hy3dEntity* owner = AsEntity(behavior->GetTarget());
  if (!owner) return HYERR_NOTARGET;
  Impulse impulse = ReadImpulse(*behavior);
  if (behavior->IsInputActive(kInputFire)) {
    behavior->ActivateInput(kInputFire, false);
    const float from = ImpulseStrength(impulse);
    const LuVector origin = owner->GetWorldPosition();
    const float zero = 0.0f;
    const int on = 1;
    if (!impulse.underWay) behavior->SetLocalParameterValue(kImpulseNoiseTime, &zero);
    behavior->SetLocalParameterValue(kImpulseFrom, &from);
    behavior->SetLocalParameterValue(kImpulseOrigin, &origin);
    behavior->SetLocalParameterValue(kImpulseElapsed, &zero);
    behavior->SetLocalParameterValue(kImpulseUnderWay, &on);
    impulse.elapsedMs = 0.0f;
  } else {
    if (!impulse.underWay) return HYBR_OK;
    impulse.elapsedMs += context.DeltaTime;
    impulse.noiseMs += context.DeltaTime;
    behavior->SetLocalParameterValue(kImpulseElapsed, &impulse.elapsedMs);
    behavior->SetLocalParameterValue(kImpulseNoiseTime, &impulse.noiseMs);
  }
  if (impulse.elapsedMs < impulse.durationMs) return HYBR_ACTIVATENEXTFRAME;
  const int off = 0;
  behavior->SetLocalParameterValue(kImpulseUnderWay, &off);
  behavior->ActivateOutput(kOutputOut);
  return HYBR_OK;
}

constexpr BlockPrototype kPrototype{kImpulseSourceName, kInputs, kOutputs,      kImpulseLocals,
                                    kImpulseParameters, {},      ImpulseSource, true};

}  // namespace

int CreateImpulseSource(HyBehaviorPrototype** prototype) { return BuildPrototype(prototype, kPrototype); }
