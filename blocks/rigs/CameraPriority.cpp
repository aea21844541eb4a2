// Camera Priority: from "On" to "Off", makes the camera that owns the block a
// candidate for the Camera Director, with its "Priority" and the blend the
// director comes to it with. Fires "Went Live" when the director makes its
// camera the live one and "Went Standby" when it leaves it (or the block is
// switched off while live).
#include <algorithm>

#include "BlockPrototype.h"
#include "hy2/Hy2.h"
#include "rigs/Candidate.h"
#include "OnOff.h"
#include "rigs/Rigs.h"

namespace {

constexpr const char* kOutputs[] = {kExitOn, kExitOff, kWentLive, kWentStandby};
static_assert(PositionOf(kOutputs, kExitOn) == kOnOffExitOn && PositionOf(kOutputs, kExitOff) == kOnOffExitOff);
constexpr int kOutputWentLive = PositionOf(kOutputs, kWentLive);
constexpr int kOutputWentStandby = PositionOf(kOutputs, kWentStandby);

// Fires the change between what the block last showed and live.
void Show(HyBehavior& behavior, int live) {
  if (ReadInt(behavior, kCandidateShownLive) == live) return;
  behavior.SetLocalParameterValue(kCandidateShownLive, &live);
  behavior.ActivateOutput(live ? kOutputWentLive : kOutputWentStandby);
}

int CameraPriority(const HyBehaviorContext& context) {
  HyBehavior* behavior = context.Behavior;
  if (!AsCamera(behavior->GetTarget())) return HYERR_NOTARGET;
  if (!StaysOn(*behavior, kCandidateRunning)) {
    const int none = 0;
    behavior->SetLocalParameterValue(kCandidateLive, &none);
    behavior->SetLocalParameterValue(kCandidateSince, &none);  // the next "On" is later again
    Show(*behavior, 0);
    return HYBR_OK;
  }
  RunTime(*behavior, kCandidateRunning, context.DeltaTime);
  if (ReadInt(*behavior, kCandidateSince) == 0) {
    // Switched on: later than every candidate switched on before it.
    int latest = 0;
    if (context.Context)
      context.Context->ForEachBehavior(
          kCameraPriorityName,
          [](HyBehavior& other, void* argument) {
            int& most = *static_cast<int*>(argument);
            most = std::max(most, ReadInt(other, kCandidateSince));
          },
          &latest);
    const int since = latest + 1;
    behavior->SetLocalParameterValue(kCandidateSince, &since);
  }
  Show(*behavior, ReadInt(*behavior, kCandidateLive));
  return HYBR_ACTIVATENEXTFRAME;
}

constexpr BlockPrototype kPrototype{kCameraPriorityName,  kOnOffInputs, kOutputs,       kCandidateLocals,
                                    kCandidateParameters, {},           CameraPriority, true};

}  // namespace

int CreateCameraPriority(HyBehaviorPrototype** prototype) { return BuildPrototype(prototype, kPrototype); }
