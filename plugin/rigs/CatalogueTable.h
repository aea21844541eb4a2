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
    {kComposeName, "Turns a camera so that a target sits at a place on the picture, within a dead and a soft zone.",
     kCategoryRigs, {0x6A1F0C51, 0x3B7E5A51}, 0x10000, HYCID_CAMERA, false, CreateCompose},
    {kFrameGroupName, "Keeps every child of an entity in a camera's view by moving or zooming it, aimed at their centre.",
     kCategoryRigs, {0x6A1F0C52, 0x3B7E5A52}, 0x10000, HYCID_CAMERA, false, CreateFrameGroup},
    {kCameraPriorityName, "Makes a camera a candidate for the Camera Director, with its priority and the blend it comes in with.",
     kCategoryRigs, {0x6A1F0C53, 0x3B7E5A53}, 0x10000, HYCID_CAMERA, false, CreateCameraPriority},
    {kCameraDirectorName, "Makes the highest-priority candidate camera the active one, blending from the live picture.",
     kCategoryRigs, {0x6A1F0C54, 0x3B7E5A54}, 0x10000, HYCID_BEOBJECT, false, CreateCameraDirector},
    {kImpulseSourceName, "Sends an impulse from a 3D Entity that shakes the cameras listening within its reach.",
     kCategoryRigs, {0x6A1F0C55, 0x3B7E5A55}, 0x10000, HYCID_3DENTITY, false, CreateImpulseSource},
    {kImpulseListenerName, "Shakes a camera by the impulses that reach it, times its gain.", kCategoryRigs,
     {0x6A1F0C56, 0x3B7E5A56}, 0x10000, HYCID_CAMERA, false, CreateImpulseListener},
};
// clang-format on

// What the player needs to know of some of the blocks above, declared from the
// init function (HyDeclareBlockFacts).
inline constexpr HyBlockFacts kRigsBlockFacts[] = {
    // It pulls the camera in from where the blocks before it put it this frame.
    {GuidOf(kRigsCatalogue, kCameraCollisionName), HYFACT_RUNS_AFTER_CAMERA_MOVES},
    // It follows the first kCameraPathPoints children of its "Path".
    {GuidOf(kRigsCatalogue, kCameraPathName), 0, nullptr, "Path", kCameraPathPoints},
    // Its target's place and zones on the picture, which the player's guides show.
    {GuidOf(kRigsCatalogue, kComposeName), HYFACT_COMPOSES_SCREEN},
};
