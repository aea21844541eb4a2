/*
 * Gathers what there is to draw about the scene's cameras in two passes: the scene's objects give
 * cameras, bounds and target cameras' lines, then the behaviours acting on a camera add rails and
 * lines to the same marks. Positions that fail Placed never reach the places, lines or rails. A
 * separate lookup picks one composing behaviour of a camera and turns its parameters into zones.
 * Nothing is kept between calls, and the camera pointers handed out last only as long as the
 * scene's objects.
 */
#include "player/render/CameraMarks.h"

#include <algorithm>
#include <cmath>

#include "hy2/HyBlockFacts.h"
#include "HyBehaviorHost.h"
#include "HyParameterSlotHost.h"

namespace {

// Far-off places (a camera sent to 3e38) would shrink the rest of an overview to nothing.
constexpr float kFarthest = 1e6f;

bool Placed(const LuVector& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::abs(v.x) < kFarthest &&
         std::abs(v.y) < kFarthest && std::abs(v.z) < kFarthest;
}

void Grow(CameraMarks& marks, const LuVector& v) {
  if (!Placed(v)) return;
  marks.places.push_back(v);
  // The first place must set both corners: lo starts at 1 and hi at -1, so growing from those by a
  // first place of (5, 5, 5) would give a box from 1 to 5.
  if (marks.Empty()) {
    marks.lo = marks.hi = v;
    return;
  }
  marks.lo = {std::min(marks.lo.x, v.x), std::min(marks.lo.y, v.y), std::min(marks.lo.z, v.z)};
  marks.hi = {std::max(marks.hi.x, v.x), std::max(marks.hi.y, v.y), std::max(marks.hi.z, v.z)};
}

bool Running(HyHostContext& context, const HyBehavior& behavior) {
  // A behaviour with no active input still counts as running while its last result asked for
  // another frame.
  return HyBehaviorHost::AnyInputActive(behavior) || context.LastResult(behavior) == HYBR_ACTIVATENEXTFRAME;
}

// The entity parameters of a behaviour on a camera, as lines or a rail.
void AddRelations(HyHostContext& context, const HyBehavior& behavior, const HyCamera& camera, CameraMarks& marks) {
  const HyHostContext::BlockFacts& facts = context.FactsOf(behavior);
  const bool running = Running(context, behavior);
  const auto slots = HyBehaviorHost::InParameters(behavior);
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (HyParameterSlotHost::Type(slots[i]) != HYP_3DENTITY) continue;
    const auto* entity = dynamic_cast<const Hy3dEntity*>(behavior.GetInputParameterObject(static_cast<int>(i)));
    if (!entity || entity == &camera) continue;
    // The empty test keeps a slot without a name from matching a block that declares no rail
    // parameter.
    if (!facts.childrenOf.empty() && HyParameterSlotHost::Name(slots[i]) == facts.childrenOf) {
      CameraMarks::Rail rail{{}, running};
      for (const Hy3dEntity* point : entity->GetChildren()) {
        // The limit counts points kept, not children visited: with a limit of 4 and a far-off
        // second child, the fifth child is still taken. A negative limit never matches, so it
        // takes them all.
        if (static_cast<int>(rail.points.size()) == facts.childLimit) break;
        if (Placed(point->GetWorldPosition())) rail.points.push_back(point->GetWorldPosition());
      }
      // A lone point makes no rail but still widens the bounds. This has to come before the move
      // below, which takes the points away.
      for (const LuVector& p : rail.points) Grow(marks, p);
      if (rail.points.size() >= 2) marks.rails.push_back(std::move(rail));
      continue;
    }
    const LuVector from = camera.GetWorldPosition(), to = entity->GetWorldPosition();
    if (Placed(from) && Placed(to)) marks.targets.push_back({from, to, running});
  }
}

}  // namespace

CameraMarks CollectCameraMarks(HyHostContext& context) {
  CameraMarks marks;
  const HyCamera* live = context.RenderContext().GetActiveCamera();
  for (const auto& object : context.Scene().Objects()) {
    const auto* entity = dynamic_cast<const Hy3dEntity*>(object.get());
    if (!entity) continue;
    const auto* camera = dynamic_cast<const HyCamera*>(entity);
    if (!camera) {
      LuVector lo, hi;
      if (!entity->GetWorldBox(&lo, &hi)) {
        Grow(marks, entity->GetWorldPosition());
        continue;
      }
      // Bits 0, 1 and 2 of corner choose hi over lo for x, y and z: corner 5 is (hi.x, lo.y,
      // hi.z).
      for (int corner = 0; corner < 8; ++corner)
        Grow(marks, {corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z});
      continue;
    }
    // A camera is listed even when its position is too far off to count among the places.
    marks.cameras.push_back({camera, camera == live});
    Grow(marks, camera->GetWorldPosition());
    const auto* aimed = dynamic_cast<const HyTargetCamera*>(camera);
    if (aimed && aimed->GetCameraTarget()) {
      const LuVector from = camera->GetWorldPosition(), to = aimed->GetCameraTarget()->GetWorldPosition();
      if (Placed(from) && Placed(to)) marks.targets.push_back({from, to, true});
    }
  }
  for (const auto& behavior : context.Behaviors())
    if (const auto* camera = dynamic_cast<const HyCamera*>(behavior->GetTarget()))
      AddRelations(context, *behavior, *camera, marks);
  return marks;
}

std::optional<ComposeZones> ComposeZonesOf(HyHostContext& context, const HyCamera* camera) {
  if (!camera) return std::nullopt;
  const HyBehavior* chosen = nullptr;
  for (const auto& behavior : context.Behaviors()) {
    if (behavior->GetTarget() != camera || !context.HasFact(*behavior, HYFACT_COMPOSES_SCREEN)) continue;
    if (!chosen) chosen = behavior.get();
    if (Running(context, *behavior)) {
      chosen = behavior.get();
      break;
    }
  }
  if (!chosen) return std::nullopt;
  // The value starts as the fallback, so a read that writes nothing yields the default. A value
  // that is not finite is replaced too, as clamping would not remove a NaN.
  const auto read = [chosen](const char* name, float fallback) {
    float value = fallback;
    chosen->GetInputParameterValue(HyBehaviorHost::FindInParameter(*chosen, name), &value);
    return std::isfinite(value) ? value : fallback;
  };
  ComposeZones zones;
  zones.x = std::clamp(read("Screen X", 0.0f), -0.5f, 0.5f);
  zones.y = std::clamp(read("Screen Y", 0.0f), -0.5f, 0.5f);
  zones.deadX = 0.5f * std::clamp(read("Dead Zone Width", 0.1f), 0.0f, 2.0f);
  zones.deadY = 0.5f * std::clamp(read("Dead Zone Height", 0.1f), 0.0f, 2.0f);
  // Full widths become half widths, then the dead zone sets the floor: a soft width of 0.2 with a
  // dead width of 0.6 gives 0.3, not 0.1.
  zones.softX = std::max(0.5f * std::clamp(read("Soft Zone Width", 0.8f), 0.0f, 2.0f), zones.deadX);
  zones.softY = std::max(0.5f * std::clamp(read("Soft Zone Height", 0.8f), 0.0f, 2.0f), zones.deadY);
  return zones;
}
