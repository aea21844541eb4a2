// The texts a module hands the host (its record's, its blocks' names and
// descriptions, its prototypes' names and default texts) checked as they
// arrive (not part of the plug-in interface): every output the player writes
// (JSON, XML, text) needs valid UTF-8, and a block needs a name to be found.
#pragma once

#include <string>
#include <string_view>

#include "hy2/HyDeclaration.h"
#include "hy2/HyPluginInfo.h"
#include "hy2/HyPrototype.h"

// Whether text is well-formed UTF-8: no stray or missing continuation bytes,
// no overlong forms, no surrogates, nothing beyond U+10FFFF.
bool HyIsUtf8(std::string_view text);

// The text in double quotes with each byte that is not printable ASCII as
// \xHH, for messages about a text that may not be UTF-8.
std::string HyQuotedBytes(std::string_view text);

// Empty when the record describes a behaviour plug-in in UTF-8 texts;
// otherwise one line saying what is wrong with it.
std::string HyRecordProblem(const HyPluginInfo& info);

// Empty when every declaration has a name and all its texts are UTF-8;
// otherwise one line naming the first that does not.
std::string HyDeclarationsProblem(const HyDeclarationArray& declarations);

// Empty when every name and default text of the prototype is UTF-8;
// otherwise one line naming the first that is not.
std::string HyPrototypeProblem(const HyBehaviorPrototype& prototype);
