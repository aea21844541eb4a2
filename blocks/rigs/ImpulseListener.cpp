// Impulse Listener: from "On" to "Off", shakes the camera that owns the block
// by the sum of the impulses (Impulse Source) that reach it, times "Gain":
// each impulse's "Force" falls linearly from its origin to 0 at its "Falloff
// Radius", and shakes along each world axis by at most that many world units
// and about each of the camera's axes by at most that many degrees. When they
// end, nothing of them is left on the camera (ShakeOffset.h). A listener reads
// each source as the source left it: this frame's impulse when the source
// block runs before it, last frame's when after.
#include <cstdint>
#include <iterator>

#include "BlockPrototype.h"
#include "hy2/Hy2.h"
#include "rigs/Impulse.h"
#include "OnOff.h"
#include "rigs/Rigs.h"
#include "rigs/ShakeOffset.h"

namespace {

constexpr BlockParameter kInParameters[] = {{"Gain", HYP_FLOAT, "1"}};
constexpr int kGain = PositionOf(kInParameters, "Gain");
constexpr int kOffset = 0;
constexpr BlockParameter kLocals[] = {
    kShakeOffsetLocals[0], kShakeOffsetLocals[1],          kShakeOffsetLocals[2],
    kShakeOffsetLocals[3], {"Running", HYP_BOOL, nullptr},
};
constexpr int kRunning = PositionOf(kLocals, "Running");
static_assert(kRunning == kOffset + static_cast<int>(std::size(kShakeOffsetLocals)));

// The sum of the impulses at a point.
struct Reach {
  LuVector at;
  LuVector offset, angles;  // world units; radians
};
void AddImpulse(HyBehavior& source, void* argument) {
  Reach& reach = *static_cast<Reach*>(argument);
  const Impulse impulse = ReadImpulse(source);
  const float strength = ImpulseStrength(impulse);
  if (!(strength > 0.0f) || !(impulse.radius > 0.0f)) return;
  const float falloff = 1.0f - Magnitude(reach.at - impulse.origin) / impulse.radius;
  if (!(falloff > 0.0f)) return;
  const NoiseProfile& profile = ProfileOf(impulse.profile);
  // Each source its own noise, seeded by its entity's name (FNV-1a), the same on every run.
  std::uint32_t seed = 2166136261u;
  if (const HyBeObject* owner = source.GetTarget())
    for (const char c : owner->GetName()) seed = (seed ^ static_cast<unsigned char>(c)) * 16777619u;
  const float x = kImpulseFrequencyHz * profile.frequencyScale * impulse.noiseMs * 0.001f;
  const float scale = impulse.force * falloff * strength;
  const auto noise = [&](std::uint32_t channel) { return ProfileNoise(profile, seed, channel, x); };
  reach.offset = reach.offset + LuVector(noise(0), noise(1), noise(2)) * scale;
  reach.angles = reach.angles + LuVector(noise(3), noise(4), noise(5)) * (scale * kRadiansPerDegree);
}

int ImpulseListener(const HyBehaviorContext& context) {
  HyBehavior* behavior = context.Behavior;
  HyCamera* camera = AsCamera(behavior->GetTarget());
  if (!camera) return HYERR_NOTARGET;
  const Unshaken pose = UnshakenPose<kOffset>(*behavior, *camera);
  if (!StaysOn(*behavior, kRunning)) {
    TakeOffsetOff<kOffset>(*behavior, *camera, pose);
    return HYBR_OK;
  }
  RunTime(*behavior, kRunning, context.DeltaTime);
  Reach reach{pose.base, {}, {}};
  if (context.Context) context.Context->ForEachBehavior(kImpulseSourceName, AddImpulse, &reach);
  float gain = 1.0f;
  behavior->GetInputParameterValue(kGain, &gain);
  const LuVector offset = reach.offset * gain, angles = reach.angles * gain;
  if (offset == LuVector() && angles == LuVector())
    TakeOffsetOff<kOffset>(*behavior, *camera, pose);  // nothing reaches it: the camera as it stands
  else PutOffsetOn<kOffset>(context, *camera, pose, offset, angles);
  return HYBR_ACTIVATENEXTFRAME;
}

constexpr BlockPrototype kPrototype{kImpulseListenerName, kOnOffInputs, kOnOffOutputs,   kLocals,
                                    kInParameters,        {},           ImpulseListener, true};

}  // namespace

int CreateImpulseListener(HyBehaviorPrototype** prototype) { return BuildPrototype(prototype, kPrototype); }
