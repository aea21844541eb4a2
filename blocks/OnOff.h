// The "On" and "Off" inputs of a block that runs every frame from "On" until
// "Off" (the rigs, the colour filter), and the scene time it has run for.
#pragma once

#include "DeclaredList.h"
#include "hy2/HyBehavior.h"

// Such a rig's triggers, in declared order.
inline constexpr const char* kOnOffInputs[] = {kOn, kOff};
inline constexpr const char* kOnOffOutputs[] = {kExitOn, kExitOff};
inline constexpr int kOnOffOn = PositionOf(kOnOffInputs, kOn);
inline constexpr int kOnOffOff = PositionOf(kOnOffInputs, kOff);
inline constexpr int kOnOffExitOn = PositionOf(kOnOffOutputs, kExitOn);
inline constexpr int kOnOffExitOff = PositionOf(kOnOffOutputs, kExitOff);

// Takes this call's "On" and "Off": "Off" is switched off and fires "Exit
// Off", and the block is done (false); "On" is switched off and fires "Exit
// On". With both on, "Off" wins and "On" is left as it is.
inline bool StaysOn(HyBehavior& behavior) {
  if (behavior.IsInputActive(kOnOffOff)) {
    behavior.ActivateInput(kOnOffOff, false);
    behavior.ActivateOutput(kOnOffExitOff);
    return false;
  }
  if (behavior.IsInputActive(kOnOffOn)) {
    behavior.ActivateInput(kOnOffOn, false);
    behavior.ActivateOutput(kOnOffExitOn);
  }
  return true;
}

// The same for a block with a Boolean local, at position running, that says
// it ran on its last call: "Off" clears it.
inline bool StaysOn(HyBehavior& behavior, int running) {
  if (StaysOn(behavior)) return true;
  const int stopped = 0;
  behavior.SetLocalParameterValue(running, &stopped);
  return false;
}

// The milliseconds the rig has run for since its last call: 0 on the call it
// starts in (its time 0, whatever the frame time before it), frameMs after.
inline float RunTime(HyBehavior& behavior, int running, float frameMs) {
  int ran = 0;
  behavior.GetLocalParameterValue(running, &ran);
  const int on = 1;
  behavior.SetLocalParameterValue(running, &on);
  return ran != 0 ? frameMs : 0.0f;
}
