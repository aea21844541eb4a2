// The host's side of the declaration arrays (not installed).
#pragma once

#include "hy2/HyApi.h"
#include "hy2/HyDeclaration.h"

// Deletes every declaration in the array and empties it.
HY_API void HyFreeDeclarations(HyDeclarationArray* array);
