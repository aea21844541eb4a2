// Frame Group: keeps every child of "Group" in the view of the camera that
// owns the block. Every frame it takes the children's world boxes as they
// stand, and the sphere about the box round them all (its centre, half its
// diagonal); the camera aims at the centre, level, and moves along its line
// of sight to it, or zooms, or both ("Adjust"), until the sphere fills
// "Framing Size" of the narrower field of view, closing the gap with the time
// constant "Damping (s)". However the damping lags, the sphere never grows
// past the picture while the limits allow: the camera backs off or zooms out
// at once as far as that needs. A perspective camera's field of view is its
// horizontal one; an orthographic camera changes its zoom whatever "Adjust"
// says (moving it would not change the picture), from 1 / (2 r) across. Runs every frame from "On" until "Off"; the
// frame "On" arrives in is its time 0, which closes none of the gap.
#include <algorithm>
#include <cmath>

#include "BlockPrototype.h"
#include "hy2/Hy2.h"
#include "rigs/LevelAim.h"
#include "OnOff.h"
#include "rigs/RigEnums.h"
#include "rigs/Rigs.h"
#include "rigs/Smoothing.h"
#include "rigs/View.h"

namespace {

constexpr BlockParameter kInParameters[] = {
    {"Group", HYP_3DENTITY, nullptr},        // its children are framed
    {"Framing Size", HYP_PERCENTAGE, "80"},  // of the narrower field of view that the group's sphere fills
    {"Adjust", kGroupFramingType, "Dolly"},   {"Min Distance", HYP_FLOAT, "1"},  // world units from the centre
    {"Max Distance", HYP_FLOAT, "100"},       {"Min Field Of View", HYP_ANGLE, "0:10"},
    {"Max Field Of View", HYP_ANGLE, "0:90"}, {"Damping (s)", HYP_FLOAT, "0.5"},  // time constant; 0 is at once
};
// Whether it ran on its last call, and the goals it had then, kept in the instance.
constexpr BlockParameter kLocals[] = {
    {"Running", HYP_BOOL, nullptr},
    {"Last Distance", HYP_FLOAT, nullptr},
    {"Last Field Of View", HYP_FLOAT, nullptr},
};
constexpr int kRunning = PositionOf(kLocals, "Running");
constexpr int kLastDistance = PositionOf(kLocals, "Last Distance");
constexpr int kLastFov = PositionOf(kLocals, "Last Field Of View");
constexpr int kGroup = PositionOf(kInParameters, "Group");
constexpr int kFramingSize = PositionOf(kInParameters, "Framing Size");
constexpr int kAdjust = PositionOf(kInParameters, "Adjust");
constexpr int kMinDistance = PositionOf(kInParameters, "Min Distance");
constexpr int kMaxDistance = PositionOf(kInParameters, "Max Distance");
constexpr int kMinFov = PositionOf(kInParameters, "Min Field Of View");
constexpr int kMaxFov = PositionOf(kInParameters, "Max Field Of View");
constexpr int kDamping = PositionOf(kInParameters, "Damping (s)");

constexpr float kWidestFov = 3.1f;  // radians: short of a half turn, where the picture has no size

// The sphere about the children's world boxes; false when none has a box.
bool GroupSphere(const Hy3dEntity& group, LuVector* centre, float* radius) {
  bool any = false;
  LuVector lo, hi;
  for (const Hy3dEntity* child : group.GetChildren()) {
    LuVector a, b;
    if (!child->GetWorldBox(&a, &b)) continue;
    if (!any) {
      lo = a, hi = b, any = true;
      continue;
    }
    lo = {std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z)};
    hi = {std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z)};
  }
  if (!any) return false;
  *centre = (lo + hi) * 0.5f;
  *radius = 0.5f * Magnitude(hi - lo);
  return true;
}

// The tangent of half the narrower field of view for a horizontal one.
float NarrowTangent(float horizontalFov, float aspect) {
  const ViewSpread spread = SpreadOf(horizontalFov, aspect);
  return std::min(spread.halfWidth, spread.halfHeight);
}

// The distance at which the sphere fills share of the narrower field: its
// angular radius a with tan a = share x the field's half tangent, d = r / sin a.
float DistanceFilling(float radius, float share, float horizontalFov, float aspect) {
  return radius / std::sin(std::atan(share * NarrowTangent(horizontalFov, aspect)));
}

// The horizontal field of view in which the sphere at distance fills share
// of the narrower field (the whole picture when the camera is inside it).
float FovFilling(float radius, float share, float distance, float aspect) {
  const float angular = distance > radius ? std::asin(radius / distance) : 1.5f;
  const float narrow = std::tan(angular) / share;
  const float halfWidth = aspect >= 1.0f ? narrow * aspect : narrow;
  return std::min(2.0f * std::atan(halfWidth), kWidestFov);
}

// A value closing its gap to a goal that went evenly from lastGoal to goal
// over the frame (FrameLagOf), as Follow trails its goal.
float Trail(float value, float lastGoal, float goal, const FrameLag& lag) {
  return goal - (goal - lastGoal) * lag.behind + (value - lastGoal) * (1.0f - lag.closed);
}

