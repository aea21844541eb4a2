#include "rigs/NoiseProfile.h"

#include <algorithm>
#include <cmath>

namespace {

// An integer hash that spreads every bit of its input over its output.
std::uint32_t Hash(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  return x;
}

// The gradient at lattice point k, in [-1, 1].
float Gradient(std::uint32_t key, std::uint32_t k) {
  return static_cast<float>(Hash(key + Hash(k)) >> 8) * (2.0f / 16777215.0f) - 1.0f;
}

// One octave: the gradients of the two lattice points around x, blended with
// the quintic 6f^5 - 15f^4 + 10f^3. Its magnitude is at most 1/2, so twice it
// stays in [-1, 1].
float GradientNoise(std::uint32_t key, float x) {
  // From 2^24 on a float holds whole numbers only: the noise starts over
  // there (the costly fmod only then; shakes stay far below it).
  if (!(x >= 0.0f && x < 16777216.0f)) {
    x = std::isfinite(x) ? std::fmod(x, 16777216.0f) : 0.0f;
    if (x < 0.0f) x += 16777216.0f;
  }
  const float k = std::floor(x);
  const float f = x - k;
  const auto lattice = static_cast<std::uint32_t>(k);
  const float a = Gradient(key, lattice) * f, b = Gradient(key, lattice + 1) * (f - 1.0f);
  const float ease = f * f * f * (f * (f * 6.0f - 15.0f) + 10.0f);
  return 2.0f * (a + (b - a) * ease);
}

}  // namespace

float ProfileNoise(const NoiseProfile& profile, std::uint32_t seed, std::uint32_t channel, float x) {
  const std::uint32_t key = Hash(Hash(seed) + channel);
  // Each channel's own pace (within 10%) and phase, from its key.
  const float pace = 1.0f + 0.1f * (static_cast<float>(key & 0xFFFFu) / 65535.0f - 0.5f);
  const float phase = static_cast<float>((key >> 16) & 0xFFFFu) / 65535.0f;
  float sum = 0.0f, weights = 0.0f, weight = 1.0f, scale = pace;
  for (int octave = 0; octave < profile.octaves; ++octave) {
    sum += weight * GradientNoise(key + static_cast<std::uint32_t>(octave) * 0x9E3779B9u, x * scale + phase);
    weights += weight;
    weight *= 0.5f;
    scale *= 2.03f;  // not 2: the octaves' lattice points do not line up
  }
  return weights > 0.0f ? sum / weights : 0.0f;
}

float ShakeStrength(const NoiseProfile& profile, float from, float tS, float decayS) {
  const bool decays = decayS > 0.0f;
  const float attack = decays ? std::min(profile.attackS, 0.25f * decayS) : profile.attackS;
  const float a = attack > 0.0f ? std::clamp(tS / attack, 0.0f, 1.0f) : 1.0f;
  const float rise = from + (1.0f - from) * a * a * (3.0f - 2.0f * a);
  if (!decays) return rise;
  const float left = 1.0f - tS / decayS;
  return left > 0.0f ? rise * left * left : 0.0f;
}
