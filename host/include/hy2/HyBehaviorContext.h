// The behaviour context the host hands a block function or callback, and the
// types of those functions.
#pragma once

class HyBehavior;
class HyContext;
class HyRenderContext;

// What the host hands a block function or callback on every call. Every
// pointer is the host's and valid for the call; a null Behavior (never from
// this host) is answered with HYERR_NOBEHAVIOR.
struct HyBehaviorContext {
  HyBehavior* Behavior = nullptr;
  float DeltaTime = 0.0f;  // milliseconds since the last frame; 0 in a callback
  HyContext* Context = nullptr;
  HyRenderContext* CurrentRenderContext = nullptr;
  int CallbackMessage = 0;           // callbacks only: a HYMSG_ code
  void* CallbackArgument = nullptr;  // callbacks only: as given to SetBehaviorCallbackFct
};

// A block function returns a block result (HYBR_OK, HYBR_ACTIVATENEXTFRAME or
// an HYERR_ code); the frame loop calls it while an input is on or after it
// returned HYBR_ACTIVATENEXTFRAME. A callback gets the messages its mask
// selects, outside the frame loop's calls, and may call what a block function
// may; its result is returned to whoever sent the message.
using HyBehaviorFunction = int (*)(const HyBehaviorContext& context);
using HyBehaviorCallback = int (*)(const HyBehaviorContext& context);