// The orthographic zoom at which the sphere fills share of the narrower
// span: the view spans 1 / zoom across and 1 / (zoom aspect) up.
float ZoomFilling(float radius, float share, float aspect) { return share / (2.0f * radius * std::max(1.0f, aspect)); }

int FrameGroup(const HyBehaviorContext& context) {
  HyBehavior* behavior = context.Behavior;
  HyCamera* owner = AsCamera(behavior->GetTarget());
  if (!owner) return HYERR_NOTARGET;

  if (!StaysOn(*behavior, kRunning)) return HYBR_OK;

  const Hy3dEntity* group = AsEntity(behavior->GetInputParameterObject(kGroup));
  if (!group) return HYERR_NOINPUTOBJECT;
  const float share = std::clamp(InputOr(*behavior, kFramingSize, 0.8f), 0.01f, 1.0f);
  const int adjust = InputOr(*behavior, kAdjust, static_cast<int>(kFramingDolly));
  const float minDistance = std::max(InputOr(*behavior, kMinDistance, 1.0f), 0.0f);
  const float maxDistance = std::max(InputOr(*behavior, kMaxDistance, 100.0f), minDistance);
  const float minFov = std::clamp(InputOr(*behavior, kMinFov, 0.17453293f), 1e-3f, kWidestFov);
  const float maxFov = std::clamp(InputOr(*behavior, kMaxFov, 1.5707964f), minFov, kWidestFov);
  const float damping = InputOr(*behavior, kDamping, 0.5f);
  const float ms = RunTime(*behavior, kRunning, context.DeltaTime);

  LuVector centre;
  float radius = 0.0f;
  if (!GroupSphere(*group, &centre, &radius)) return HYBR_ACTIVATENEXTFRAME;  // nothing to frame
  const LuVector position = owner->GetWorldPosition();
  LuVector sight = centre - position;
  const float distanceNow = Magnitude(sight);
  if (distanceNow > 1e-6f) {
    sight = sight * (1.0f / distanceNow);
  } else {
    owner->GetAxes(&sight, nullptr, nullptr);  // on the centre: back off along its own line of sight
  }
  const float aspect = AspectOf(context.CurrentRenderContext);
  const FrameLag lag = FrameLagOf(ms, damping);
  if (owner->GetProjectionMode() == HY_PROJECTION_ORTHOGRAPHIC) {
    // The zoom trails its goal as the distance would (the goal kept in the distance's local).
    const float goal = radius > 0.0f ? ZoomFilling(radius, share, aspect) : owner->GetOrthographicZoom();
    float lastGoal = goal;
    if (ms > 0.0f) behavior->GetLocalParameterValue(kLastDistance, &lastGoal);
    behavior->SetLocalParameterValue(kLastDistance, &goal);
    float zoom = Trail(owner->GetOrthographicZoom(), lastGoal, goal, lag);
    if (radius > 0.0f) zoom = std::min(zoom, ZoomFilling(radius, 1.0f, aspect));  // never past the picture
    owner->SetOrthographicZoom(zoom);
    AimAlong(*owner, sight);
    return HYBR_ACTIVATENEXTFRAME;
  }
  const float fovNow = owner->GetFieldOfView();
  const bool dolly = adjust != kFramingZoom;
  const bool zoom = adjust != kFramingDolly;

  // The goals: the distance that frames the group at today's field of view
  // (within the limits), then the field of view that frames it from there.
  float goalDistance = distanceNow;
  if (dolly) goalDistance = std::clamp(DistanceFilling(radius, share, fovNow, aspect), minDistance, maxDistance);
  float goalFov = fovNow;
  if (zoom) goalFov = std::clamp(FovFilling(radius, share, goalDistance, aspect), minFov, maxFov);

  float lastDistance = goalDistance, lastFov = goalFov;  // on the frame it starts in, as if the goals stood still
  if (ms > 0.0f) {
    behavior->GetLocalParameterValue(kLastDistance, &lastDistance);
    behavior->GetLocalParameterValue(kLastFov, &lastFov);
  }
  behavior->SetLocalParameterValue(kLastDistance, &goalDistance);
  behavior->SetLocalParameterValue(kLastFov, &goalFov);

  // Damped, then held back no nearer (no narrower) than the whole picture allows.
  float fov = zoom ? Trail(fovNow, lastFov, goalFov, lag) : fovNow;
  float distance = distanceNow;
  if (dolly) {
    distance = Trail(distanceNow, lastDistance, goalDistance, lag);
    distance = std::clamp(std::max(distance, DistanceFilling(radius, 1.0f, fov, aspect)), minDistance, maxDistance);
  }
  if (zoom) fov = std::clamp(std::max(fov, FovFilling(radius, 1.0f, distance, aspect)), minFov, maxFov);

  if (dolly) owner->SetPosition(centre - sight * distance);
  if (zoom) owner->SetFieldOfView(fov);
  AimAlong(*owner, sight);
  return HYBR_ACTIVATENEXTFRAME;
}

constexpr BlockPrototype kPrototype{kFrameGroupName, kOnOffInputs, kOnOffOutputs, kLocals,
                                    kInParameters,   {},           FrameGroup,    true};

}  // namespace

int CreateFrameGroup(HyBehaviorPrototype** prototype) { return BuildPrototype(prototype, kPrototype); }
