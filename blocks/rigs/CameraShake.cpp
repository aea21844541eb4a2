// Camera Shake: shakes the camera that owns the block in position and
// rotation with smooth deterministic noise whose strength decays from 1 to 0.
// Each "In" sets the strength back to 1; "Out" fires when it reaches 0.
//
// The shake goes on top of the pose the blocks before it left: the camera
// stands shaken for the frame's picture, and once the frame is drawn the
// offset comes off again, so next frame the blocks that place the camera
// start from their own pose, whether they move it from where it stands or set
// it outright, and when the shake ends the camera is where it would have been
// without it. Without a render context, or when a block after this one moved
// the camera before the picture (a Camera Collision), the offset stays on and
// the next call takes it off the camera as it finds it: right after a block
// that moves the camera from where it stands, not after one that sets it.
#include <cmath>
#include <cstdint>
#include <iterator>

#include "BlockPrototype.h"
#include "hy2/Hy2.h"
#include "rigs/Rigs.h"

namespace {

constexpr const char* kInputs[] = {kIn};
constexpr const char* kOutputs[] = {kOut};
// The shake's state between frames, declared without names or defaults.
enum Local : int {
  kShaking,         // bool: a shake is under way
  kOnCamera,        // bool: the last offset is still on the camera
  kElapsed,         // float, ms since the last "In"
  kBasePosition,    // vector: the position without the offset
  kShakenPosition,  // vector: the position the offset gave, as the camera holds it
  kAngles,          // vector, radians: the turn put on, about up, right and forward
  kLocalCount
};
constexpr BlockParameter kLocals[] = {
    {nullptr, HYP_BOOL, nullptr},   {nullptr, HYP_BOOL, nullptr},   {nullptr, HYP_FLOAT, nullptr},
    {nullptr, HYP_VECTOR, nullptr}, {nullptr, HYP_VECTOR, nullptr}, {nullptr, HYP_VECTOR, nullptr},
};
static_assert(std::size(kLocals) == kLocalCount);
constexpr BlockParameter kInParameters[] = {
    {"Amplitude", HYP_FLOAT, "0.2"},        // world units, at most along each world axis
    {"Angle Amplitude", HYP_ANGLE, "0:1"},  // at most about each of the camera's axes
    {"Frequency (Hz)", HYP_FLOAT, "8"},     // new noise values a second
    {"Decay (s)", HYP_FLOAT, "0.5"},       {"Seed", HYP_INT, "1"},
};
constexpr int kInputIn = PositionOf(kInputs, kIn);
constexpr int kOutputOut = PositionOf(kOutputs, kOut);
constexpr int kAmplitude = PositionOf(kInParameters, "Amplitude");
constexpr int kAngleAmplitude = PositionOf(kInParameters, "Angle Amplitude");
constexpr int kFrequency = PositionOf(kInParameters, "Frequency (Hz)");
constexpr int kDecay = PositionOf(kInParameters, "Decay (s)");
constexpr int kSeed = PositionOf(kInParameters, "Seed");

// An integer hash that spreads every bit of its input over its output.
std::uint32_t Hash(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  return x;
}

// The noise value of a channel at lattice point k, in [-1, 1].
float Lattice(std::uint32_t seed, std::uint32_t channel, std::uint32_t k) {
  const std::uint32_t h = Hash(Hash(Hash(seed) + channel) + k);
  return static_cast<float>(h >> 8) * (2.0f / 16777215.0f) - 1.0f;
}

// Value noise: one random value per unit of x, eased between with smoothstep,
// so it is smooth and stays in [-1, 1]. The same seed gives the same noise.
float Noise(std::uint32_t seed, std::uint32_t channel, float x) {
  // From 2^24 on a float holds whole numbers only: the noise starts over
  // there, which also keeps k within an integer.
  x = std::isfinite(x) ? std::fmod(x, 16777216.0f) : 0.0f;
  const float k = std::floor(x);
  const float f = x - k;
  const float ease = f * f * (3.0f - 2.0f * f);
  const auto lattice = static_cast<std::uint32_t>(static_cast<std::int64_t>(k));
  const float a = Lattice(seed, channel, lattice);
  return a + (Lattice(seed, channel, lattice + 1) - a) * ease;
}

// The camera's orientation as its three unit axes.
struct Axes {
  LuVector forward, up, right;
};

// Turns the pair (a, b) by angle in their plane, a towards b.
void TurnPair(LuVector& a, LuVector& b, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  const LuVector a0 = a;
  a = a0 * c + b * s;
  b = b * c - a0 * s;
}

// Turns about the camera's own up, then its right, then its forward; Untwist
// does the three back in the opposite order.
void Twist(Axes& axes, const LuVector& angles) {
  TurnPair(axes.forward, axes.right, angles.x);
  TurnPair(axes.up, axes.forward, angles.y);
  TurnPair(axes.right, axes.up, angles.z);
}
void Untwist(Axes& axes, const LuVector& angles) {
  TurnPair(axes.right, axes.up, -angles.z);
  TurnPair(axes.up, axes.forward, -angles.y);
  TurnPair(axes.forward, axes.right, -angles.x);
}

bool Turned(const LuVector& angles) { return !(angles == LuVector()); }

void SetOnCamera(HyBehavior& behavior, int on) { behavior.SetLocalParameterValue(kOnCamera, &on); }

// After the frame is drawn: the offset comes off the camera, unless a block
// after this one moved it since.
void TakeOff(HyRenderContext* /*render*/, void* argument) {
  HyBehavior& behavior = *static_cast<HyBehavior*>(argument);
  HyCamera* camera = AsCamera(behavior.GetTarget());
  int onCamera = 0;
  behavior.GetLocalParameterValue(kOnCamera, &onCamera);
  if (!camera || onCamera == 0) return;
  LuVector position, base, shaken, angles;
  camera->GetPosition(&position);
  behavior.GetLocalParameterValue(kBasePosition, &base);
  behavior.GetLocalParameterValue(kShakenPosition, &shaken);
  if (!(position == shaken)) return;
  camera->SetPosition(base);
  behavior.GetLocalParameterValue(kAngles, &angles);
  if (Turned(angles)) {
    Axes axes;
    camera->GetAxes(&axes.forward, &axes.up, &axes.right);
    Untwist(axes, angles);
    camera->SetOrientation(axes.forward, axes.up);
  }
  SetOnCamera(behavior, 0);
}

int CameraShake(const HyBehaviorContext& context) {
  HyBehavior* behavior = context.Behavior;
  HyCamera* camera = AsCamera(behavior->GetTarget());
  if (!camera) return HYERR_NOTARGET;

  int shaking = 0, onCamera = 0;
  behavior->GetLocalParameterValue(kShaking, &shaking);
  behavior->GetLocalParameterValue(kOnCamera, &onCamera);
  float elapsed = 0.0f;  // ms
  behavior->GetLocalParameterValue(kElapsed, &elapsed);
  if (behavior->IsInputActive(kInputIn)) {
    behavior->ActivateInput(kInputIn, false);
    elapsed = 0.0f;  // the frame "In" arrives in is the shake's time 0
  } else if (shaking == 0) {
    return HYBR_OK;
  } else {
    elapsed += context.DeltaTime;
  }

  // The pose without last frame's offset, when it is still on. A camera
  // nothing else has moved gets its position back exactly as it was.
  LuVector base;
  camera->GetPosition(&base);
  LuVector angles;
  Axes axes;
  camera->GetAxes(&axes.forward, &axes.up, &axes.right);
  if (onCamera != 0) {
    LuVector kept, shaken;
    behavior->GetLocalParameterValue(kBasePosition, &kept);
    behavior->GetLocalParameterValue(kShakenPosition, &shaken);
    base = base == shaken ? kept : base - (shaken - kept);
    behavior->GetLocalParameterValue(kAngles, &angles);
    Untwist(axes, angles);
  }

  float amplitude = 0.2f;
  behavior->GetInputParameterValue(kAmplitude, &amplitude);
  float angleAmplitude = 0.0174532924f;  // 1 degree, radians
  behavior->GetInputParameterValue(kAngleAmplitude, &angleAmplitude);
  float frequency = 8.0f;  // Hz
  behavior->GetInputParameterValue(kFrequency, &frequency);
  float decay = 0.5f;  // seconds
  behavior->GetInputParameterValue(kDecay, &decay);
  int seed = 1;
  behavior->GetInputParameterValue(kSeed, &seed);

  const bool wasTurned = Turned(angles);
  const float left = 1.0f - elapsed / (decay * 1000.0f);
  if (!(left > 0.0f)) {  // the end (at once for a decay of 0 or less): the offset comes off
    if (onCamera != 0) camera->SetPosition(base);
    if (wasTurned) camera->SetOrientation(axes.forward, axes.up);
    const int still = 0;
    behavior->SetLocalParameterValue(kShaking, &still);
    SetOnCamera(*behavior, 0);
    behavior->ActivateOutput(kOutputOut);
    return HYBR_OK;
  }

  // The strength eases out as (1 - t / decay)^2, so the shake fades to rest
  // with no last jolt.
  const float strength = left * left;
  const float x = frequency * elapsed * 0.001f;
  const auto noiseSeed = static_cast<std::uint32_t>(seed);
  const LuVector offset =
      LuVector(Noise(noiseSeed, 0, x), Noise(noiseSeed, 1, x), Noise(noiseSeed, 2, x)) * (amplitude * strength);
  angles =
      LuVector(Noise(noiseSeed, 3, x), Noise(noiseSeed, 4, x), Noise(noiseSeed, 5, x)) * (angleAmplitude * strength);

  camera->SetPosition(base + offset);
  if (wasTurned || Turned(angles)) {
    Twist(axes, angles);
    camera->SetOrientation(axes.forward, axes.up);
  }
  LuVector shaken;
  camera->GetPosition(&shaken);
  const int on = 1;
  behavior->SetLocalParameterValue(kShaking, &on);
  behavior->SetLocalParameterValue(kElapsed, &elapsed);
  behavior->SetLocalParameterValue(kBasePosition, &base);
  behavior->SetLocalParameterValue(kShakenPosition, &shaken);
  behavior->SetLocalParameterValue(kAngles, &angles);
  SetOnCamera(*behavior, 1);
  if (context.CurrentRenderContext) context.CurrentRenderContext->AddPostRenderCallback(TakeOff, behavior, 1);
  return HYBR_ACTIVATENEXTFRAME;
}

constexpr BlockPrototype kPrototype{kCameraShakeName, kInputs, kOutputs, kLocals, kInParameters, {}, CameraShake, true};

}  // namespace

int CreateCameraShake(HyBehaviorPrototype** prototype) { return BuildPrototype(prototype, kPrototype); }
