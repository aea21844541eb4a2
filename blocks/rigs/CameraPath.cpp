// Camera Path: moves the entity that owns the block along a centripetal
// Catmull-Rom spline through the world positions of the "Path" entity's
// children, in their order, at a constant speed by arc length shaped by
// "Progression Curve" (x: elapsed / duration, y: fraction of the length).
// "In" starts from the first child (the frame it arrives in is time 0); "Off"
// stops where it is; "Out" fires at the end unless "Loop" closes the spline
// and starts over.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "BlockPrototype.h"
#include "hy2/Hy2.h"
#include "rigs/CatmullRom.h"
#include "rigs/Rigs.h"

namespace {

constexpr const char* kInputs[] = {kIn, kOff};
constexpr const char* kOutputs[] = {kOut};
// The run's state between frames, declared without names or defaults.
enum Local : int {
  kElapsed,  // float, ms since "In" (within one lap when looping)
  kLocalCount
};
constexpr BlockParameter kLocals[] = {
    {nullptr, HYP_FLOAT, nullptr},
};
static_assert(std::size(kLocals) == kLocalCount);
constexpr BlockParameter kInParameters[] = {
    {"Path", HYP_3DENTITY, nullptr},  // its children are the points
    {"Duration (ms)", HYP_FLOAT, "5000"}, {"Progression Curve", HYP_2DCURVE, "0,0;1,1"},
    {"Loop", HYP_BOOL, "FALSE"},          {"Look Ahead", HYP_BOOL, "TRUE"},
};
constexpr int kInputIn = PositionOf(kInputs, kIn);
constexpr int kInputOff = PositionOf(kInputs, kOff);
constexpr int kOutputOut = PositionOf(kOutputs, kOut);
constexpr int kPath = PositionOf(kInParameters, "Path");
constexpr int kDuration = PositionOf(kInParameters, "Duration (ms)");
constexpr int kProgressionCurve = PositionOf(kInParameters, "Progression Curve");
constexpr int kLoop = PositionOf(kInParameters, "Loop");
constexpr int kLookAhead = PositionOf(kInParameters, "Look Ahead");

// The path's first children only, so the spline and its length table fit on
// the stack: children after the 32nd are left out.
constexpr int kMaxPoints = 32;
constexpr float kTangentStep = 1e-3f;  // of a segment, each side of the place

// The world positions of the path's children, the owner left out if it is one of them.
int PathPoints(const Hy3dEntity& path, const Hy3dEntity& owner, LuVector (&points)[kMaxPoints]) {
  int count = 0;
  for (const Hy3dEntity* child : path.GetChildren()) {
    if (child == &owner) continue;
    if (count == kMaxPoints) break;
    child->GetPosition(&points[count++]);
  }
  return count;
}

// Places the owner at the fraction of the spline's length and, with look
// ahead, faces it the way the spline runs there.
void Place(Hy3dEntity& owner, const CatmullRom& spline, float fraction, bool lookAhead) {
  float lengths[kMaxPoints * ArcLengthTable::kSamples + 1];
  const ArcLengthTable table(spline, lengths);
  const SplinePlace place = table.At(fraction * table.Total());
  const SplineSegment& segment = place.segment;
  const LuVector position = segment.At(place.u);
  owner.SetPosition(position);
  if (!lookAhead) return;
  // A central difference, on the segment's own cubic even past its ends.
  LuVector tangent = segment.At(place.u + kTangentStep) - segment.At(place.u - kTangentStep);
  if (!(Magnitude(tangent) > 0.0f)) return;  // points on one another: no way to face
  Normalize(tangent);
  owner.LookAt(position + tangent * (1.0f + Magnitude(position)));  // far enough for LookAt at any distance
}

int CameraPath(const HyBehaviorContext& context) {
  HyBehavior* behavior = context.Behavior;
  Hy3dEntity* owner = AsEntity(behavior->GetTarget());
  if (!owner) return HYERR_NOTARGET;

  if (behavior->IsInputActive(kInputOff)) {
    behavior->ActivateInput(kInputOff, false);
    behavior->ActivateInput(kInputIn, false);  // "Off" wins over an "In" in the same frame
    return HYBR_OK;
  }
  float elapsed = 0.0f;  // ms
  behavior->GetLocalParameterValue(kElapsed, &elapsed);
  if (behavior->IsInputActive(kInputIn)) {
    behavior->ActivateInput(kInputIn, false);
    elapsed = 0.0f;
  } else {
    elapsed += context.DeltaTime;
  }

  const Hy3dEntity* path = AsEntity(behavior->GetInputParameterObject(kPath));
  if (!path) return HYERR_NOINPUTOBJECT;
  float duration = 5000.0f;  // ms
  behavior->GetInputParameterValue(kDuration, &duration);
  const Hy2dCurve* curve = nullptr;
  behavior->GetInputParameterValue(kProgressionCurve, &curve);
  int loop = 0;
  behavior->GetInputParameterValue(kLoop, &loop);
  int lookAhead = 1;
  behavior->GetInputParameterValue(kLookAhead, &lookAhead);

  LuVector points[kMaxPoints];
  const int count = PathPoints(*path, *owner, points);
  // Fewer than two points make no path: the owner goes to the one there is
  // (if any) and the run ends at once, looping or not.
  if (count < 2) {
    if (count == 1) owner->SetPosition(points[0]);
    behavior->ActivateOutput(kOutputOut);
    return HYBR_OK;
  }

  // A duration of 0 or less is over at once, looping or not: nothing to spread the path over.
  const bool looping = loop != 0 && duration > 0.0f;
  if (looping) elapsed = std::fmod(elapsed, duration);
  const float x = duration > 0.0f ? std::min(elapsed / duration, 1.0f) : 1.0f;
  // Without a curve the run goes evenly, as along y = x; y is kept on the path.
  const float fraction = std::clamp(curve ? curve->GetY(x) : x, 0.0f, 1.0f);
  Place(*owner, CatmullRom(std::span(points, static_cast<std::size_t>(count)), looping), fraction, lookAhead != 0);

  if (!looping && x >= 1.0f) {
    behavior->ActivateOutput(kOutputOut);
    return HYBR_OK;
  }
  behavior->SetLocalParameterValue(kElapsed, &elapsed);
  return HYBR_ACTIVATENEXTFRAME;
}

constexpr BlockPrototype kPrototype{kCameraPathName, kInputs, kOutputs, kLocals, kInParameters, {}, CameraPath, true};

}  // namespace

int CreateCameraPath(HyBehaviorPrototype** prototype) { return BuildPrototype(prototype, kPrototype); }
