// Camera Path: moves the entity that owns the block along a centripetal
// Catmull-Rom spline through the world positions of the "Path" entity's
// children, in their order, at a constant speed by arc length shaped by
// "Progression Curve" (x: elapsed / duration, y: fraction of the length).
// "In" starts from the first child (the frame it arrives in is time 0), facing
// the way the spline runs; after that the look ahead turns the owner with the
// time constant "Rotation Damping (s)", its roll kept (LevelAim.h). "Off"
// stops where it is; "Out" fires at the end unless "Loop" closes the spline
// and starts over. The rail's points and the spline's length table are kept
// in the instance: the points are read again only when the host's hierarchy
// changed (or the path, the owner or the loop did), the lengths measured
// again only when the points read differ from those kept or the loop changed.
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
  kElapsed,  // float, ms since "In" (within one lap when looping)
  kLastWay,  // vector, the way the spline ran last frame
  kLengths,  // 2D curve: at x = k, the length up to the spline's k-th sample
  kKeyLow,   // int, the low and the high half of the key (ReadKey) the
  kKeyHigh,  //   kept points were read at
  kPoints,   // 2D curve: at x = 3i + c, coordinate c of the rail's i-th point
  kLocalCount
};
constexpr BlockParameter kLocals[] = {
    {nullptr, HYP_FLOAT, nullptr}, {nullptr, HYP_VECTOR, nullptr}, {nullptr, HYP_2DCURVE, nullptr},
    {nullptr, HYP_INT, nullptr},   {nullptr, HYP_INT, nullptr},    {nullptr, HYP_2DCURVE, nullptr},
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

// What the rail's points were read at: the host's count of hierarchy
// changes, the path, the owner (left out of the points) and the loop,
// FNV-1a over them, so a change of any of them reads the points again.
std::uint64_t ReadKey(const Hy3dEntity& path, const Hy3dEntity& owner, bool closed) {
  const std::uint64_t words[] = {HyHierarchyChanges(), reinterpret_cast<std::uintptr_t>(&path),
                                 reinterpret_cast<std::uintptr_t>(&owner), closed};
  std::uint64_t key = 0xCBF29CE484222325u;
  for (const std::uint64_t word : words) key = (key ^ word) * 0x100000001B3u;
  return key;
}

// The rail's points, and the length table kept for them (null: to be measured).
struct Rail {
  int count = 0;
  const Hy2dCurve* lengths = nullptr;
};

// The points kept in the instance (none: -1) into points.
int KeptPoints(const HyBehavior& behavior, LuVector (&points)[kMaxPoints]) {
  const Hy2dCurve* kept = nullptr;
  behavior.GetLocalParameterValue(kPoints, &kept);
  if (!kept) return -1;
  const int count = std::min(static_cast<int>(kept->Points().size() / 3), kMaxPoints);
  for (int i = 0; i < count; ++i) {
    const Hy2dPoint* c = &kept->Points()[3 * static_cast<std::size_t>(i)];
    points[i] = {c[0].y, c[1].y, c[2].y};
  }
  return count;
}

// The rail's points into points: those kept when nothing they depend on
// changed since they were read, else read again (and kept when they differ).
Rail RailOf(HyBehavior& behavior, const Hy3dEntity& path, const Hy3dEntity& owner, bool closed,
            LuVector (&points)[kMaxPoints]) {
  int low = 0, high = 0;
  Rail rail;
  behavior.GetLocalParameterValue(kKeyLow, &low);
  behavior.GetLocalParameterValue(kKeyHigh, &high);
  behavior.GetLocalParameterValue(kLengths, &rail.lengths);
  const std::uint64_t key = ReadKey(path, owner, closed);
  const std::uint64_t keptKey = static_cast<std::uint32_t>(low) | std::uint64_t{static_cast<std::uint32_t>(high)} << 32;
  if (keptKey == key) {
    rail.count = KeptPoints(behavior, points);
    if (rail.count >= 0) return rail;
  }

  LuVector kept[kMaxPoints];
  const int keptCount = KeptPoints(behavior, kept);
  rail.count = PathPoints(path, owner, points);
  low = static_cast<int>(static_cast<std::uint32_t>(key));
  high = static_cast<int>(static_cast<std::uint32_t>(key >> 32));
  behavior.SetLocalParameterValue(kKeyLow, &low);
  behavior.SetLocalParameterValue(kKeyHigh, &high);
  // The same points to the bit: the lengths kept still hold (if of the same loop).
  if (rail.count == keptCount && std::memcmp(points, kept, sizeof(LuVector) * static_cast<std::size_t>(keptCount)) == 0)
    return rail;
  rail.lengths = nullptr;
  std::vector<Hy2dPoint> coordinates;
  coordinates.reserve(3 * static_cast<std::size_t>(rail.count));
  for (int i = 0; i < rail.count; ++i)
    for (const float c : {points[i].x, points[i].y, points[i].z})
      coordinates.push_back({static_cast<float>(coordinates.size()), c});
  const Hy2dCurve curve(std::move(coordinates));
  const Hy2dCurve* keep = &curve;
  behavior.SetLocalParameterValue(kPoints, &keep);
  return rail;
}

// The spline's length table: the one kept when it was measured on these
// points with this loop, else measured now and kept.
ArcLengthTable LengthsOf(HyBehavior& behavior, const CatmullRom& spline, const Hy2dCurve* kept) {
  const std::size_t size = ArcLengthTable::SizeFor(spline);
  if (!kept || kept->Points().size() != size) {
    std::vector<Hy2dPoint> samples(size);
    const ArcLengthTable measured(spline, samples);
    const Hy2dCurve curve(std::move(samples));
    const Hy2dCurve* keep = &curve;
    behavior.SetLocalParameterValue(kLengths, &keep);
    behavior.GetLocalParameterValue(kLengths, &kept);  // the instance's copy
  }
  return ArcLengthTable(spline, kept->Points(), ArcLengthTable::Measured{});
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

  // A duration of 0 or less is over at once, looping or not: nothing to spread the path over.
  const bool looping = loop != 0 && duration > 0.0f;
  LuVector points[kMaxPoints];
  const Rail rail = RailOf(*behavior, *path, *owner, looping, points);
  const int count = rail.count;
  // Fewer than two points make no path: the owner goes to the one there is
  // (if any) and the run ends at once, looping or not.
  if (count < 2) {
    if (count == 1) owner->SetPosition(points[0]);
    behavior->ActivateOutput(kOutputOut);
    return HYBR_OK;
  }

  if (looping) elapsed = std::fmod(elapsed, duration);
  const float x = duration > 0.0f ? std::min(elapsed / duration, 1.0f) : 1.0f;
  // Without a curve the run goes evenly, as along y = x; y is kept on the path.
  const float fraction = std::clamp(curve ? curve->GetY(x) : x, 0.0f, 1.0f);
  const CatmullRom spline(std::span<const LuVector>(points, static_cast<std::size_t>(count)), looping);
  const ArcLengthTable table = LengthsOf(*behavior, spline, rail.lengths);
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
