// The orbit engine shared by Keyboard, Mouse and Joystick Camera Orbit.
//
// The camera's place is two angles and a radius measured at "On" (H0, V0, R0)
// plus three offsets (dH, dV, dR) that a driver changes every frame from its
// device. The engine never sees the device; a driver never touches the camera.
//
// Angles: V from +Y (0 above the target, pi below), H the azimuth around Y
// from +X towards +Z, both radians. The camera stands at
//   T + R * (sin V cos H * X + cos V * Y + sin V sin H * Z).
#pragma once

#include <cstdint>
#include <span>

#include "DeclaredList.h"
#include "hy2/HyBehavior.h"
#include "hy2/HyInput.h"
#include "hy2/HyObjects.h"
#include "hy2/LuMath.h"

// --- The shared part of the prototype, in declared order ---

inline constexpr const char* kOrbitInputs[] = {kOn, kOff};
inline constexpr const char* kOrbitOutputs[] = {kExitOn, kExitOff};

inline constexpr BlockParameter kOrbitInParameters[] = {
    {"Target Position", HYP_VECTOR, nullptr},       // orbit centre, in the referential's frame
    {"Target Referential", HYP_3DENTITY, nullptr},  // frame of every position; none: the world
    {"Move Speed", HYP_ANGLE, "0:100"},             // radians per second
    {"Return Speed", HYP_ANGLE, "0:200"},           // radians per second
    {"Min Horizontal", HYP_ANGLE, "0:-180"},        // bounds of the offsets, radians
    {"Max Horizontal", HYP_ANGLE, "0:180"},
    {"Min Vertical", HYP_ANGLE, "0:-180"},
    {"Max Vertical", HYP_ANGLE, "0:180"},
    {"Zoom Speed", HYP_FLOAT, "40"},  // distance units per second
    {"Zoom Min", HYP_FLOAT, "-40"},   // dR stays at or below -"Zoom Min"
    {"Zoom Max", HYP_FLOAT, "10"},    // dR stays at or above -"Zoom Max"
};

inline constexpr BlockParameter kOrbitLocals[] = {
    {"Initial Angles & Radius", HYP_VECTOR, nullptr},   // (H0, V0, R0), or the not-started marker
    {"Rotation Angles & Radius", HYP_VECTOR, nullptr},  // (dH, dV, dR)
    {"Stopping", HYP_BOOL, "FALSE"},                    // returning to rest after "Off"
    {"Limits", HYP_BOOL, "TRUE", true},
    {"Returns", HYP_BOOL, "TRUE", true},
};

inline constexpr int kOrbitInputOn = PositionOf(kOrbitInputs, kOn);
inline constexpr int kOrbitInputOff = PositionOf(kOrbitInputs, kOff);
inline constexpr int kOrbitOutputExitOn = PositionOf(kOrbitOutputs, kExitOn);
inline constexpr int kOrbitOutputExitOff = PositionOf(kOrbitOutputs, kExitOff);
inline constexpr int kOrbitInputCount = CountOf(kOrbitInputs);
inline constexpr int kOrbitOutputCount = CountOf(kOrbitOutputs);

inline constexpr int kOrbitTargetPosition = PositionOf(kOrbitInParameters, "Target Position");
inline constexpr int kOrbitTargetReferential = PositionOf(kOrbitInParameters, "Target Referential");
inline constexpr int kOrbitMoveSpeed = PositionOf(kOrbitInParameters, "Move Speed");
inline constexpr int kOrbitReturnSpeed = PositionOf(kOrbitInParameters, "Return Speed");
inline constexpr int kOrbitMinHorizontal = PositionOf(kOrbitInParameters, "Min Horizontal");
inline constexpr int kOrbitMaxHorizontal = PositionOf(kOrbitInParameters, "Max Horizontal");
inline constexpr int kOrbitMinVertical = PositionOf(kOrbitInParameters, "Min Vertical");
inline constexpr int kOrbitMaxVertical = PositionOf(kOrbitInParameters, "Max Vertical");
inline constexpr int kOrbitZoomSpeed = PositionOf(kOrbitInParameters, "Zoom Speed");
inline constexpr int kOrbitZoomMin = PositionOf(kOrbitInParameters, "Zoom Min");
inline constexpr int kOrbitZoomMax = PositionOf(kOrbitInParameters, "Zoom Max");

inline constexpr int kOrbitInitial = PositionOf(kOrbitLocals, "Initial Angles & Radius");
inline constexpr int kOrbitRotation = PositionOf(kOrbitLocals, "Rotation Angles & Radius");
inline constexpr int kOrbitStopping = PositionOf(kOrbitLocals, "Stopping");
inline constexpr int kOrbitLimits = PositionOf(kOrbitLocals, "Limits");
inline constexpr int kOrbitReturns = PositionOf(kOrbitLocals, "Returns");
// A driver block's own settings follow the shared locals and settings.
inline constexpr int kOrbitLocalCount = CountOf(kOrbitLocals);

// --- Constants ---

// Stored in all three components of "Initial Angles & Radius" while the orbit
// has not been started (exact in a float); only x is compared with it.
inline constexpr float kOrbitNotStarted = 12345789.0f;
inline constexpr float kOrbitPi = 3.1415927f;
// The float nearest to 2 pi, applied in double precision: divisor of every wrap.
inline constexpr double kOrbitFullTurn = 6.2831854820251465;
// Messages the orbit callbacks receive: 3 (reset), 13 (settings edited), 11 (scene activated).
inline constexpr std::uint32_t kOrbitCallbackMask = HYMASK_RESET | HYMASK_SETTINGSEDITED | HYMASK_SCENEACTIVATED;
static_assert(kOrbitCallbackMask == 0xA04);
// Seconds per millisecond of frame time.
inline constexpr float kOrbitFrameScale = 0.001f;

