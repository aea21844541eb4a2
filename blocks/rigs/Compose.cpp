// Compose: turns the camera that owns the block so that a target sits at a
// chosen place on the picture. While the target's point (View.h) stays in
// the dead zone about that place the camera does not turn; outside it the
// camera turns to bring the point back to the dead zone's edge with the time
// constant "Damping (s)", and never lets it leave the soft zone (at its edge
// it turns at once). The horizon stays level, and an aim through the point
// straight above or below turns about the vertical. With "Look Ahead (s)" it
// aims where the target will be that far ahead at its smoothed velocity.
// Runs every frame from "On" until "Off"; the frame "On" arrives in is its
// time 0, which turns only as far as the soft zone needs.
#include <algorithm>
#include <cmath>

#include "BlockPrototype.h"
#include "hy2/Hy2.h"
#include "rigs/LevelAim.h"
#include "OnOff.h"
#include "rigs/Rigs.h"
#include "rigs/Smoothing.h"
#include "rigs/View.h"

namespace {

constexpr BlockParameter kInParameters[] = {
    {"Target", HYP_3DENTITY, nullptr},
    {"Screen X", HYP_FLOAT, "0"},               // from the picture's centre: -0.5 left edge, 0.5 right
    {"Screen Y", HYP_FLOAT, "0"},               // -0.5 bottom edge, 0.5 top
    {"Dead Zone Width", HYP_PERCENTAGE, "10"},  // of the picture, about the screen point
    {"Dead Zone Height", HYP_PERCENTAGE, "10"},
    {"Soft Zone Width", HYP_PERCENTAGE, "80"},
    {"Soft Zone Height", HYP_PERCENTAGE, "80"},
    {"Damping (s)", HYP_FLOAT, "0.5"},               // time constant; 0 turns at once
    {"Look Ahead (s)", HYP_FLOAT, "0"},              // how far ahead to aim
    {"Look Ahead Smoothing (s)", HYP_FLOAT, "0.3"},  // time constant of the velocity it aims ahead with
};
// Whether it ran on its last call, and what it saw then, kept in the instance.
constexpr BlockParameter kLocals[] = {
    {"Running", HYP_BOOL, nullptr},
    {"Last Offset", HYP_VECTOR, nullptr},  // the point's x, y from the screen point as the camera left it
    {"Last Target", HYP_VECTOR, nullptr},
    {"Velocity", HYP_VECTOR, nullptr},  // the target's, smoothed, in units a second
};
constexpr int kRunning = PositionOf(kLocals, "Running");
constexpr int kLastOffset = PositionOf(kLocals, "Last Offset");
constexpr int kLastTarget = PositionOf(kLocals, "Last Target");
constexpr int kVelocity = PositionOf(kLocals, "Velocity");
constexpr int kTarget = PositionOf(kInParameters, "Target");
constexpr int kScreenX = PositionOf(kInParameters, "Screen X");
constexpr int kScreenY = PositionOf(kInParameters, "Screen Y");
constexpr int kDeadZoneWidth = PositionOf(kInParameters, "Dead Zone Width");
constexpr int kDeadZoneHeight = PositionOf(kInParameters, "Dead Zone Height");
constexpr int kSoftZoneWidth = PositionOf(kInParameters, "Soft Zone Width");
constexpr int kSoftZoneHeight = PositionOf(kInParameters, "Soft Zone Height");
constexpr int kDamping = PositionOf(kInParameters, "Damping (s)");
constexpr int kLookAhead = PositionOf(kInParameters, "Look Ahead (s)");
constexpr int kLookAheadSmoothing = PositionOf(kInParameters, "Look Ahead Smoothing (s)");

// One screen axis over the frame: the point's offset from the screen point
// now (the camera not yet turned), and where the camera left it last frame.
// Inside the dead zone (half width dead) it stays; outside, the gap to the
// zone's edge closes with the frame's lag as the point moved evenly from
// last to now (FrameLagOf), counted from the edge when it crossed it during
// the frame. Never beyond the soft zone (half width soft).
float Settle(float now, float last, float dead, float soft, const FrameLag& lag) {
  float settled = now;
  if (std::abs(now) > dead) {
    const float edge = std::copysign(dead, now);
    float start = last - edge;
    if (start * (now - edge) < 0.0f) start = 0.0f;  // it was inside at the frame's start
    const float move = now - edge - start;
    settled = edge + start * (1.0f - lag.closed) + move * lag.behind;
  }
  return std::clamp(settled, -soft, soft);
}

bool Level(const ViewFrame& frame) { return std::abs(frame.right.y) < 1e-5f && frame.up.y > 0.0f; }

// The aim point: the target, or with look ahead where its smoothed velocity
// takes it; the velocity and the target's place are kept for the next frame.
LuVector AimPoint(HyBehavior& behavior, const LuVector& target, float ms) {
  const float ahead = InputOr(behavior, kLookAhead, 0.0f);
  const float smoothing = InputOr(behavior, kLookAheadSmoothing, 0.3f);
  LuVector velocity{0.0f, 0.0f, 0.0f};
  if (ms > 0.0f) {
    LuVector last = target;
    behavior.GetLocalParameterValue(kLastTarget, &last);
    behavior.GetLocalParameterValue(kVelocity, &velocity);
    const LuVector measured = (target - last) * (1000.0f / ms);
    velocity = velocity + (measured - velocity) * SmoothingShare(ms, smoothing);
  }
  behavior.SetLocalParameterValue(kLastTarget, &target);
  behavior.SetLocalParameterValue(kVelocity, &velocity);
  return target + velocity * ahead;
}

int Compose(const HyBehaviorContext& context) {
  HyBehavior* behavior = context.Behavior;
  HyCamera* owner = AsCamera(behavior->GetTarget());
  if (!owner) return HYERR_NOTARGET;

  if (!StaysOn(*behavior, kRunning)) return HYBR_OK;

  const Hy3dEntity* target = AsEntity(behavior->GetInputParameterObject(kTarget));
  if (!target) return HYERR_NOINPUTOBJECT;
  const ScreenPoint goal{InputOr(*behavior, kScreenX, 0.0f), InputOr(*behavior, kScreenY, 0.0f)};
  // Half widths, fractions of the picture; a soft zone is never inside the dead zone.
  const float deadX = 0.5f * std::max(InputOr(*behavior, kDeadZoneWidth, 0.1f), 0.0f);
  const float deadY = 0.5f * std::max(InputOr(*behavior, kDeadZoneHeight, 0.1f), 0.0f);
  const float softX = std::max(0.5f * InputOr(*behavior, kSoftZoneWidth, 0.8f), deadX);
  const float softY = std::max(0.5f * InputOr(*behavior, kSoftZoneHeight, 0.8f), deadY);
  const float damping = InputOr(*behavior, kDamping, 0.5f);

  const float ms = RunTime(*behavior, kRunning, context.DeltaTime);
  const LuVector aim = AimPoint(*behavior, target->GetWorldPosition(), ms);
  const ViewFrame frame = FrameOf(*owner);
  const LuVector way = aim - frame.position;
  const float distance = Magnitude(way);
  if (!(distance > 0.0f)) return HYBR_ACTIVATENEXTFRAME;  // on the camera: nowhere to turn
  const ViewSpread spread = SpreadOf(owner->GetFieldOfView(), AspectOf(context.CurrentRenderContext));

  // A point behind the camera, or beside it, goes to the screen point at once.
  ScreenPoint now{goal.x, goal.y}, settled{0.0f, 0.0f};
  if (Project(frame, spread, aim, &now)) {
    const ScreenPoint offset{now.x - goal.x, now.y - goal.y};
    LuVector last{offset.x, offset.y, 0.0f};  // on the frame it starts in, as if the point stood still
    if (ms > 0.0f) behavior->GetLocalParameterValue(kLastOffset, &last);
    const FrameLag lag = FrameLagOf(ms, damping);
    settled = {Settle(offset.x, last.x, deadX, softX, lag), Settle(offset.y, last.y, deadY, softY, lag)};
    if (settled.x == offset.x && settled.y == offset.y && Level(frame)) {
      const LuVector kept{offset.x, offset.y, 0.0f};
      behavior->SetLocalParameterValue(kLastOffset, &kept);
      return HYBR_ACTIVATENEXTFRAME;  // where it should be: no turn
    }
  }
  const LuVector kept{settled.x, settled.y, 0.0f};
  behavior->SetLocalParameterValue(kLastOffset, &kept);
  const LevelAngles angles =
      LevelAnglesShowing(way * (1.0f / distance), spread, {goal.x + settled.x, goal.y + settled.y}, HeadingOf(*owner));
  AimLevel(*owner, angles.heading, angles.pitch);
  return HYBR_ACTIVATENEXTFRAME;
}

constexpr BlockPrototype kPrototype{kComposeName,  kOnOffInputs, kOnOffOutputs, kLocals,
                                    kInParameters, {},           Compose,       true};

}  // namespace

int CreateCompose(HyBehaviorPrototype** prototype) { return BuildPrototype(prototype, kPrototype); }
