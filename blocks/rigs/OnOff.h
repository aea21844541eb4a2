// The "On" and "Off" inputs of a rig that runs every frame from "On" until "Off".
#pragma once

#include "hy2/HyBehavior.h"

struct OnOffTriggers {
  int on, off, exitOn, exitOff;  // positions of "On", "Off", "Exit On", "Exit Off"
};

// Takes this call's "On" and "Off": "Off" is switched off and fires "Exit
// Off", and the block is done (false); "On" is switched off and fires "Exit
// On". With both on, "Off" wins.
inline bool StaysOn(HyBehavior& behavior, const OnOffTriggers& t) {
  if (behavior.IsInputActive(t.off)) {
    behavior.ActivateInput(t.off, false);
    behavior.ActivateOutput(t.exitOff);
    return false;
  }
  if (behavior.IsInputActive(t.on)) {
    behavior.ActivateInput(t.on, false);
    behavior.ActivateOutput(t.exitOn);
  }
  return true;
}
