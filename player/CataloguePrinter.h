// Printing the block reference (`hyplay blocks`): every block the loaded
// plug-ins declare, read from the real declarations and the prototypes their
// creation functions build, as text, Markdown or JSON.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "hy2/Hy2.h"
#include "player/Plugins.h"
#include "HyHostContext.h"

enum class CatalogueFormat { Text, Markdown, Json };

// Writes the catalogue in the plug-ins' declared order. Returns false with
// error set (one line) when a block's prototype cannot be built.
bool WriteCatalogue(HyHostContext& context, const std::vector<LoadedPlugin>& plugins, CatalogueFormat format,
                    std::ostream& out, std::string& error);
