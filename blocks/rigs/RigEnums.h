// The enumeration parameter types the camera rigs module registers, one row
// each: identifier, name and label text ("Label=value,..."). The module's init
// function registers every row and its exit function removes them.
#pragma once

#include "hy2/HyTypes.h"
#include "rigs/BlendMath.h"
#include "rigs/NoiseProfile.h"

struct RigEnum {
  HyGUID guid;
  const char* name;
  const char* labels;
};

// What Frame Group changes to fit the group: its distance, its field of
// view, or the distance within its limits and then the field of view.
enum GroupFraming : int { kFramingDolly = 0, kFramingZoom = 1, kFramingDollyThenZoom = 2 };
inline constexpr HyGUID kGroupFramingType{0x6A1F0C71, 0x3B7E5A71};

// Where Camera Collision puts a camera whose view is in the way.
enum CollisionStrategy : int { kPullForward = 0, kPreserveHeight = 1, kPreserveDistance = 2 };
inline constexpr HyGUID kCollisionStrategyType{0x6A1F0C72, 0x3B7E5A72};

inline constexpr RigEnum kRigEnums[] = {
    {kGroupFramingType, "Group Framing", "Dolly=0,Zoom=1,Dolly Then Zoom=2"},
    {kCollisionStrategyType, "Collision Strategy", "Pull Forward=0,Preserve Height=1,Preserve Distance=2"},
    {kBlendStyleType, kBlendStyleName, kBlendStyleLabels},
    {kNoiseProfileType, kNoiseProfileName, kNoiseProfileLabels},
};
