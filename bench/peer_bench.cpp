// The orbit camera a C++ user would write by hand with glm instead of our
// keyboard orbit: a held key steps the horizontal angle, the angles wrap and
// the vertical one is clamped short of the poles, two sine and cosine pairs
// place the camera on the sphere, and glm::quatLookAt turns it to the target,
// ending in an orientation quaternion as our camera keeps one. bench/run
// prints each device orbit frame's ratio to it.
#include <benchmark/benchmark.h>

#include <cmath>

// Our frames are left-handed, a camera looking along +Z: quatLookAt in that convention.
#define GLM_FORCE_LEFT_HANDED
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace {

void BM_OrbitPeerGlm(benchmark::State& state) {
  constexpr float kTwoPi = 6.2831855f;
  const glm::vec3 target(0.0f), up(0.0f, 1.0f, 0.0f);
  const float radius = 10.198039f;                 // a camera at (0, 2, -10)
  const float step = 1.7453293f * 20.0f * 0.001f;  // "Move Speed" 0:100 over a 20 ms frame
  float h = -1.5707964f, v = 1.3734008f;
  glm::quat rotation(1.0f, 0.0f, 0.0f, 0.0f);
  glm::vec3 position(0.0f);
  for (auto _ : state) {
    // The vertical angle is held as the horizontal one is stepped: opaque, or
    // the compiler would take its sine and cosine once, out of the loop.
    benchmark::DoNotOptimize(v);
    h = std::fmod(h + step, kTwoPi);
    v = glm::clamp(v, 0.01f, 3.1315927f);
    const float sinV = std::sin(v);
    position = target + radius * glm::vec3(sinV * std::cos(h), std::cos(v), sinV * std::sin(h));
    rotation = glm::quatLookAt(glm::normalize(target - position), up);
    benchmark::DoNotOptimize(rotation);
    benchmark::DoNotOptimize(position);
  }
}
BENCHMARK(BM_OrbitPeerGlm);

}  // namespace
