// The camera rigs module's catalogue: one row per block, in the order the host
// receives them. Identifiers are this module's own, never another block's.
#pragma once

#include "CatalogueRow.h"
#include "hy2/HyBlockFacts.h"
#include "hy2/HyTypes.h"
#include "rigs/Rigs.h"

inline constexpr char kCategoryRigs[] = "Cameras/Rigs";

// clang-format off
inline constexpr CatalogueRow kRigsCatalogue[] = {
    {kBlendToCameraName, "Blends the picture from the active camera to this camera, then makes it the active one.",
     kCategoryRigs, {0x6A1F0C22, 0x3B7E5A03}, 0x10000, HYCID_CAMERA, false, CreateBlendToCamera},
    {kFollowName, "Keeps a 3D Entity at an offset from a target, with damping, aimed at the target.", kCategoryRigs,
     {0x6A1F0C21, 0x3B7E5A02}, 0x10000, HYCID_3DENTITY, false, CreateFollow},
    {kSmoothLookAtName, "Turns a 3D Entity towards a target along the shortest rotation, with damping.", kCategoryRigs,
     {0x6A1F0C23, 0x7D40B1E3}, 0x10000, HYCID_3DENTITY, false, CreateSmoothLookAt},
    {kFrameEntityName, "Moves a camera along its line of sight until an entity fills the view with a margin, aimed at it.",
     kCategoryRigs, {0x6A1F0C41, 0x3B7E5A41}, 0x10000, HYCID_CAMERA, false, CreateFrameEntity},
    {kCameraShakeName, "Shakes the camera in position and rotation with a decaying noise, then puts it back.",
     kCategoryRigs, {0x6A1F0C25, 0x2E9C4F65}, 0x10000, HYCID_CAMERA, false, CreateCameraShake},
    {kCameraCollisionName, "Keeps the view from a target to a camera clear: moves the camera in before what is in the way.",
     kCategoryRigs, {0x6A1F0C42, 0x3B7E5A42}, 0x10000, HYCID_CAMERA, false, CreateCameraCollision},
    {kCameraPathName, "Moves a 3D Entity at a constant speed along a smooth path through the children of an entity.",
     kCategoryRigs, {0x6A1F0C27, 0x51A8D307}, 0x10000, HYCID_3DENTITY, false, CreateCameraPath},
};
// clang-format on

// What the player needs to know of some of the blocks above, declared from the
// init function (HyDeclareBlockFacts).
inline constexpr HyBlockFacts kRigsBlockFacts[] = {
    // It pulls the camera in from where the blocks before it put it this frame.
    {GuidOf(kRigsCatalogue, kCameraCollisionName), HYFACT_RUNS_AFTER_CAMERA_MOVES},
};
