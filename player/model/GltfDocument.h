// A glTF asset's JSON checked before the glTF library reads it: the library
// takes a value of the wrong type for a missing one and reads on, and copies
// nested values by recursion. Each check names the value's place in the
// asset, as materials[0].pbrMetallicRoughness.
#pragma once

#include <string>
#include <string_view>

// How deep an asset's arrays and objects may nest: its own structure is
// five levels, extras rarely more.
inline constexpr int kMaxGltfNesting = 64;

// Empty when the JSON text parses within the nesting limit, gives asset.version
// 2.x and each known property has the type glTF gives it; otherwise one line
// saying where and what is wrong.
std::string GltfDocumentProblem(std::string_view json);

// The JSON chunk of a binary asset (.glb) in json; empty when the header is a
// GLB 2 header, otherwise one line saying what is wrong with it.
std::string GlbJsonChunk(std::string_view file, std::string& json);
