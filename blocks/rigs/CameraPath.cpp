// Camera Path: moves the entity that owns the block along a centripetal
// Catmull-Rom spline through the world positions of the "Path" entity's
// children, in their order, at a constant speed by arc length shaped by
// "Progression Curve" (x: elapsed / duration, y: fraction of the length).
// "In" starts from the first child (the frame it arrives in is time 0), facing
// the way the spline runs; after that the look ahead turns the owner with the
// time constant "Rotation Damping (s)", its roll kept (LevelAim.h). "Off"
// stops where it is; "Out" fires at the end unless "Loop" closes the spline
// and starts over. The spline's length table is kept in the instance and
// measured again only when the rail changes (a child moved, added or taken
// away, or the loop switched).
#include <algorithm>
#include <cmath>
#include <iterator>

#include <cstdint>
#include <cstring>
#include <vector>

#include "BlockPrototype.h"
#include "hy2/Hy2.h"
#include "rigs/CatmullRom.h"
#include "rigs/LevelAim.h"
#include "rigs/Rigs.h"
#include "rigs/Turning.h"

namespace {

constexpr const char* kInputs[] = {kIn, kOff};
constexpr const char* kOutputs[] = {kOut};
// The run's state between frames, declared without names or defaults.
enum Local : int {
  kElapsed,   // float, ms since "In" (within one lap when looping)
  kLastWay,   // vector, the way the spline ran last frame
  kLengths,   // 2D curve: at x = k, the length up to the spline's k-th sample
  kRailLow,   // int, the low and the high half of the key of the rail the
  kRailHigh,  //   lengths were measured on
  kLocalCount
};
constexpr BlockParameter kLocals[] = {
    {nullptr, HYP_FLOAT, nullptr}, {nullptr, HYP_VECTOR, nullptr}, {nullptr, HYP_2DCURVE, nullptr},
    {nullptr, HYP_INT, nullptr},   {nullptr, HYP_INT, nullptr},
};
static_assert(std::size(kLocals) == kLocalCount);
constexpr BlockParameter kInParameters[] = {
    {"Path", HYP_3DENTITY, nullptr},  // its children are the points
    {"Duration (ms)", HYP_FLOAT, "5000"}, {"Progression Curve", HYP_2DCURVE, "0,0;1,1"}, {"Loop", HYP_BOOL, "FALSE"},
    {"Look Ahead", HYP_BOOL, "TRUE"},     {"Rotation Damping (s)", HYP_FLOAT, "0.2"},  // time constant of the look
                                                                                       // ahead's turn; 0 at once
};
constexpr int kInputIn = PositionOf(kInputs, kIn);
constexpr int kInputOff = PositionOf(kInputs, kOff);
constexpr int kOutputOut = PositionOf(kOutputs, kOut);
constexpr int kPath = PositionOf(kInParameters, "Path");
constexpr int kDuration = PositionOf(kInParameters, "Duration (ms)");
constexpr int kProgressionCurve = PositionOf(kInParameters, "Progression Curve");
constexpr int kLoop = PositionOf(kInParameters, "Loop");
constexpr int kLookAhead = PositionOf(kInParameters, "Look Ahead");
constexpr int kRotationDamping = PositionOf(kInParameters, "Rotation Damping (s)");

// The path's first children only, so the spline and its length table fit on
// the stack: children after the 32nd are left out (the player warns of a
// scene whose path has more).
constexpr int kMaxPoints = kCameraPathPoints;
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

// A key of the rail: its points and whether it closes, FNV-1a over their
// bytes, so a rail that changes in any way measures its lengths again.
std::uint64_t RailKey(std::span<const LuVector> points, bool closed) {
  std::uint64_t key = 0xCBF29CE484222325u;
  const auto mix = [&key](const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) key = (key ^ bytes[i]) * 0x100000001B3u;
  };
  mix(&closed, sizeof closed);
  for (const LuVector& p : points) mix(&p, sizeof p);
  return key;
}

// The spline's length table in lengths: the one kept in the instance when it
// was measured on this rail, else measured now and kept.
ArcLengthTable LengthsOf(HyBehavior& behavior, const CatmullRom& spline, std::uint64_t key, std::span<float> lengths) {
  const std::size_t size = ArcLengthTable::SizeFor(spline);
  int low = 0, high = 0;
  const Hy2dCurve* kept = nullptr;
  behavior.GetLocalParameterValue(kRailLow, &low);
  behavior.GetLocalParameterValue(kRailHigh, &high);
  behavior.GetLocalParameterValue(kLengths, &kept);
  const std::uint64_t keptKey = static_cast<std::uint32_t>(low) | std::uint64_t{static_cast<std::uint32_t>(high)} << 32;
  if (kept && keptKey == key && kept->Points().size() == size) {
    for (std::size_t k = 0; k < size; ++k) lengths[k] = kept->Points()[k].y;
    return ArcLengthTable(spline, lengths, ArcLengthTable::Measured{});
  }
  const ArcLengthTable table(spline, lengths);
  std::vector<Hy2dPoint> samples(size);
  for (std::size_t k = 0; k < size; ++k) samples[k] = {static_cast<float>(k), lengths[k]};
  const Hy2dCurve curve(std::move(samples));
  const Hy2dCurve* keep = &curve;
  behavior.SetLocalParameterValue(kLengths, &keep);
  low = static_cast<int>(static_cast<std::uint32_t>(key));
  high = static_cast<int>(static_cast<std::uint32_t>(key >> 32));
  behavior.SetLocalParameterValue(kRailLow, &low);
  behavior.SetLocalParameterValue(kRailHigh, &high);
  return table;
}

// Places the owner at the fraction of the table's length and, with look
// ahead, turns it towards the way the spline runs there: at once on the
// frame the run starts in, else with the time constant (seconds) over ms.
void Place(HyBehavior& behavior, Hy3dEntity& owner, const ArcLengthTable& table, float fraction, bool lookAhead,
           bool starting, float ms, float damping) {
  const SplinePlace place = table.At(fraction * table.Total());
  const SplineSegment& segment = place.segment;
  const LuVector position = segment.At(place.u);
  owner.SetPosition(position);
  if (!lookAhead) return;
  // A central difference, on the segment's own cubic even past its ends.
  LuVector way = segment.At(place.u + kTangentStep) - segment.At(place.u - kTangentStep);
  if (!(Magnitude(way) > 0.0f)) return;  // points on one another: no way to face
  Normalize(way);
  LuVector lastWay = way;
  if (!starting) behavior.GetLocalParameterValue(kLastWay, &lastWay);
  behavior.SetLocalParameterValue(kLastWay, &way);
  const TurnShares shares = starting ? TurnShares{1.0f, 0.0f} : TurnSharesOf(ms, damping);
  AimAlong(owner, shares.closed < 1.0f ? Partway(owner, way, lastWay, shares) : way, RollOf(owner));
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
  const bool starting = behavior->IsInputActive(kInputIn);
  if (starting) {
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
  float rotationDamping = 0.2f;  // seconds
  behavior->GetInputParameterValue(kRotationDamping, &rotationDamping);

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
  const std::span<const LuVector> rail(points, static_cast<std::size_t>(count));
  const CatmullRom spline(rail, looping);
  float lengths[kMaxPoints * ArcLengthTable::kSamples + 1];
  const ArcLengthTable table = LengthsOf(*behavior, spline, RailKey(rail, looping), lengths);
  Place(*behavior, *owner, table, fraction, lookAhead != 0, starting, context.DeltaTime, rotationDamping);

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
