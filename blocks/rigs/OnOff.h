// The "On" and "Off" inputs of a rig that runs every frame from "On" until
// "Off", and the scene time it has run for.
#pragma once

#include "hy2/HyBehavior.h"

struct OnOffTriggers {
  int on, off, exitOn, exitOff;  // positions of "On", "Off", "Exit On", "Exit Off"
  int running;                   // position of the rig's Boolean local: it ran on its last call
};

// Takes this call's "On" and "Off": "Off" is switched off and fires "Exit
// Off", and the block is done (false); "On" is switched off and fires "Exit
// On". With both on, "Off" wins.
inline bool StaysOn(HyBehavior& behavior, const OnOffTriggers& t) {
  if (behavior.IsInputActive(t.off)) {
    behavior.ActivateInput(t.off, false);
    behavior.ActivateOutput(t.exitOff);
    const int stopped = 0;
    behavior.SetLocalParameterValue(t.running, &stopped);
    return false;
  }
  if (behavior.IsInputActive(t.on)) {
    behavior.ActivateInput(t.on, false);
    behavior.ActivateOutput(t.exitOn);
  }
  return true;
}

// The milliseconds the rig has run for since its last call: 0 on the call it
// starts in (its time 0, whatever the frame time before it), frameMs after.
inline float RunTime(HyBehavior& behavior, const OnOffTriggers& t, float frameMs) {
  int ran = 0;
  behavior.GetLocalParameterValue(t.running, &ran);
  const int running = 1;
  behavior.SetLocalParameterValue(t.running, &running);
  return ran != 0 ? frameMs : 0.0f;
}
