// The operating-system layer plug-ins see.
#pragma once

#include "hy2/HyApi.h"

using HyModuleHandle = void*;

// [load] Asks that the module receive no per-thread attach and detach notifications.
// Linux sends none to shared objects, so this only records the request; it
// returns non-zero (success) for any handle.
extern "C" HY_API int DisableThreadLibraryCalls(HyModuleHandle module);
// [any] The handle of the module that holds the given address (a function or
// object of that module), or null for none; the handle is not to be closed.
HY_API HyModuleHandle HyModuleOf(const void* address);
