// Camera Shake: shakes the camera that owns the block in position and
// rotation with smooth deterministic noise of its "Noise Profile". Each "In"
// fades the strength in, from where it stands (0 for a new shake, so there is
// no first-frame jolt; a retrigger carries on from the current offset), to 1
// over the profile's attack, while it decays to 0 over "Decay (s)"; a
// "Persistent" shake does not decay and shakes until "Off". "Off" fades the
// shake out from where it stands over "Decay (s)". "Out" fires when the
// strength reaches 0, and the camera is where it would have been without the
// shake (ShakeOffset.h).
#include <cstdint>
#include <iterator>

#include "BlockPrototype.h"
#include "hy2/Hy2.h"
#include "rigs/NoiseProfile.h"
#include "rigs/Rigs.h"
#include "rigs/ShakeOffset.h"

namespace {

constexpr const char* kInputs[] = {kIn, kOff};
constexpr const char* kOutputs[] = {kOut};
// The shake's state between frames, declared without names or defaults: the
// offset's four first (ShakeOffset.h).
enum Local : int {
  kOffset,
  kShaking = kOffset + static_cast<int>(std::size(kShakeOffsetLocals)),  // bool: a shake is under way
  kElapsed,                                                              // float, ms since the last "In" or "Off"
  kNoiseTime,  // float, ms of noise since the shake began: a retrigger carries on along it
  kFrom,       // float: the strength at the last "In" or "Off"
  kStrength,   // float: the strength last frame
  kFading,     // bool: "Off" came; it fades out
  kLocalCount
};
constexpr BlockParameter kLocals[] = {
    kShakeOffsetLocals[0],         kShakeOffsetLocals[1],         kShakeOffsetLocals[2],
    kShakeOffsetLocals[3],         {nullptr, HYP_BOOL, nullptr},  {nullptr, HYP_FLOAT, nullptr},
    {nullptr, HYP_FLOAT, nullptr}, {nullptr, HYP_FLOAT, nullptr}, {nullptr, HYP_FLOAT, nullptr},
    {nullptr, HYP_BOOL, nullptr},
};
static_assert(std::size(kLocals) == kLocalCount);
constexpr BlockParameter kInParameters[] = {
    {"Amplitude", HYP_FLOAT, "0.2"},        // world units, at most along each world axis
    {"Angle Amplitude", HYP_ANGLE, "0:1"},  // at most about each of the camera's axes
    {"Frequency (Hz)", HYP_FLOAT, "8"},     // the noise's first octave, times the profile's scale
    {"Decay (s)", HYP_FLOAT, "0.5"},       {"Seed", HYP_INT, "1"}, {"Noise Profile", kNoiseProfileType, "Rumble"},
    {"Persistent", HYP_BOOL, "FALSE"},  // no decay: it shakes until "Off"
};
constexpr int kInputIn = PositionOf(kInputs, kIn);
constexpr int kInputOff = PositionOf(kInputs, kOff);
constexpr int kOutputOut = PositionOf(kOutputs, kOut);
constexpr int kAmplitude = PositionOf(kInParameters, "Amplitude");
constexpr int kAngleAmplitude = PositionOf(kInParameters, "Angle Amplitude");
constexpr int kFrequency = PositionOf(kInParameters, "Frequency (Hz)");
constexpr int kDecay = PositionOf(kInParameters, "Decay (s)");
constexpr int kSeed = PositionOf(kInParameters, "Seed");
constexpr int kProfile = PositionOf(kInParameters, "Noise Profile");
constexpr int kPersistent = PositionOf(kInParameters, "Persistent");

template <class T>
T Local(const HyBehavior& behavior, int local, T value = T()) {
  behavior.GetLocalParameterValue(local, &value);
  return value;
}
template <class T>
void SetLocal(HyBehavior& behavior, int local, T value) {
  behavior.SetLocalParameterValue(local, &value);
}

int CameraShake(const HyBehaviorContext& context) {
  HyBehavior* behavior = context.Behavior;
  HyCamera* camera = AsCamera(behavior->GetTarget());
  if (!camera) return HYERR_NOTARGET;

  const bool shaking = Local<int>(*behavior, kShaking) != 0;
  float elapsed = Local<float>(*behavior, kElapsed);      // ms
  float noiseTime = Local<float>(*behavior, kNoiseTime);  // ms
  if (behavior->IsInputActive(kInputIn)) {
    behavior->ActivateInput(kInputIn, false);
    behavior->ActivateInput(kInputOff, false);
    // The frame "In" arrives in is the new strength's time 0; a shake under
    // way rises from where it stands, a new one from 0.
    SetLocal(*behavior, kFrom, shaking ? Local<float>(*behavior, kStrength) : 0.0f);
    SetLocal(*behavior, kFading, 0);
    if (!shaking) noiseTime = 0.0f;
    elapsed = 0.0f;
  } else if (behavior->IsInputActive(kInputOff)) {
    behavior->ActivateInput(kInputOff, false);
    if (!shaking) return HYBR_OK;
    SetLocal(*behavior, kFrom, Local<float>(*behavior, kStrength));
    SetLocal(*behavior, kFading, 1);
    elapsed = 0.0f;
    noiseTime += context.DeltaTime;
  } else if (!shaking) {
    return HYBR_OK;
  } else {
    elapsed += context.DeltaTime;
    noiseTime += context.DeltaTime;
  }

  const Unshaken pose = UnshakenPose<kOffset>(*behavior, *camera);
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
  int profileValue = kDefaultNoiseProfile;
  behavior->GetInputParameterValue(kProfile, &profileValue);
  int persistent = 0;
  behavior->GetInputParameterValue(kPersistent, &persistent);
  const NoiseProfile& profile = ProfileOf(profileValue);

  const float t = elapsed * 0.001f;  // s
  const float from = Local<float>(*behavior, kFrom);
  float strength = 0.0f;
  bool over = false;
  if (Local<int>(*behavior, kFading) != 0) {
    // Fading out: (1 - t / decay)^2 of the strength "Off" found.
    const float left = decay > 0.0f ? 1.0f - t / decay : 0.0f;
    over = !(left > 0.0f);
    strength = over ? 0.0f : from * left * left;
  } else if (persistent != 0) {
    strength = ShakeStrength(profile, from, t, 0.0f);
  } else {
    over = !(decay > 0.0f) || !(t < decay);  // a decay of 0 or less ends at once
    strength = over ? 0.0f : ShakeStrength(profile, from, t, decay);
  }
  if (over) {  // the offset comes off
    TakeOffsetOff<kOffset>(*behavior, *camera, pose);
    SetLocal(*behavior, kShaking, 0);
    SetLocal(*behavior, kStrength, 0.0f);
    behavior->ActivateOutput(kOutputOut);
    return HYBR_OK;
  }

  const float x = frequency * profile.frequencyScale * noiseTime * 0.001f;
  const auto noiseSeed = static_cast<std::uint32_t>(seed);
  const auto noise = [&](std::uint32_t channel) { return ProfileNoise(profile, noiseSeed, channel, x); };
  const LuVector offset = LuVector(noise(0), noise(1), noise(2)) * (amplitude * strength);
  const LuVector angles = LuVector(noise(3), noise(4), noise(5)) * (angleAmplitude * strength);
  PutOffsetOn<kOffset>(context, *camera, pose, offset, angles);
  SetLocal(*behavior, kShaking, 1);
  SetLocal(*behavior, kElapsed, elapsed);
  SetLocal(*behavior, kNoiseTime, noiseTime);
  SetLocal(*behavior, kStrength, strength);
  return HYBR_ACTIVATENEXTFRAME;
}

constexpr BlockPrototype kPrototype{kCameraShakeName, kInputs, kOutputs, kLocals, kInParameters, {}, CameraShake, true};

}  // namespace

int CreateCameraShake(HyBehaviorPrototype** prototype) { return BuildPrototype(prototype, kPrototype); }
