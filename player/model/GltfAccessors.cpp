/*
 * Turns glTF accessors, which describe typed values inside raw buffers, into flat vectors of
 * doubles or vertex indices. ReadFloats and ReadIndices both start at ElementsOf, which follows
 * the chain from accessor to buffer view to buffer and gives a pointer and stride only after
 * checking the bounds. They then check the component type for their own use and decode each value
 * through Component. Anything unfit is thrown by RefuseAsset, so a returned vector is complete.
 */
#include "player/model/GltfAccessors.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <tiny_gltf.h>

namespace {

// Component types, as glTF numbers them.
constexpr int kByte = 5120, kUnsignedByte = 5121, kShort = 5122, kUnsignedShort = 5123, kUnsignedInt = 5125,
              kFloat = 5126;

// An accessor's elements where they lie in their buffer, every byte checked to lie in its view.
struct Elements {
  // Null when count is 0; otherwise it points into the asset's own buffer, so it is good only
  // while the asset lives unchanged.
  const unsigned char* data = nullptr;
  std::size_t stride = 0, count = 0;
  int componentType = 0, components = 0;
  bool normalized = false;
};

Elements ElementsOf(const tinygltf::Model& asset, int index, const std::string& what) {
  if (index < 0 || static_cast<std::size_t>(index) >= asset.accessors.size())
    RefuseAsset(what + " names an accessor that does not exist");
  const auto aIndex = static_cast<std::size_t>(index);
  const tinygltf::Accessor& a = asset.accessors[aIndex];
  const std::string name = Numbered("accessor", aIndex);
  if (a.sparse.isSparse) RefuseAsset(name + " is sparse, which the player does not read");
  if (a.bufferView < 0 || static_cast<std::size_t>(a.bufferView) >= asset.bufferViews.size())
    RefuseAsset(name + " has no buffer view");
  const tinygltf::BufferView& view = asset.bufferViews[static_cast<std::size_t>(a.bufferView)];
  if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= asset.buffers.size())
    RefuseAsset(Numbered("buffer view", static_cast<std::size_t>(a.bufferView)) + " has no buffer");
  const std::vector<unsigned char>& buffer = asset.buffers[static_cast<std::size_t>(view.buffer)].data;
  // The offset is tested first because the subtraction is unsigned and would wrap if the offset
  // were larger than the buffer.
  if (view.byteOffset > buffer.size() || view.byteLength > buffer.size() - view.byteOffset)
    RefuseAsset(Numbered("buffer view", static_cast<std::size_t>(a.bufferView)) + " reaches beyond its buffer");
  const int components = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
  const int size = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
  if (components <= 0 || size <= 0) RefuseAsset(name + " has an unknown type");
  const std::size_t element = static_cast<std::size_t>(components) * static_cast<std::size_t>(size);
  // A byteStride of 0 means the elements are packed, so the step is the element's own size: 3
  // floats give 12 bytes.
  const std::size_t stride = view.byteStride ? view.byteStride : element;
  if (stride < element) RefuseAsset(name + ": its elements overlap (stride below their size)");
  Elements e{nullptr, stride, a.count, a.componentType, components, a.normalized};
  // Leaves before count - 1 below could wrap, with data still null. In the check that follows, a
  // view of 32 bytes with offset 0 and both stride and element 12 gives (32 - 12) / 12 = 1, so
  // count may be 2 but not 3.
  if (a.count == 0) return e;
  // Every element lies in the view: offset + stride (count - 1) + element <= length, without overflow.
  if (a.byteOffset > view.byteLength || element > view.byteLength - a.byteOffset ||
      (a.count - 1) > (view.byteLength - a.byteOffset - element) / stride)
    RefuseAsset(name + " reaches beyond its buffer view");
  e.data = buffer.data() + view.byteOffset + a.byteOffset;
  return e;
}

