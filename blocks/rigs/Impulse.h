// What an Impulse Source declares and an Impulse Listener reads of it: the
// impulse's parameters and its state, at positions both know, and what an
// impulse gives a listener at a distance.
#pragma once

#include <cstdint>

#include "BlockPrototype.h"
#include "hy2/Hy2.h"
#include "rigs/NoiseProfile.h"

inline constexpr char kFire[] = "Fire";

inline constexpr BlockParameter kImpulseParameters[] = {
    {"Force", HYP_FLOAT, "1"},  // world units of shake at the source, and degrees of turn
    {"Duration (ms)", HYP_FLOAT, "400"},
    {"Falloff Radius", HYP_FLOAT, "20"},  // the shake falls linearly to 0 at this distance
    {"Profile", kNoiseProfileType, "Bump"},
};
inline constexpr BlockParameter kImpulseLocals[] = {
    {"Under Way", HYP_BOOL, nullptr},
    {"Elapsed (ms)", HYP_FLOAT, nullptr},     // since the last "Fire"
    {"Noise Time (ms)", HYP_FLOAT, nullptr},  // since the impulse began: a refire carries on along it
    {"From", HYP_FLOAT, nullptr},             // the strength the last "Fire" found
    {"Origin", HYP_VECTOR, nullptr},          // where the entity stood at the last "Fire"
};
inline constexpr int kImpulseForce = PositionOf(kImpulseParameters, "Force");
inline constexpr int kImpulseDuration = PositionOf(kImpulseParameters, "Duration (ms)");
inline constexpr int kImpulseRadius = PositionOf(kImpulseParameters, "Falloff Radius");
inline constexpr int kImpulseProfile = PositionOf(kImpulseParameters, "Profile");
inline constexpr int kImpulseUnderWay = PositionOf(kImpulseLocals, "Under Way");
inline constexpr int kImpulseElapsed = PositionOf(kImpulseLocals, "Elapsed (ms)");
inline constexpr int kImpulseNoiseTime = PositionOf(kImpulseLocals, "Noise Time (ms)");
inline constexpr int kImpulseFrom = PositionOf(kImpulseLocals, "From");
inline constexpr int kImpulseOrigin = PositionOf(kImpulseLocals, "Origin");

// The noise's first octave, before the profile's scale.
inline constexpr float kImpulseFrequencyHz = 10.0f;
inline constexpr float kRadiansPerDegree = 0.0174532924f;

// An impulse's state and settings, read from its source.
struct Impulse {
  bool underWay = false;
  float elapsedMs = 0.0f, noiseMs = 0.0f, from = 0.0f;
  LuVector origin;
  float force = 1.0f, durationMs = 400.0f, radius = 20.0f;
  int profile = 0;
};

inline Impulse ReadImpulse(const HyBehavior& source) {
  Impulse impulse;
  int underWay = 0;
  source.GetLocalParameterValue(kImpulseUnderWay, &underWay);
  impulse.underWay = underWay != 0;
  source.GetLocalParameterValue(kImpulseElapsed, &impulse.elapsedMs);
  source.GetLocalParameterValue(kImpulseNoiseTime, &impulse.noiseMs);
  source.GetLocalParameterValue(kImpulseFrom, &impulse.from);
  source.GetLocalParameterValue(kImpulseOrigin, &impulse.origin);
  source.GetInputParameterValue(kImpulseForce, &impulse.force);
  source.GetInputParameterValue(kImpulseDuration, &impulse.durationMs);
  source.GetInputParameterValue(kImpulseRadius, &impulse.radius);
  source.GetInputParameterValue(kImpulseProfile, &impulse.profile);
  return impulse;
}

// The strength of the impulse now, before its falloff: it rises over its
// profile's attack and is 0 from its end on.
inline float ImpulseStrength(const Impulse& impulse) {
  if (!impulse.underWay || !(impulse.elapsedMs < impulse.durationMs)) return 0.0f;
  return ShakeStrength(ProfileOf(impulse.profile), impulse.from, impulse.elapsedMs * 0.001f,
                       impulse.durationMs * 0.001f);
}
