// Frame Entity: on "In", moves the camera that owns the block along its line
// of sight to the centre of an entity's world bounding sphere (the sphere
// about its box with its children: the box's centre and half diagonal) until
// the sphere fits both fields of view with the margin, and aims it at the
// centre, eased over "Duration (ms)"; then fires "Out". An orthographic
// camera stays where it is and changes its zoom instead. The goal is taken
// when "In" arrives: an entity that moves on is framed where it stood then.
// An "In" while a framing is under way starts from where the camera stands
// and looks, moving as it moved (its rates coast to rest over the new
// framing), so it never stops dead.
#include <algorithm>
#include <cmath>

#include "BlockPrototype.h"
#include "hy2/Hy2.h"
#include "rigs/Rigs.h"

namespace {

constexpr const char* kInputs[] = {kIn};
constexpr const char* kOutputs[] = {kOut};
constexpr BlockParameter kInParameters[] = {
    {"Entity", HYP_3DENTITY, nullptr},
    {"Margin (%)", HYP_PERCENTAGE, "10"},  // of the sphere's radius, on every side
    {"Duration (ms)", HYP_FLOAT, "500"},   // 0: at once
};
// The framing under way, kept in the instance.
constexpr BlockParameter kLocals[] = {
    {"Framing", HYP_BOOL, nullptr},
    {"Elapsed (ms)", HYP_FLOAT, nullptr},
    {"Start Position", HYP_VECTOR, nullptr},
    {"Goal Position", HYP_VECTOR, nullptr},
    {"Start Aim", HYP_VECTOR, nullptr},  // the point the camera looked at, as far off as the centre
    {"Centre", HYP_VECTOR, nullptr},
    {"Start Zoom", HYP_FLOAT, nullptr},
    {"Goal Zoom", HYP_FLOAT, nullptr},
    {"Velocity", HYP_VECTOR, nullptr},       // of the position, at the start: units a second
    {"Aim Velocity", HYP_VECTOR, nullptr},   // of the point aimed at, at the start
    {"Last Position", HYP_VECTOR, nullptr},  // where the last frame placed the camera and its aim
    {"Last Aim", HYP_VECTOR, nullptr},
    {"Last Velocity", HYP_VECTOR, nullptr},  // their rates over the last frame
    {"Last Aim Velocity", HYP_VECTOR, nullptr},
};
constexpr int kInputIn = PositionOf(kInputs, kIn);
constexpr int kOutputOut = PositionOf(kOutputs, kOut);
constexpr int kEntity = PositionOf(kInParameters, "Entity");
constexpr int kMargin = PositionOf(kInParameters, "Margin (%)");
constexpr int kDuration = PositionOf(kInParameters, "Duration (ms)");
constexpr int kFraming = PositionOf(kLocals, "Framing");
constexpr int kElapsed = PositionOf(kLocals, "Elapsed (ms)");
constexpr int kStartPosition = PositionOf(kLocals, "Start Position");
constexpr int kGoalPosition = PositionOf(kLocals, "Goal Position");
constexpr int kStartAim = PositionOf(kLocals, "Start Aim");
constexpr int kCentre = PositionOf(kLocals, "Centre");
constexpr int kStartZoom = PositionOf(kLocals, "Start Zoom");
constexpr int kGoalZoom = PositionOf(kLocals, "Goal Zoom");
constexpr int kVelocity = PositionOf(kLocals, "Velocity");
constexpr int kAimVelocity = PositionOf(kLocals, "Aim Velocity");
constexpr int kLastPosition = PositionOf(kLocals, "Last Position");
constexpr int kLastAim = PositionOf(kLocals, "Last Aim");
constexpr int kLastVelocity = PositionOf(kLocals, "Last Velocity");
constexpr int kLastAimVelocity = PositionOf(kLocals, "Last Aim Velocity");

LuVector LocalVector(const HyBehavior& behavior, int local) {
  LuVector v;
  behavior.GetLocalParameterValue(local, &v);
  return v;
}

// Without a render context, or with a viewport of no area, the picture is taken to be 16:9.
constexpr float kFallbackAspect = 16.0f / 9.0f;

// Width over height of the picture the camera is drawn into.
float AspectOf(const HyRenderContext* render) {
  if (!render) return kFallbackAspect;
  HyViewRect rect;
  render->GetViewRect(rect);
  const float aspect = (rect.right - rect.left) / (rect.bottom - rect.top);
  return std::isfinite(aspect) && aspect > 0.0f ? aspect : kFallbackAspect;
}

// The distance from the sphere's centre at which a sphere of radius r (the
// margin included) fits both fields of view: r / sin(min(h, v) / 2), with the
// horizontal h the camera's and the vertical v = 2 atan(tan(h / 2) / aspect).
float FramingDistance(float radius, float horizontalFov, float aspect) {
  const float vertical = 2.0f * std::atan(std::tan(0.5f * horizontalFov) / aspect);
  return radius / std::sin(0.5f * std::min(horizontalFov, vertical));
}

// The orthographic zoom at which the sphere fits the view: the view spans
// 1 / zoom across and 1 / (zoom aspect) up, so the narrower of the two
// takes the diameter 2r.
float FramingZoom(float radius, float aspect) { return 1.0f / (2.0f * radius * std::max(1.0f, aspect)); }

void SetFraming(HyBehavior& behavior, int framing) { behavior.SetLocalParameterValue(kFraming, &framing); }

// Takes the goal from the entity's sphere; false when the entity has no box
// (no size, no model) and there is nothing to frame.
bool Start(HyBehavior& behavior, HyCamera& owner, const Hy3dEntity& entity, const HyRenderContext* render,
           float frameMs) {
  LuVector lo, hi;
  if (!entity.GetWorldBox(&lo, &hi)) return false;
  const LuVector centre = (lo + hi) * 0.5f;
  const float radius = 0.5f * Magnitude(hi - lo);
  if (!(radius > 0.0f)) return false;
  float margin = 0.1f;  // a fraction: "10" percent
  behavior.GetInputParameterValue(kMargin, &margin);

  LuVector position = owner.GetWorldPosition();
  LuVector forward;
  owner.GetAxes(&forward, nullptr, nullptr);
  // The line of sight to the centre; the camera's own when it stands on the centre.
  const LuVector toCentre = centre - position;
  const float distance = Magnitude(toCentre);
  const LuVector sight = distance > 1e-6f ? toCentre * (1.0f / distance) : forward;
  const float aspect = AspectOf(render);
  const float framed = radius * (1.0f + margin);
  const bool orthographic = owner.GetProjectionMode() == HY_PROJECTION_ORTHOGRAPHIC;
  const LuVector goal =
      orthographic ? position : centre - sight * FramingDistance(framed, owner.GetFieldOfView(), aspect);
  const float zoom = owner.GetOrthographicZoom();
  const float goalZoom = orthographic ? FramingZoom(framed, aspect) : zoom;
  LuVector aim = position + forward * distance;
  // A framing under way: the camera keeps the aim and the rates it had, and
  // this frame moves it on a frame at them.
  LuVector velocity, aimVelocity;
  int framing = 0;
  behavior.GetLocalParameterValue(kFraming, &framing);
  LuVector held;
  owner.GetPosition(&held);
  if (framing != 0 && LocalVector(behavior, kLastPosition) == held) {
    velocity = LocalVector(behavior, kLastVelocity);
    aimVelocity = LocalVector(behavior, kLastAimVelocity);
    position = position + velocity * (frameMs * 0.001f);
    aim = LocalVector(behavior, kLastAim) + aimVelocity * (frameMs * 0.001f);
  }

  const float zero = 0.0f;
  behavior.SetLocalParameterValue(kElapsed, &zero);
  behavior.SetLocalParameterValue(kStartPosition, &position);
  behavior.SetLocalParameterValue(kGoalPosition, &goal);
  behavior.SetLocalParameterValue(kStartAim, &aim);
  behavior.SetLocalParameterValue(kCentre, &centre);
  behavior.SetLocalParameterValue(kStartZoom, &zoom);
  behavior.SetLocalParameterValue(kGoalZoom, &goalZoom);
  behavior.SetLocalParameterValue(kVelocity, &velocity);
  behavior.SetLocalParameterValue(kAimVelocity, &aimVelocity);
  behavior.SetLocalParameterValue(kLastPosition, &position);
  behavior.SetLocalParameterValue(kLastAim, &aim);
  SetFraming(behavior, 1);
  return true;
}

// Places the camera at weight (0 where it started, 1 framed) after elapsed
// of duration ms: the position and zoom in between, aimed at the point
// between where it looked and the centre; the start moving on at its rates
// and coming to rest by the end (each rate r moves it r (t - t^2 / 2d)).
void Place(HyBehavior& behavior, HyCamera& owner, float weight, float elapsed, float duration, float frameMs) {
  LuVector start, goal, aim, centre;
  float zoom = 0.0f, goalZoom = 0.0f;
  behavior.GetLocalParameterValue(kStartPosition, &start);
  behavior.GetLocalParameterValue(kGoalPosition, &goal);
  behavior.GetLocalParameterValue(kStartAim, &aim);
  behavior.GetLocalParameterValue(kCentre, &centre);
  behavior.GetLocalParameterValue(kStartZoom, &zoom);
  behavior.GetLocalParameterValue(kGoalZoom, &goalZoom);
  const float t = std::clamp(elapsed, 0.0f, std::max(duration, 0.0f)) * 0.001f, d = duration * 0.001f;
  const float coast = d > 0.0f ? t - t * t / (2.0f * d) : 0.0f;
  start = start + LocalVector(behavior, kVelocity) * coast;
  aim = aim + LocalVector(behavior, kAimVelocity) * coast;
  const LuVector position = start + (goal - start) * weight;
  const LuVector looked = aim + (centre - aim) * weight;
  owner.SetPosition(position);
  owner.LookAt(looked);
  if (owner.GetProjectionMode() == HY_PROJECTION_ORTHOGRAPHIC)
    owner.SetOrthographicZoom(zoom + (goalZoom - zoom) * weight);
  if (frameMs > 0.0f) {
    const float perSecond = 1000.0f / frameMs;
    const LuVector velocity = (position - LocalVector(behavior, kLastPosition)) * perSecond;
    const LuVector aimVelocity = (looked - LocalVector(behavior, kLastAim)) * perSecond;
    behavior.SetLocalParameterValue(kLastVelocity, &velocity);
    behavior.SetLocalParameterValue(kLastAimVelocity, &aimVelocity);
  }
  LuVector placed;
  owner.GetPosition(&placed);  // as the camera holds it, to know it again
  behavior.SetLocalParameterValue(kLastPosition, &placed);
  behavior.SetLocalParameterValue(kLastAim, &looked);
}

int FrameEntity(const HyBehaviorContext& context) {
  HyBehavior* behavior = context.Behavior;
  HyCamera* owner = AsCamera(behavior->GetTarget());
  if (!owner) return HYERR_NOTARGET;

  float duration = 500.0f;  // ms
  behavior->GetInputParameterValue(kDuration, &duration);
  float elapsed = 0.0f;
  const bool started = behavior->IsInputActive(kInputIn) != 0;
  if (started) {
    behavior->ActivateInput(kInputIn, false);
    const Hy3dEntity* entity = AsEntity(behavior->GetInputParameterObject(kEntity));
    if (!entity) return HYERR_NOINPUTOBJECT;
    if (!Start(*behavior, *owner, *entity, context.CurrentRenderContext, context.DeltaTime)) {
      SetFraming(*behavior, 0);
      behavior->ActivateOutput(kOutputOut);
      return HYBR_OK;
    }
  } else {
    int framing = 0;
    behavior->GetLocalParameterValue(kFraming, &framing);
    if (!framing) return HYBR_OK;
    behavior->GetLocalParameterValue(kElapsed, &elapsed);
    elapsed += context.DeltaTime;
    behavior->SetLocalParameterValue(kElapsed, &elapsed);
  }
  // Duration 0 (or less): framed at once.
  if (!(elapsed < duration)) {
    Place(*behavior, *owner, 1.0f, duration, duration, context.DeltaTime);
    SetFraming(*behavior, 0);
    behavior->ActivateOutput(kOutputOut);
    return HYBR_OK;
  }
  const float t = elapsed / duration;
  const float frameMs = started ? 0.0f : context.DeltaTime;  // the start's own frame has no rates to measure
  Place(*behavior, *owner, t * t * (3.0f - 2.0f * t), elapsed, duration, frameMs);  // smoothstep: at rest at both ends
  return HYBR_ACTIVATENEXTFRAME;
}

constexpr BlockPrototype kPrototype{kFrameEntityName, kInputs, kOutputs, kLocals, kInParameters, {}, FrameEntity, true};

}  // namespace

int CreateFrameEntity(HyBehaviorPrototype** prototype) { return BuildPrototype(prototype, kPrototype); }
