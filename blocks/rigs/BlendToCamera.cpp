// Blend To Camera: on "In", blends the picture from the camera active then to
// the camera that owns the block over "Duration (ms)", along "Blend Curve",
// then makes the owner the active camera and fires "Out". Both cameras may
// keep moving: every frame blends their current poses.
#include "BlockPrototype.h"
#include "hy2/Hy2.h"
#include "rigs/Pose.h"
#include "rigs/Rigs.h"

namespace {

constexpr const char* kInputs[] = {kIn};
constexpr const char* kOutputs[] = {kOut};
constexpr BlockParameter kInParameters[] = {
    {"Duration (ms)", HYP_FLOAT, "1000"},
    // Eases in and out: 3x^2 - 2x^3 at these points, at rest at both ends.
    {"Blend Curve", HYP_2DCURVE, "0,0;0.02,0.001184;0.1,0.028;0.25,0.15625;0.75,0.84375;0.9,0.972;0.98,0.998816;1,1"},
    {"Blend Field Of View", HYP_BOOL, "TRUE"},
};
// The blend under way, kept in the instance.
constexpr BlockParameter kLocals[] = {
    {"Elapsed (ms)", HYP_FLOAT, nullptr},
    {"Source", HYP_INT, nullptr},  // kIdle, kFromCamera or kFromPicture
    {"From Camera", HYP_CAMERA, nullptr},
    {"From Position", HYP_VECTOR, nullptr},  // the picture a blend started from, when kFromPicture
    {"From Forward", HYP_VECTOR, nullptr},
    {"From Up", HYP_VECTOR, nullptr},
    {"From Field Of View", HYP_FLOAT, nullptr},
};
constexpr int kInputIn = PositionOf(kInputs, kIn);
constexpr int kOutputOut = PositionOf(kOutputs, kOut);
constexpr int kDuration = PositionOf(kInParameters, "Duration (ms)");
constexpr int kCurve = PositionOf(kInParameters, "Blend Curve");
constexpr int kBlendFov = PositionOf(kInParameters, "Blend Field Of View");
constexpr int kElapsed = PositionOf(kLocals, "Elapsed (ms)");
constexpr int kSource = PositionOf(kLocals, "Source");
constexpr int kFromCamera = PositionOf(kLocals, "From Camera");
constexpr int kFromPosition = PositionOf(kLocals, "From Position");
constexpr int kFromForward = PositionOf(kLocals, "From Forward");
constexpr int kFromUp = PositionOf(kLocals, "From Up");
constexpr int kFromFov = PositionOf(kLocals, "From Field Of View");

enum Source { kIdle = 0, kFromCameraPose = 1, kFromPicture = 2 };

void SetSource(HyBehavior& behavior, int source) { behavior.SetLocalParameterValue(kSource, &source); }

// Ends the blend on the owner: the owner is the active camera from this frame on.
int Finish(HyBehavior& behavior, HyRenderContext& render, HyCamera& owner) {
  render.ReleaseView(&behavior);
  render.SetActiveCamera(&owner);
  SetSource(behavior, kIdle);
  behavior.ActivateOutput(kOutputOut);
  return HYBR_OK;
}

// Starts a blend; false when there is nothing to blend from (a cut).
bool Start(HyBehavior& behavior, HyRenderContext& render, HyCamera& owner) {
  const float zero = 0.0f;
  behavior.SetLocalParameterValue(kElapsed, &zero);
  // A blend started while another view is on screen (another blend, or this
  // one restarted) starts from the picture as it stands, so nothing jumps.
  HyViewPose picture;
  if (render.ViewClaimed() && render.GetLastView(&picture)) {
    behavior.SetLocalParameterValue(kFromPosition, &picture.position);
    behavior.SetLocalParameterValue(kFromForward, &picture.forward);
    behavior.SetLocalParameterValue(kFromUp, &picture.up);
    behavior.SetLocalParameterValue(kFromFov, &picture.fov);
    SetSource(behavior, kFromPicture);
  } else {
    HyCamera* from = render.GetActiveCamera();
    if (!from || from == &owner) return false;
    HyBeObject* object = from;
    behavior.SetLocalParameterValue(kFromCamera, &object);
    SetSource(behavior, kFromCameraPose);
  }
  render.ClaimView(&behavior);
  return true;
}

// The pose the blend starts from: its camera's now, or the picture it kept.
bool FromPose(const HyBehavior& behavior, int source, HyViewPose& pose) {
  if (source == kFromPicture) {
    behavior.GetLocalParameterValue(kFromPosition, &pose.position);
    behavior.GetLocalParameterValue(kFromForward, &pose.forward);
    behavior.GetLocalParameterValue(kFromUp, &pose.up);
    behavior.GetLocalParameterValue(kFromFov, &pose.fov);
    return true;
  }
  HyBeObject* object = nullptr;
  behavior.GetLocalParameterValue(kFromCamera, &object);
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
  behavior->GetInputParameterValue(kDuration, &duration);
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
    // Duration 0 (or less), or nothing to blend from: a cut.
    if (!(duration > 0.0f) || !Start(*behavior, *render, *owner)) return Finish(*behavior, *render, *owner);
    behavior->GetLocalParameterValue(kSource, &source);
  } else {
    if (source == kIdle || !render) return HYBR_OK;
    // A later blend took the view over: this one ends where it is, and the
    // active camera is the later blend's to set.
    if (!render->HoldsView(behavior)) {
      SetSource(*behavior, kIdle);
      behavior->ActivateOutput(kOutputOut);
      return HYBR_OK;
    }
    behavior->GetLocalParameterValue(kElapsed, &elapsed);
    elapsed += context.DeltaTime;
    behavior->SetLocalParameterValue(kElapsed, &elapsed);
  }
  if (elapsed >= duration) return Finish(*behavior, *render, *owner);

  HyViewPose from;
  // The camera the blend started from is gone from the render context's
  // reach (not a camera any more): the blend ends on the owner.
  if (!FromPose(*behavior, source, from)) return Finish(*behavior, *render, *owner);
  const float t = elapsed / duration;
  float weight = t;  // without a curve, a straight blend
  const Hy2dCurve* curve = nullptr;
  behavior->GetInputParameterValue(kCurve, &curve);
  if (curve) weight = curve->GetY(t);
  int blendFov = 1;
  behavior->GetInputParameterValue(kBlendFov, &blendFov);
  render->SetFrameView(behavior, BlendPoses(from, PoseOf(*owner), weight, blendFov != 0), *owner);
  return HYBR_ACTIVATENEXTFRAME;
}

constexpr BlockPrototype kPrototype{kBlendToCameraName, kInputs, kOutputs,      kLocals,
                                    kInParameters,      {},      BlendToCamera, true};

}  // namespace

int CreateBlendToCamera(HyBehaviorPrototype** prototype) { return BuildPrototype(prototype, kPrototype); }
