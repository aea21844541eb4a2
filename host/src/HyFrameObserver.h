// What the frame loop tells a trace (not part of the plug-in interface).
#pragma once

#include "hy2/HyApi.h"

class HyBehavior;

// Told what happens in a frame, for traces. Every call is made by the frame
// loop on its own thread, in the order things happen.
class HY_API HyFrameObserver {
 public:
  virtual ~HyFrameObserver();
  // Just before a block call, with the instance as the block will find it.
  virtual void OnBlockStart(int /*frame*/, const HyBehavior& /*behavior*/) {}
  virtual void OnBlockCall(int frame, const HyBehavior& behavior, int result) = 0;
  virtual void OnOutputFired(int frame, const HyBehavior& behavior, int output) = 0;
  virtual void OnOutputParameter(int frame, const HyBehavior& behavior, int parameter) = 0;
  // After behaviours and aiming, before rendering.
  virtual void OnFrameEnd(int frame) = 0;
};