double Component(const unsigned char* p, int type, bool normalized) {
  // Copied as bytes since p need not be aligned for the type; the argument only picks the type and
  // gives it room.
  const auto read = [p](auto value) {
    std::memcpy(&value, p, sizeof value);
    return value;
  };
  switch (type) {
    case kFloat: return read(float{});
    case kUnsignedByte: return normalized ? read(std::uint8_t{}) / 255.0 : read(std::uint8_t{});
    // -128 / 127 is about -1.008, so the lowest value is raised to -1; shorts do the same for
    // -32768.
    case kByte: return normalized ? std::max(read(std::int8_t{}) / 127.0, -1.0) : read(std::int8_t{});
    case kUnsignedShort: return normalized ? read(std::uint16_t{}) / 65535.0 : read(std::uint16_t{});
    case kShort: return normalized ? std::max(read(std::int16_t{}) / 32767.0, -1.0) : read(std::int16_t{});
    case kUnsignedInt: return read(std::uint32_t{});
    default: return 0.0;
  }
}

}  // namespace

void RefuseAsset(std::string message) { throw GltfRefusal{std::move(message)}; }

std::string Numbered(const char* what, std::size_t index) { return std::string(what) + " " + std::to_string(index); }

std::vector<double> ReadFloats(const tinygltf::Model& asset, int index, int components, GltfFloats allowedTypes,
                               const std::string& what, const char* per) {
  const Elements e = ElementsOf(asset, index, what);
  const std::size_t size =
      static_cast<std::size_t>(tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(e.componentType)));
  const bool unsignedNormalized =
      e.normalized && (e.componentType == kUnsignedByte || e.componentType == kUnsignedShort);
  const bool signedNormalized = e.normalized && (e.componentType == kByte || e.componentType == kShort);
  // Integers pass only when normalized: an unsigned byte is then taken for UnsignedNormalized and
  // Normalized, a signed one for Normalized alone.
  const bool allowed = e.componentType == kFloat || (allowedTypes != GltfFloats::Float && unsignedNormalized) ||
                       (allowedTypes == GltfFloats::Normalized && signedNormalized);
  if (e.components != components || !allowed)
    RefuseAsset(what + ": accessor " + std::to_string(index) + " is not " + std::to_string(components) + " floats " +
                per);
  // Packed by element whatever the stride was: with 3 components, component 1 of element 2 lands
  // at 2 * 3 + 1 = 7.
  std::vector<double> values(e.count * static_cast<std::size_t>(components));
  for (std::size_t v = 0; v < e.count; ++v)
    for (int c = 0; c < components; ++c) {
      const double x =
          Component(e.data + v * e.stride + static_cast<std::size_t>(c) * size, e.componentType, e.normalized);
      // Only float components can fail here, as integers convert to finite doubles.
      if (!std::isfinite(x))
        RefuseAsset(what + ": accessor " + std::to_string(index) + " holds a value that is not finite");
      values[v * static_cast<std::size_t>(components) + static_cast<std::size_t>(c)] = x;
    }
  return values;
}

std::vector<std::uint32_t> ReadIndices(const tinygltf::Model& asset, int index, std::size_t vertices,
                                       const std::string& what) {
  const Elements e = ElementsOf(asset, index, what);
  if (e.components != 1 || e.normalized ||
      (e.componentType != kUnsignedByte && e.componentType != kUnsignedShort && e.componentType != kUnsignedInt))
    RefuseAsset(what + ": its indices (accessor " + std::to_string(index) + ") are not unsigned integers");
  std::vector<std::uint32_t> indices(e.count);
  for (std::size_t k = 0; k < e.count; ++k) {
    const double v = Component(e.data + k * e.stride, e.componentType, false);
    // Compared as a double, which holds every 32-bit unsigned integer exactly. With 4 vertices, 3
    // passes and 4 is refused; with none, any index is refused.
    if (v >= static_cast<double>(vertices))
      RefuseAsset(what + ": index " + std::to_string(static_cast<std::uint64_t>(v)) + " is beyond its " +
                  std::to_string(vertices) + " vertices");
    indices[k] = static_cast<std::uint32_t>(v);
  }
  return indices;
}
