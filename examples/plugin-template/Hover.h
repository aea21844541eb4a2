// The one block of this module.
#pragma once

#include "hy2/HyBehavior.h"

inline constexpr char kHoverName[] = "Hover";

// Builds the block's prototype: HY_CREATE_OK, or HY_CREATE_NOPROTOTYPE when
// the host yields none.
int CreateHover(HyBehaviorPrototype** prototype);
