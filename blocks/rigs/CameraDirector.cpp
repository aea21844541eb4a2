// Camera Director: the scene's own (it has no owner), from "On" to "Off".
// Each frame it makes the camera of the highest-priority Camera Priority that
// is on the live one (ties: the one switched on last) and blends to it with
// that candidate's settings, the picture drawn from the blend until it ends;
// the chosen camera is the active one from the choice on, and "Live Camera"
// names it. A new choice during a blend blends from the picture as it moves
// (no jump in position, aim or field of view, nor in their rates); one back
// to the camera the blend came from takes only the time the blend has run.
// A scene has one director: a second one on stands by while the first directs.
#include <iterator>

#include "BlockPrototype.h"
#include "hy2/Hy2.h"
#include "rigs/BlendMath.h"
#include "rigs/Candidate.h"
#include "rigs/LiveView.h"
#include "OnOff.h"
#include "rigs/Pose.h"
#include "rigs/Rigs.h"

namespace {

constexpr BlockParameter kOutParameters[] = {{"Live Camera", HYP_CAMERA, nullptr}};
constexpr int kOutLiveCamera = PositionOf(kOutParameters, "Live Camera");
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
    {"Running", HYP_BOOL, nullptr},
    {"Chosen", HYP_CAMERA, nullptr},          // the live camera, or none before the first choice
    {"Source", HYP_INT, nullptr},             // kIdle, kFromCameraPose or kFromPicture
    {"Blend Time (ms)", HYP_FLOAT, nullptr},  // the blend's duration, shorter for a reversal
    {"Pivot", HYP_VECTOR, nullptr},           // the default pivot, taken at the blend's start
    {"Start Position", HYP_VECTOR, nullptr},  // the moving picture the blend started from
    {"Start Forward", HYP_VECTOR, nullptr},
    {"Start Up", HYP_VECTOR, nullptr},
    {"Start Field Of View", HYP_FLOAT, nullptr},
    {"Start Velocity", HYP_VECTOR, nullptr},
    {"Start Turn", HYP_VECTOR, nullptr},
    {"Start Field Of View Rate", HYP_FLOAT, nullptr},
};
static_assert(std::size(kLocals) > kLiveCount);
constexpr int kRunning = PositionOf(kLocals, "Running");
constexpr int kChosen = PositionOf(kLocals, "Chosen");
constexpr int kSource = PositionOf(kLocals, "Source");
constexpr int kBlendTime = PositionOf(kLocals, "Blend Time (ms)");
constexpr int kPivot = PositionOf(kLocals, "Pivot");
constexpr int kStartPosition = PositionOf(kLocals, "Start Position");
static_assert(PositionOf(kLocals, "Start Field Of View Rate") == kStartPosition + 6);

enum Source { kIdle = 0, kFromCameraPose = 1, kFromPicture = 2 };

// The candidates on now, and the best of them.
struct Choice {
  HyBehavior* best = nullptr;
  int priority = 0, since = 0;
};
void Consider(HyBehavior& candidate, void* argument) {
  Choice& choice = *static_cast<Choice*>(argument);
  if (ReadInt(candidate, kCandidateRunning) == 0 || !AsCamera(candidate.GetTarget())) return;
  int priority = 10;
  candidate.GetInputParameterValue(kCandidatePriority, &priority);
  const int since = ReadInt(candidate, kCandidateSince);
  if (choice.best && (priority < choice.priority || (priority == choice.priority && since < choice.since))) return;
  choice = {&candidate, priority, since};
}
// Tells every candidate whether it is the live one.
void Tell(HyBehavior& candidate, void* argument) {
  const int live = &candidate == static_cast<HyBehavior*>(argument) ? 1 : 0;
  candidate.SetLocalParameterValue(kCandidateLive, &live);
}

HyCamera* ChosenCamera(const HyBehavior& behavior) {
  HyBeObject* chosen = nullptr;
  behavior.GetLocalParameterValue(kChosen, &chosen);
  return AsCamera(chosen);
}

void SetSource(HyBehavior& behavior, int source) { behavior.SetLocalParameterValue(kSource, &source); }

// Starts the blend to the candidate's camera: from the picture this director
// or another rig draws, as it moves, else from the active camera. A cut when
// there is nothing to blend from or the candidate's blend takes no time.
void Choose(const HyBehaviorContext& context, const HyBehavior& candidate) {
  HyBehavior& behavior = *context.Behavior;
  HyRenderContext& render = *context.CurrentRenderContext;
  HyCamera* to = AsCamera(candidate.GetTarget());
  HyCamera* leaving = render.GetActiveCamera();
  float duration = 1000.0f;  // ms
  candidate.GetInputParameterValue(kCandidateBlendIn, &duration);
  MovingView start;
  const HyBehavior* holder = nullptr;
  int source = kIdle;
  if (LiveView(context, start, &holder)) {
    duration = ReversedDuration(holder, to, duration);
    source = kFromPicture;
  } else if (leaving && leaving != to) {
    start.pose = PoseOf(*leaving);
    source = kFromCameraPose;
  }
  if (!(duration > 0.0f)) source = kIdle;
  if (source == kIdle) {
    render.ReleaseView(&behavior);
  } else {
    const float zero = 0.0f;
    HyBeObject* from = leaving;
    behavior.SetLocalParameterValue(kLiveFromCamera, &from);
    behavior.SetLocalParameterValue(kLiveElapsed, &zero);
    behavior.SetLocalParameterValue(kBlendTime, &duration);
    const LuVector pivot = DefaultPivot(start.pose, PoseOf(*to));
    behavior.SetLocalParameterValue(kPivot, &pivot);
    WriteMovingView(behavior, kStartPosition, start);
    WriteLive(behavior, start);
    render.ClaimView(&behavior);
  }
  SetSource(behavior, source);
  render.SetActiveCamera(to);
  HyBeObject* chosen = to;
  behavior.SetLocalParameterValue(kChosen, &chosen);
  behavior.SetOutputParameterObject(kOutLiveCamera, to);
}

