// Key names, what the host and its tools use (not installed): the DirectInput
// scan code of a key name ("Left Arrow", "A", "F1"), or -1.
#pragma once

#include <string_view>

#include "hy2/HyApi.h"

HY_API int HyKeyCodeFromName(std::string_view name);
// The host's name of a scan code (a static string), or empty when it has none.
HY_API std::string_view HyKeyNameFromCode(int code);
