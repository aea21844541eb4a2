// The camera rigs module's blocks: each one's name (shown to authors, and the
// name its prototype carries) and its creation function (0, or -6 when the
// host yields no prototype). One entry per block, in catalogue order.
#pragma once

#include "hy2/HyBehavior.h"

inline constexpr char kBlendToCameraName[] = "Blend To Camera";
int CreateBlendToCamera(HyBehaviorPrototype** prototype);
inline constexpr char kFollowName[] = "Follow";
int CreateFollow(HyBehaviorPrototype** prototype);
inline constexpr char kSmoothLookAtName[] = "Smooth Look At";
int CreateSmoothLookAt(HyBehaviorPrototype** prototype);
inline constexpr char kFrameEntityName[] = "Frame Entity";
int CreateFrameEntity(HyBehaviorPrototype** prototype);
inline constexpr char kCameraShakeName[] = "Camera Shake";
int CreateCameraShake(HyBehaviorPrototype** prototype);
inline constexpr char kCameraCollisionName[] = "Camera Collision";
int CreateCameraCollision(HyBehaviorPrototype** prototype);
inline constexpr char kCameraPathName[] = "Camera Path";
inline constexpr int kCameraPathPoints = 32;  // how many children of its "Path" it follows
int CreateCameraPath(HyBehaviorPrototype** prototype);
inline constexpr char kComposeName[] = "Compose";
int CreateCompose(HyBehaviorPrototype** prototype);
inline constexpr char kFrameGroupName[] = "Frame Group";
int CreateFrameGroup(HyBehaviorPrototype** prototype);
inline constexpr char kCameraPriorityName[] = "Camera Priority";
int CreateCameraPriority(HyBehaviorPrototype** prototype);
inline constexpr char kCameraDirectorName[] = "Camera Director";
int CreateCameraDirector(HyBehaviorPrototype** prototype);
inline constexpr char kImpulseSourceName[] = "Impulse Source";
int CreateImpulseSource(HyBehaviorPrototype** prototype);
inline constexpr char kImpulseListenerName[] = "Impulse Listener";
int CreateImpulseListener(HyBehaviorPrototype** prototype);
