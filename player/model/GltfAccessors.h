// Reading a glTF asset's accessors: every element checked to lie in its
// buffer view and its buffer, every value checked finite. A bad accessor
// refuses the asset by throwing a GltfRefusal whose one line names it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tinygltf {
class Model;
}

struct GltfRefusal {
  std::string message;
};
[[noreturn]] void RefuseAsset(std::string message);

// "node 3", "accessor 5"...
std::string Numbered(const char* what, std::size_t index);

// The component types an accessor of floats may use besides float itself.
enum class GltfFloats {
  Float,               // positions, normals, translations, scales
  UnsignedNormalized,  // texture coordinates: also normalized unsigned bytes and shorts
  Normalized,          // rotations: also normalized bytes and shorts, signed or not
};

// The accessor's values, components an element (what says whose, per says
// "a vertex" or "a key" in messages).
std::vector<double> ReadFloats(const tinygltf::Model& asset, int accessor, int components, GltfFloats allowed,
                               const std::string& what, const char* per = "a vertex");
// Vertex indices, each checked against the vertex count.
std::vector<std::uint32_t> ReadIndices(const tinygltf::Model& asset, int accessor, std::size_t vertices,
                                       const std::string& what);