// --- Driver contract ---

// Called once per orbit frame. rotation holds (dH, dV, dR) and is changed in
// place. input is the input manager, or null when the host has none: a driver
// then reads its device as idle (no key or button down, no motion, stick
// centred), so a return to rest still runs its course. returns is the
// "Returns" setting as the engine read it. A driver may clear stopping; it then
// writes FALSE into the "Stopping" local itself. Frame time in milliseconds.
using OrbitDriver = void (*)(LuVector& rotation, HyBehavior& behavior, const HyInputManager* input, float frameTimeMs,
                             const int& returns, int& stopping);

// --- Shared driver steps ---
//
// With limits not 0 ("Limits" TRUE) every change keeps an offset within its
// bounds: dH within ["Min Horizontal", "Max Horizontal"], dV within ["Min
// Vertical", "Max Vertical"], dR within [-"Zoom Max", -"Zoom Min"]. The bounds
// are read only then, and only by the step that needs them.

// "Limits" setting (fallback TRUE).
int ReadLimits(const HyBehavior& behavior);
// "Move Speed" (fallback 0.87 rad/s) x frame time x 0.001: this frame's angle step, radians.
float ReadMoveStep(const HyBehavior& behavior, float frameTimeMs);
// "Zoom Speed" (fallback 40 units/s) x frame time x scale.
float ReadZoomStep(const HyBehavior& behavior, float frameTimeMs, float scale);
// Moves dH and dV towards 0 by at most "Return Speed" (fallback 1.75 rad/s) x
// frame time, never across it; dR stays. Nothing when returns is 0 or both are 0.
void ReturnToRest(LuVector& rotation, const HyBehavior& behavior, float frameTimeMs, int returns);

// The directions held on keys or buttons: each raises or lowers one angle offset.
struct OrbitHeldTurn {
  bool raiseH, lowerH, raiseV, lowerV;
};
// Keys and buttons: each held direction steps its offset by step (radians),
// in the order raiseH, lowerH, raiseV, lowerV. With limits a step stops on its
// bound, and an offset beyond the bound comes back onto it.
void StepAngles(LuVector& rotation, const HyBehavior& behavior, int limits, float step, OrbitHeldTurn held);
// A mouse or a stick: dH and dV change by dh and dv (radians). With limits each
// is then clamped to its bounds, upper bound first: when the bounds cross, the
// lower one wins.
void MoveAngles(LuVector& rotation, const HyBehavior& behavior, int limits, float dh, float dv);
// Zoom keys or buttons: zoom-in held steps dR down by ReadZoomStep with scale
// 0.001, then zoom-out held steps it up; with limits each stops on its bound.
// Nothing, and no parameter read, when neither is held.
void StepZoom(LuVector& rotation, const HyBehavior& behavior, float frameTimeMs, int limits, bool zoomIn, bool zoomOut);
// A wheel: dR changes by dr (distance units), clamped to its bounds with limits.
void MoveZoom(LuVector& rotation, const HyBehavior& behavior, int limits, float dr);

// --- Host look-ups Camera Orbit shares with the engine ---

// The input manager of the engine context; null when there is no context or
// it has no input manager.
const HyInputManager* InputManagerOf(HyContext* context);
// The entity that aims the camera: a target camera's target entity, or null
// for a plain camera and a target camera without one (turned with LookAt).
Hy3dEntity* AimingEntityOf(HyCamera& camera);

// --- Engine ---

// A device orbit's prototype as data: what it declares behind the shared part.
struct OrbitPrototype {
  const char* name;
  std::span<const char* const> inputs = {};       // after "On" and "Off"
  std::span<const char* const> outputs = {};      // after "Exit On" and "Exit Off"
  std::span<const BlockParameter> settings = {};  // after the shared locals and settings
  HyBehaviorFunction function;
  HyBehaviorCallback callback;  // for messages 3, 11 and 13, with no argument
};
// Builds the prototype (the shared triggers, parameters, locals and settings,
// prototype flags 1 and behaviour flags 0x40000, then the block's own) and
// hands it back through out: HY_CREATE_OK, or HY_CREATE_NOPROTOTYPE (out
// untouched, nothing declared) when the host yields no prototype.
int BuildOrbitPrototype(HyBehaviorPrototype** out, const OrbitPrototype& block);
// The whole block function of the three device orbits: 0 done, 1 call again
// next frame, 0xA004 no camera.
int RunOrbit(const HyBehaviorContext& context, OrbitDriver driver);
// Messages 3 and 11 forget the start; 13 disables the parameters that the
// settings make unused. Returns 0.
int OrbitCallback(const HyBehaviorContext& context);
// The handling of message 13 that every orbit shares: "Return Speed" is
// enabled while "Returns" (fallback TRUE, returned) is TRUE, the six limits
// while "Limits" (fallback TRUE) is. "Zoom Speed" is never disabled.
int EnableReturnParameters(HyBehavior& behavior);
void EnableLimitParameters(HyBehavior& behavior);
// Writes the not-started marker into "Initial Angles & Radius".
void ForgetOrbitStart(HyBehavior& behavior);
