// A shake's offset on a camera (Camera Shake, Impulse Listener): it goes on
// top of the pose the blocks before it left, the camera stands shaken for the
// frame's picture, and once the frame is drawn the offset comes off again, so
// next frame the blocks that place the camera start from their own pose,
// whether they move it from where it stands or set it outright. A block after
// the shake that moved the camera before the picture (a Camera Collision) has
// the offset taken off where it left the camera. Without a render context the
// offset stays on and the next call takes it off the camera as it finds it.
//
// The offset's state is four locals from a first one on, in this order.
#pragma once

#include <cmath>

#include "BlockPrototype.h"
#include "hy2/Hy2.h"

inline constexpr BlockParameter kShakeOffsetLocals[] = {
    {nullptr, HYP_BOOL, nullptr},    // the last offset is still on the camera
    {nullptr, HYP_VECTOR, nullptr},  // the position without the offset
    {nullptr, HYP_VECTOR, nullptr},  // the position the offset gave, as the camera holds it
    {nullptr, HYP_VECTOR, nullptr},  // radians: the turn put on, about up, right and forward
};

// The camera's orientation as its three unit axes.
struct ShakeAxes {
  LuVector forward, up, right;
};

// Turns the pair (a, b) by angle in their plane, a towards b.
inline void TurnPair(LuVector& a, LuVector& b, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  const LuVector a0 = a;
  a = a0 * c + b * s;
  b = b * c - a0 * s;
}

// Turns about the camera's own up, then its right, then its forward; Untwist
// does the three back in the opposite order.
inline void Twist(ShakeAxes& axes, const LuVector& angles) {
  TurnPair(axes.forward, axes.right, angles.x);
  TurnPair(axes.up, axes.forward, angles.y);
  TurnPair(axes.right, axes.up, angles.z);
}
inline void Untwist(ShakeAxes& axes, const LuVector& angles) {
  TurnPair(axes.right, axes.up, -angles.z);
  TurnPair(axes.up, axes.forward, -angles.y);
  TurnPair(axes.forward, axes.right, -angles.x);
}

inline bool Turned(const LuVector& angles) { return !(angles == LuVector()); }

// The camera's pose without the block's last offset.
struct Unshaken {
  LuVector base;
  ShakeAxes axes;
  LuVector angles;  // the turn still on
  bool on;          // an offset is still on
};

template <int First>
void SetOffsetOn(HyBehavior& behavior, int on) {
  behavior.SetLocalParameterValue(First, &on);
}

// After the frame is drawn: the offset comes off the camera where it stands.
template <int First>
void TakeOffAfterDrawing(HyRenderContext* /*render*/, void* argument) {
  HyBehavior& behavior = *static_cast<HyBehavior*>(argument);
  HyCamera* camera = AsCamera(behavior.GetTarget());
  int on = 0;
  behavior.GetLocalParameterValue(First, &on);
  if (!camera || on == 0) return;
  LuVector position, base, shaken, angles;
  camera->GetPosition(&position);
  behavior.GetLocalParameterValue(First + 1, &base);
  behavior.GetLocalParameterValue(First + 2, &shaken);
  // A camera nothing else has moved gets its position back exactly as it was.
  camera->SetPosition(position == shaken ? base : position - (shaken - base));
  behavior.GetLocalParameterValue(First + 3, &angles);
  if (Turned(angles)) {
    ShakeAxes axes;
    camera->GetAxes(&axes.forward, &axes.up, &axes.right);
    Untwist(axes, angles);
    camera->SetOrientation(axes.forward, axes.up);
  }
  SetOffsetOn<First>(behavior, 0);
}

template <int First>
Unshaken UnshakenPose(const HyBehavior& behavior, const HyCamera& camera) {
  Unshaken pose{};
  camera.GetPosition(&pose.base);
  camera.GetAxes(&pose.axes.forward, &pose.axes.up, &pose.axes.right);
  int on = 0;
  behavior.GetLocalParameterValue(First, &on);
  pose.on = on != 0;
  if (pose.on) {
    LuVector kept, shaken;
    behavior.GetLocalParameterValue(First + 1, &kept);
    behavior.GetLocalParameterValue(First + 2, &shaken);
    pose.base = pose.base == shaken ? kept : pose.base - (shaken - kept);
    behavior.GetLocalParameterValue(First + 3, &pose.angles);
    Untwist(pose.axes, pose.angles);
  }
  return pose;
}

// Puts this frame's offset (world units) and turn (radians) on the unshaken pose.
template <int First>
void PutOffsetOn(const HyBehaviorContext& context, HyCamera& camera, const Unshaken& pose, const LuVector& offset,
                 const LuVector& angles) {
  HyBehavior& behavior = *context.Behavior;
  camera.SetPosition(pose.base + offset);
  if (Turned(pose.angles) || Turned(angles)) {
    ShakeAxes axes = pose.axes;
    Twist(axes, angles);
    camera.SetOrientation(axes.forward, axes.up);
  }
  LuVector shaken;
  camera.GetPosition(&shaken);
  behavior.SetLocalParameterValue(First + 1, &pose.base);
  behavior.SetLocalParameterValue(First + 2, &shaken);
  behavior.SetLocalParameterValue(First + 3, &angles);
  SetOffsetOn<First>(behavior, 1);
  if (context.CurrentRenderContext)
    context.CurrentRenderContext->AddPostRenderCallback(TakeOffAfterDrawing<First>, &behavior, 1);
}

// Takes the offset off for good: the camera stands unshaken.
template <int First>
void TakeOffsetOff(HyBehavior& behavior, HyCamera& camera, const Unshaken& pose) {
  if (pose.on) camera.SetPosition(pose.base);
  if (Turned(pose.angles)) camera.SetOrientation(pose.axes.forward, pose.axes.up);
  SetOffsetOn<First>(behavior, 0);
}
