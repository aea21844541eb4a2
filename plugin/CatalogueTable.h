// The block catalogue: one row per block, in the order the host receives them.
// RegisterBehaviorDeclarations (plugin/Plugin.cpp) turns each row into a
// declaration; nothing else about a declaration lives anywhere else.
#pragma once

#include "Blocks.h"
#include "CatalogueRow.h"
#include "hy2/HyBlockFacts.h"
#include "hy2/HyTypes.h"

inline constexpr char kCategoryBasic[] = "Cameras/Basic";
inline constexpr char kCategoryFx[] = "Cameras/FX";
inline constexpr char kCategoryMontage[] = "Cameras/Montage";
inline constexpr char kCategoryMovement[] = "Cameras/Movement";

// clang-format off
inline constexpr CatalogueRow kCatalogue[] = {
    {kDollyName, "Keeps the projection plane at the same position while translating the camera on its Z local axis.",
     kCategoryBasic, {0xB98B83BB, 0x87787878}, 0x10000, HYCID_TARGETCAMERA, false, CreateDolly},
    {kOrthographicZoomName, "Emulates a zoom when the viewing mode is orthographic.",
     kCategoryBasic, {0x0A125555, 0x0EEE5488}, 0x10000, HYCID_CAMERA, false, CreateOrthographicZoom},
    {kSetCameraTargetName, "Makes a 3D Entity be the target of a camera.",
     kCategoryBasic, {0x74123741, 0x4563FFFF}, 0x20000, HYCID_TARGETCAMERA, false, CreateSetCameraTarget},
    {kSetClippingPlanesName, "Sets the near and the far clipping plane of a camera.",
     kCategoryBasic, {0x652316A2, 0x01AA09A9}, 0x10000, HYCID_CAMERA, false, CreateSetClippingPlanes},
    {kSetFovName, "Sets the Field Of View of the camera",
     kCategoryBasic, {0xAAAACCCC, 0xAAAACCCC}, 0x10000, HYCID_CAMERA, false, CreateSetFov},
    {kSetProjectionName, "Sets the Projection Type of the Camera.",
     kCategoryBasic, {0xE444E666, 0x4EEE6EEE}, 0x10000, HYCID_CAMERA, false, CreateSetProjection},
    {kSetZoomName, "Sets the Zoom (or Lens) of a perspective camera (millimeter).",
     kCategoryBasic, {0x40540A0D, 0x000AAAAA}, 0x10000, HYCID_CAMERA, false, CreateSetZoom},
    {kCameraColorFilterName, "Adds a color filter to the Camera.",
     kCategoryFx, {0x00CD010B, 0x00DD010B}, 0x10000, HYCID_CAMERA, false, CreateCameraColorFilter},
    {kVertigoName, "Creates a 'Vertigo' effect on the Camera.",
     kCategoryFx, {0xB00D010A, 0xC00D010A}, 0x10000, HYCID_CAMERA, false, CreateVertigo},
    {kGetCurrentCameraName, "States the current camera in the active scene.",
     kCategoryMontage, {0x368F22B1, 0x222957E4}, 0x10000, HYCID_BEOBJECT, false, CreateGetCurrentCamera},
    {kSetAsActiveCameraName, "Tells the camera to be the active one.",
     kCategoryMontage, {0x368F0AB1, 0x2D8957E4}, 0x10000, HYCID_CAMERA, false, CreateSetAsActiveCamera},
    {kCameraOrbitName, "Makes a Camera orbit round a 3D Entity.",
     kCategoryMovement, {0x777D999E, 0xDEF777D8}, 0x10000, HYCID_CAMERA, true, CreateCameraOrbit},
    {kKeyboardCameraOrbitName, "Makes a Camera orbit round a 3D Entity using keyboard with limited angles.",
     kCategoryMovement, {0x07610F4D, 0x69747B9D}, 0x10000, HYCID_CAMERA, true, CreateKeyboardCameraOrbit},
    {kMouseCameraOrbitName, "Makes a Camera orbit round a 3D Entity using Mouse.",
     kCategoryMovement, {0x2356342F, 0x9542674F}, 0x10000, HYCID_CAMERA, true, CreateMouseCameraOrbit},
    {kJoystickCameraOrbitName, "Makes a Camera orbit round a 3D Entity using Joystick.",
     kCategoryMovement, {0x400F0E6F, 0x72822162}, 0x10000, HYCID_CAMERA, true, CreateJoystickCameraOrbit},
};
// clang-format on

// What the player needs to know of some of the blocks above, declared from the
// init function (HyDeclareBlockFacts); the declarations themselves stay as they are.
inline constexpr HyBlockFacts kBlockFacts[] = {
    {GuidOf(kCatalogue, kMouseCameraOrbitName), HYFACT_READS_MOUSE},
    {GuidOf(kCatalogue, kVertigoName), 0, "Loop Out"},  // one step per "Loop In"
    {GuidOf(kCatalogue, kCameraOrbitName), 0, "Out"},   // one move per "In"
};
