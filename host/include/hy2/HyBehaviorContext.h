// The behaviour context the host hands a block function or callback, and the
// types of those functions.
#pragma once

class HyBehavior;
class HyContext;
class HyRenderContext;

// What the host hands a block function or callback on every call.
struct HyBehaviorContext {
  HyBehavior* Behavior = nullptr;
  float DeltaTime = 0.0f;  // milliseconds since the last frame
  HyContext* Context = nullptr;
  HyRenderContext* CurrentRenderContext = nullptr;
  int CallbackMessage = 0;  // callbacks only
  void* CallbackArgument = nullptr;
};

using HyBehaviorFunction = int (*)(const HyBehaviorContext& context);
using HyBehaviorCallback = int (*)(const HyBehaviorContext& context);
