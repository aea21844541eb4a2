// Blend To Camera: on "In", blends the picture from the camera active then to
// the camera that owns the block over "Duration (ms)", along "Blend Curve",
// in "Blend Style" about "Blend Pivot", then makes the owner the active camera
// and fires "Out". Both cameras may keep moving: every frame blends their
// current poses. A blend started while a rig draws the picture (another blend,
// the director's, or this one restarted) starts from that picture at the
// speed it moves; one back to the camera the picture is leaving takes only
// the time that blend has run.
#include <iterator>

#include "BlockPrototype.h"
#include "hy2/Hy2.h"
#include "rigs/BlendMath.h"
#include "rigs/LiveView.h"
#include "rigs/Pose.h"
#include "rigs/Rigs.h"

namespace {

constexpr const char* kInputs[] = {kIn};
constexpr const char* kOutputs[] = {kOut};
constexpr BlockParameter kInParameters[] = {
    {"Duration (ms)", HYP_FLOAT, "1000"},
    {"Blend Curve", HYP_2DCURVE, kEaseInOutCurve},
    {"Blend Field Of View", HYP_BOOL, "TRUE"},
    {"Blend Style", kBlendStyleType, "Linear"},  // stored scenes keep their straight blends
    {"Blend Pivot", HYP_3DENTITY, nullptr},      // none: the point both cameras look at most nearly
};
// The blend under way, kept in the instance: the picture first (LiveView.h).
constexpr BlockParameter kLocals[] = {
    kLiveLocals[0],
    kLiveLocals[1],
    kLiveLocals[2],
    kLiveLocals[3],
    kLiveLocals[4],
    kLiveLocals[5],
    kLiveLocals[6],
    kLiveLocals[7],
    kLiveLocals[8],
    {"Source", HYP_INT, nullptr},             // kIdle, kFromCameraPose or kFromPicture
    {"Blend Time (ms)", HYP_FLOAT, nullptr},  // the duration, shorter for a reversal
    {"Pivot", HYP_VECTOR, nullptr},           // the default pivot, taken at the start
    {"Start Position", HYP_VECTOR, nullptr},  // the moving picture a blend started from, when kFromPicture
    {"Start Forward", HYP_VECTOR, nullptr},
    {"Start Up", HYP_VECTOR, nullptr},
    {"Start Field Of View", HYP_FLOAT, nullptr},
    {"Start Velocity", HYP_VECTOR, nullptr},
    {"Start Turn", HYP_VECTOR, nullptr},
    {"Start Field Of View Rate", HYP_FLOAT, nullptr},
};
static_assert(std::size(kLocals) > kLiveCount);
constexpr int kInputIn = PositionOf(kInputs, kIn);
constexpr int kOutputOut = PositionOf(kOutputs, kOut);
constexpr int kDuration = PositionOf(kInParameters, "Duration (ms)");
constexpr int kCurve = PositionOf(kInParameters, "Blend Curve");
constexpr int kBlendFov = PositionOf(kInParameters, "Blend Field Of View");
constexpr int kStyle = PositionOf(kInParameters, "Blend Style");
constexpr int kPivotEntity = PositionOf(kInParameters, "Blend Pivot");
constexpr int kSource = PositionOf(kLocals, "Source");
constexpr int kBlendTime = PositionOf(kLocals, "Blend Time (ms)");
constexpr int kPivot = PositionOf(kLocals, "Pivot");
constexpr int kStartPosition = PositionOf(kLocals, "Start Position");
constexpr int kStartFovRate = PositionOf(kLocals, "Start Field Of View Rate");

enum Source { kIdle = 0, kFromCameraPose = 1, kFromPicture = 2 };

void SetSource(HyBehavior& behavior, int source) { behavior.SetLocalParameterValue(kSource, &source); }

static_assert(kStartFovRate == kStartPosition + 6);
void WriteStart(HyBehavior& behavior, const MovingView& view) { WriteMovingView(behavior, kStartPosition, view); }
MovingView ReadStart(const HyBehavior& behavior) { return ReadMovingView(behavior, kStartPosition); }

// Ends the blend on the owner: the owner is the active camera from this frame on.
int Finish(HyBehavior& behavior, HyRenderContext& render, HyCamera& owner) {
  render.ReleaseView(&behavior);
  render.SetActiveCamera(&owner);
  SetSource(behavior, kIdle);
  behavior.ActivateOutput(kOutputOut);
  return HYBR_OK;
}

// Starts a blend of duration ms; false when there is nothing to blend from (a cut).
bool Start(const HyBehaviorContext& context, HyCamera& owner, float duration) {
  HyBehavior& behavior = *context.Behavior;
  HyRenderContext& render = *context.CurrentRenderContext;
  const float zero = 0.0f;
  HyCamera* active = render.GetActiveCamera();
  MovingView start;
  const HyBehavior* holder = nullptr;
  if (LiveView(context, start, &holder)) {
    // A reversal: back to the camera the holder's blend leaves takes the time it has run.
    duration = ReversedDuration(holder, &owner, duration);
    WriteStart(behavior, start);
    SetSource(behavior, kFromPicture);
  } else {
    if (!active || active == &owner) return false;
    start.pose = PoseOf(*active);
    SetSource(behavior, kFromCameraPose);
  }
  HyBeObject* from = active;
  behavior.SetLocalParameterValue(kLiveFromCamera, &from);
  behavior.SetLocalParameterValue(kLiveElapsed, &zero);
  behavior.SetLocalParameterValue(kBlendTime, &duration);
  const LuVector pivot = DefaultPivot(start.pose, PoseOf(owner));
  behavior.SetLocalParameterValue(kPivot, &pivot);
  WriteLive(behavior, start);
  render.ClaimView(&behavior);
  return true;
}

// The pose the blend starts from at elapsed ms: its camera's now, or the
// picture it took over, coasting to rest.
bool FromPose(const HyBehavior& behavior, int source, float elapsed, float duration, HyViewPose& pose) {
  if (source == kFromPicture) {
    pose = Coast(ReadStart(behavior), elapsed * 0.001f, duration * 0.001f);
    return true;
  }
  HyBeObject* object = nullptr;
  behavior.GetLocalParameterValue(kLiveFromCamera, &object);
  const HyCamera* from = AsCamera(object);
  if (!from) return false;
  pose = PoseOf(*from);
  return true;
}

int BlendToCamera(const HyBehaviorContext& context) {
  HyBehavior* behavior = context.Behavior;
  HyCamera* owner = AsCamera(behavior->GetTarget());
  if (!owner) return HYERR_NOTARGET;
  HyRenderContext* render = context.CurrentRenderContext;

  float duration = 1000.0f;  // ms
  int source = kIdle;
  behavior->GetLocalParameterValue(kSource, &source);
  float elapsed = 0.0f;
  if (behavior->IsInputActive(kInputIn)) {
    behavior->ActivateInput(kInputIn, false);
    // Without a render context there is no picture to blend or camera to make active.
    if (!render) {
      behavior->ActivateOutput(kOutputOut);
      return HYBR_OK;
    }
    behavior->GetInputParameterValue(kDuration, &duration);
    // Duration 0 (or less), or nothing to blend from: a cut.
    if (!(duration > 0.0f) || !Start(context, *owner, duration)) return Finish(*behavior, *render, *owner);
    behavior->GetLocalParameterValue(kSource, &source);
    behavior->GetLocalParameterValue(kBlendTime, &duration);
  } else {
    if (source == kIdle || !render) return HYBR_OK;
    // A later blend took the view over: this one ends where it is, and the
    // active camera is the later blend's to set.
    if (!render->HoldsView(behavior)) {
      SetSource(*behavior, kIdle);
      behavior->ActivateOutput(kOutputOut);
      return HYBR_OK;
    }
    behavior->GetLocalParameterValue(kBlendTime, &duration);
    behavior->GetLocalParameterValue(kLiveElapsed, &elapsed);
    elapsed += context.DeltaTime;
    behavior->SetLocalParameterValue(kLiveElapsed, &elapsed);
  }
  if (elapsed >= duration) return Finish(*behavior, *render, *owner);

  HyViewPose from;
  // The camera the blend started from is gone from the render context's
  // reach (not a camera any more): the blend ends on the owner.
  if (!FromPose(*behavior, source, elapsed, duration, from)) return Finish(*behavior, *render, *owner);
  const float t = elapsed / duration;
  float weight = t;  // without a curve, a straight blend
  const Hy2dCurve* curve = nullptr;
  behavior->GetInputParameterValue(kCurve, &curve);
  if (curve) weight = curve->GetY(t);
  int blendFov = 1;
  behavior->GetInputParameterValue(kBlendFov, &blendFov);
  int style = kBlendLinear;
  behavior->GetInputParameterValue(kStyle, &style);
  LuVector pivot;
  behavior->GetLocalParameterValue(kPivot, &pivot);
  if (const Hy3dEntity* entity = AsEntity(behavior->GetInputParameterObject(kPivotEntity)))
    pivot = entity->GetWorldPosition();
  const HyViewPose pose = BlendStyled(from, PoseOf(*owner), weight, style, pivot, blendFov != 0);
  if (elapsed > 0.0f) WriteLive(*behavior, Moved(ReadLive(*behavior), pose, context.DeltaTime));
  render->SetFrameView(behavior, pose, *owner);
  return HYBR_ACTIVATENEXTFRAME;
}

constexpr BlockPrototype kPrototype{kBlendToCameraName, kInputs, kOutputs,      kLocals,
                                    kInParameters,      {},      BlendToCamera, true};

}  // namespace

int CreateBlendToCamera(HyBehaviorPrototype** prototype) { return BuildPrototype(prototype, kPrototype); }
