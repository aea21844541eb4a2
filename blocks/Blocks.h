// What the catalogue knows of each block: its name (shown to authors, and the
// name its prototype carries) and its creation function, which builds the
// block's prototype and hands it back; 0 on success, -6 when the host yields
// no prototype. One entry per block, in catalogue order.
#pragma once

#include "hy2/HyBehavior.h"
#include "hy2/HyTypes.h"

// Parameter types this plug-in registers (see plugin/Plugin.cpp).
inline constexpr HyGUID kProjectionModeType{0x1EE22148, 0x602C1CA1};  // 1 perspective, 2 orthographic
inline constexpr HyGUID kMouseButtonType{0x1FF24D5A, 0x122F2C1F};

// Cameras/Basic
inline constexpr char kDollyName[] = "Dolly";
int CreateDolly(HyBehaviorPrototype** prototype);
inline constexpr char kOrthographicZoomName[] = "Orthographic Zoom";
int CreateOrthographicZoom(HyBehaviorPrototype** prototype);
inline constexpr char kSetCameraTargetName[] = "Set Camera Target";
int CreateSetCameraTarget(HyBehaviorPrototype** prototype);
inline constexpr char kSetClippingPlanesName[] = "Set Clipping Planes";
int CreateSetClippingPlanes(HyBehaviorPrototype** prototype);
inline constexpr char kSetFovName[] = "Set FOV";
int CreateSetFov(HyBehaviorPrototype** prototype);
inline constexpr char kSetProjectionName[] = "Set Projection";
int CreateSetProjection(HyBehaviorPrototype** prototype);
inline constexpr char kSetZoomName[] = "Set Zoom";
int CreateSetZoom(HyBehaviorPrototype** prototype);

// Cameras/FX
inline constexpr char kCameraColorFilterName[] = "Camera Color Filter";
int CreateCameraColorFilter(HyBehaviorPrototype** prototype);
inline constexpr char kVertigoName[] = "Vertigo";
int CreateVertigo(HyBehaviorPrototype** prototype);

// Cameras/Montage
inline constexpr char kGetCurrentCameraName[] = "Get Current Camera";
int CreateGetCurrentCamera(HyBehaviorPrototype** prototype);
inline constexpr char kSetAsActiveCameraName[] = "Set As Active Camera";
int CreateSetAsActiveCamera(HyBehaviorPrototype** prototype);

// Cameras/Movement
inline constexpr char kCameraOrbitName[] = "Camera Orbit";
int CreateCameraOrbit(HyBehaviorPrototype** prototype);
inline constexpr char kKeyboardCameraOrbitName[] = "Keyboard Camera Orbit";
int CreateKeyboardCameraOrbit(HyBehaviorPrototype** prototype);
inline constexpr char kMouseCameraOrbitName[] = "Mouse Camera Orbit";
int CreateMouseCameraOrbit(HyBehaviorPrototype** prototype);
inline constexpr char kJoystickCameraOrbitName[] = "Joystick Camera Orbit";
int CreateJoystickCameraOrbit(HyBehaviorPrototype** prototype);
