// "Noise Profile": the character of a shake (Camera Shake, the impulses),
// and the smooth noise it is made of.
#pragma once

#include <cstdint>
#include <iterator>

#include "hy2/HyTypes.h"

inline constexpr HyGUID kNoiseProfileType{0x6A1F0C61, 0x3B7E5A61};
inline constexpr char kNoiseProfileName[] = "Noise Profile";
inline constexpr char kNoiseProfileLabels[] = "Bump=0,Handheld=1,Rumble=2,Earthquake=3";

// Each profile's noise: octaves of gradient noise, the first at the shake's
// frequency times frequencyScale, and the time its strength takes to rise.
struct NoiseProfile {
  float frequencyScale;
  int octaves;
  float attackS;
};
inline constexpr NoiseProfile kNoiseProfiles[] = {
    {1.0f, 1, 0.03f},   // Bump: one smooth kick
    {0.25f, 2, 0.25f},  // Handheld: a slow drift with a little tremor
    {1.5f, 3, 0.08f},   // Rumble: fast and rough
    {0.75f, 4, 0.4f},   // Earthquake: broad, building up
};
inline constexpr int kDefaultNoiseProfile = 2;

// The profile of a value read from a "Noise Profile" parameter; an unknown value is the default.
inline const NoiseProfile& ProfileOf(int value) {
  return kNoiseProfiles[value >= 0 && value < static_cast<int>(std::size(kNoiseProfiles)) ? value
                                                                                          : kDefaultNoiseProfile];
}

// Multi-octave gradient noise of a channel at time x (in periods of the first
// octave), in [-1, 1], smooth to its second derivative. Each channel runs at
// its own slightly different pace from its own phase, so the channels never
// pass their lattice points (where gradient noise is 0) together.
float ProfileNoise(const NoiseProfile& profile, std::uint32_t seed, std::uint32_t channel, float x);

// The strength of a shake at tS seconds: rising from `from` to 1 over the
// profile's attack (at most a quarter of the decay), then, unless decayS is
// 0 or less (no decay), falling as (1 - t / decay)^2 to 0 at decayS.
float ShakeStrength(const NoiseProfile& profile, float from, float tS, float decayS);