// One frame of the blend under way towards the candidate's camera.
void Blend(const HyBehaviorContext& context, const HyBehavior& candidate, HyCamera& to, bool started) {
  HyBehavior& behavior = *context.Behavior;
  HyRenderContext& render = *context.CurrentRenderContext;
  if (!render.HoldsView(&behavior)) {  // another rig took the view over
    SetSource(behavior, kIdle);
    return;
  }
  float duration = 1000.0f, elapsed = 0.0f;
  behavior.GetLocalParameterValue(kBlendTime, &duration);
  behavior.GetLocalParameterValue(kLiveElapsed, &elapsed);
  if (!started) {
    elapsed += context.DeltaTime;
    behavior.SetLocalParameterValue(kLiveElapsed, &elapsed);
  }
  const int source = ReadInt(behavior, kSource);
  HyViewPose from;
  HyBeObject* fromObject = nullptr;
  behavior.GetLocalParameterValue(kLiveFromCamera, &fromObject);
  const HyCamera* fromCamera = AsCamera(fromObject);
  if (elapsed >= duration || (source == kFromCameraPose && !fromCamera)) {
    render.ReleaseView(&behavior);
    SetSource(behavior, kIdle);
    return;
  }
  from = source == kFromPicture ? Coast(ReadMovingView(behavior, kStartPosition), elapsed * 0.001f, duration * 0.001f)
                                : PoseOf(*fromCamera);
  const float t = elapsed / duration;
  float weight = t;
  const Hy2dCurve* curve = nullptr;
  candidate.GetInputParameterValue(kCandidateCurve, &curve);
  if (curve) weight = curve->GetY(t);
  int style = kBlendSpherical;
  candidate.GetInputParameterValue(kCandidateStyle, &style);
  LuVector pivot;
  behavior.GetLocalParameterValue(kPivot, &pivot);
  if (const Hy3dEntity* entity = AsEntity(candidate.GetInputParameterObject(kCandidatePivot)))
    pivot = entity->GetWorldPosition();
  const HyViewPose pose = BlendStyled(from, PoseOf(to), weight, style, pivot, true);
  if (!started) WriteLive(behavior, Moved(ReadLive(behavior), pose, context.DeltaTime));
  render.SetFrameView(&behavior, pose, to);
}

int CameraDirector(const HyBehaviorContext& context) {
  HyBehavior* behavior = context.Behavior;
  HyRenderContext* render = context.CurrentRenderContext;
  if (!StaysOn(*behavior, kRunning)) {
    if (render) render->ReleaseView(behavior);
    SetSource(*behavior, kIdle);
    HyBeObject* none = nullptr;  // switched on again, it chooses anew
    behavior->SetLocalParameterValue(kChosen, &none);
    if (context.Context) context.Context->ForEachBehavior(kCameraPriorityName, Tell, nullptr);
    return HYBR_OK;
  }
  RunTime(*behavior, kRunning, context.DeltaTime);
  if (!render || !context.Context) return HYBR_ACTIVATENEXTFRAME;
  // A scene has one director: another one on, made before this one, directs
  // and this one stands by until it goes off.
  HyBehavior* first = nullptr;
  context.Context->ForEachBehavior(
      kCameraDirectorName,
      [](HyBehavior& director, void* argument) {
        auto& found = *static_cast<HyBehavior**>(argument);
        if (!found && ReadInt(director, kRunning) != 0) found = &director;
      },
      &first);
  if (first != behavior) {
    render->ReleaseView(behavior);
    SetSource(*behavior, kIdle);
    HyBeObject* none = nullptr;
    behavior->SetLocalParameterValue(kChosen, &none);
    return HYBR_ACTIVATENEXTFRAME;
  }

  Choice choice;
  context.Context->ForEachBehavior(kCameraPriorityName, Consider, &choice);
  if (!choice.best) return HYBR_ACTIVATENEXTFRAME;  // no candidate: the picture stays as it is
  HyCamera* to = AsCamera(choice.best->GetTarget());
  const bool started = to != ChosenCamera(*behavior);
  if (started) Choose(context, *choice.best);
  context.Context->ForEachBehavior(kCameraPriorityName, Tell, choice.best);
  if (ReadInt(*behavior, kSource) != kIdle) Blend(context, *choice.best, *to, started);
  return HYBR_ACTIVATENEXTFRAME;
}

constexpr BlockPrototype kPrototype{kCameraDirectorName, kOnOffInputs,   kOnOffOutputs, kLocals, {},
                                    kOutParameters,      CameraDirector, false};

}  // namespace

int CreateCameraDirector(HyBehaviorPrototype** prototype) { return BuildPrototype(prototype, kPrototype); }
