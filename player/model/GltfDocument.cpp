/*
 * Finds the first place where a glTF document's JSON does not have the shape glTF gives it.
 * GltfDocumentProblem parses the text through ShallowDocument, which limits nesting, then walks
 * the result from Kind::Root: CheckObject looks up the kind's properties in kKinds, and
 * CheckProperty checks each value, calling CheckObject again for objects within. These checks
 * return an empty string when they find nothing wrong, and the first problem is passed up
 * unchanged. An empty result does not mean that the text parsed. GlbJsonChunk takes the JSON text
 * out of a binary file without checking it.
 */
#include "player/model/GltfDocument.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include <nlohmann/json.hpp>

#include "player/JsonTypeName.h"

namespace {

using Json = nlohmann::json;

// What a property holds.
enum class Type { Object, Objects, Text, Number, Numbers, Index, Indices, Texts, Flag, IndexMap, Path };

// The kinds of object the asset is made of.
enum class Kind {
  // Has no entry in kKinds: items of this kind need only be objects, as a primitive's targets do.
  None,
  Root,
  Asset,
  Scene,
  Node,
  Mesh,
  Primitive,
  Material,
  Pbr,
  TextureInfo,
  Texture,
  Image,
  Sampler,
  Accessor,
  Sparse,
  SparseIndices,
  SparseValues,
  BufferView,
  Buffer,
  Camera,
  Orthographic,
  Perspective,
  Animation,
  Channel,
  Target,
  AnimationSampler,
  Skin
};

// One row of the table. It says what type a property must have when the object has it, not that it
// must be there.
struct Property {
  const char* name;
  Type type;
  Kind kind = Kind::None;  // an Object's or Objects' kind
};

// The list only refers to its array, which lives as long as the object it initializes. That suits
// a namespace-scope table such as kKinds; a copy kept from a temporary would dangle.
struct KindProperties {
  Kind kind;
  std::initializer_list<Property> properties;
};

// glTF 2.0's properties of each kind ("name", "extensions" and "extras" go with every kind).
const KindProperties kKinds[] = {
    {Kind::Root,
     {{"asset", Type::Object, Kind::Asset},
      {"scene", Type::Index},
      {"scenes", Type::Objects, Kind::Scene},
      {"nodes", Type::Objects, Kind::Node},
      {"meshes", Type::Objects, Kind::Mesh},
      {"materials", Type::Objects, Kind::Material},
      {"textures", Type::Objects, Kind::Texture},
      {"images", Type::Objects, Kind::Image},
      {"samplers", Type::Objects, Kind::Sampler},
      {"accessors", Type::Objects, Kind::Accessor},
      {"bufferViews", Type::Objects, Kind::BufferView},
      {"buffers", Type::Objects, Kind::Buffer},
      {"cameras", Type::Objects, Kind::Camera},
      {"animations", Type::Objects, Kind::Animation},
      {"skins", Type::Objects, Kind::Skin},
      {"extensionsUsed", Type::Texts},
      {"extensionsRequired", Type::Texts}}},
    {Kind::Asset,
     {{"version", Type::Text}, {"minVersion", Type::Text}, {"generator", Type::Text}, {"copyright", Type::Text}}},
    {Kind::Scene, {{"nodes", Type::Indices}}},
    {Kind::Node,
     {{"camera", Type::Index},
      {"children", Type::Indices},
      {"skin", Type::Index},
      {"matrix", Type::Numbers},
      {"mesh", Type::Index},
      {"rotation", Type::Numbers},
      {"scale", Type::Numbers},
      {"translation", Type::Numbers},
      {"weights", Type::Numbers}}},
    {Kind::Mesh, {{"primitives", Type::Objects, Kind::Primitive}, {"weights", Type::Numbers}}},
    {Kind::Primitive,
     {{"attributes", Type::IndexMap},
      {"indices", Type::Index},
      {"material", Type::Index},
      {"mode", Type::Index},
      {"targets", Type::Objects}}},
    {Kind::Material,
     {{"pbrMetallicRoughness", Type::Object, Kind::Pbr},
      {"normalTexture", Type::Object, Kind::TextureInfo},
      {"occlusionTexture", Type::Object, Kind::TextureInfo},
      {"emissiveTexture", Type::Object, Kind::TextureInfo},
      {"emissiveFactor", Type::Numbers},
      {"alphaMode", Type::Text},
      {"alphaCutoff", Type::Number},
      {"doubleSided", Type::Flag}}},
    {Kind::Pbr,
     {{"baseColorFactor", Type::Numbers},
      {"baseColorTexture", Type::Object, Kind::TextureInfo},
      {"metallicFactor", Type::Number},
      {"roughnessFactor", Type::Number},
      {"metallicRoughnessTexture", Type::Object, Kind::TextureInfo}}},
    {Kind::TextureInfo,
     {{"index", Type::Index}, {"texCoord", Type::Index}, {"scale", Type::Number}, {"strength", Type::Number}}},
    {Kind::Texture, {{"sampler", Type::Index}, {"source", Type::Index}}},
    {Kind::Image, {{"uri", Type::Text}, {"mimeType", Type::Text}, {"bufferView", Type::Index}}},
    {Kind::Sampler,
     {{"magFilter", Type::Index}, {"minFilter", Type::Index}, {"wrapS", Type::Index}, {"wrapT", Type::Index}}},
    {Kind::Accessor,
     {{"bufferView", Type::Index},
      {"byteOffset", Type::Index},
      {"componentType", Type::Index},
      {"normalized", Type::Flag},
      {"count", Type::Index},
      {"type", Type::Text},
      {"max", Type::Numbers},
      {"min", Type::Numbers},
      {"sparse", Type::Object, Kind::Sparse}}},
    {Kind::Sparse,
     {{"count", Type::Index},
      {"indices", Type::Object, Kind::SparseIndices},
      {"values", Type::Object, Kind::SparseValues}}},
    {Kind::SparseIndices, {{"bufferView", Type::Index}, {"byteOffset", Type::Index}, {"componentType", Type::Index}}},
    {Kind::SparseValues, {{"bufferView", Type::Index}, {"byteOffset", Type::Index}}},
    {Kind::BufferView,
     {{"buffer", Type::Index},
      {"byteOffset", Type::Index},
      {"byteLength", Type::Index},
      {"byteStride", Type::Index},
      {"target", Type::Index}}},
    {Kind::Buffer, {{"uri", Type::Text}, {"byteLength", Type::Index}}},
    {Kind::Camera,
     {{"orthographic", Type::Object, Kind::Orthographic},
      {"perspective", Type::Object, Kind::Perspective},
      {"type", Type::Text}}},
    {Kind::Orthographic,
     {{"xmag", Type::Number}, {"ymag", Type::Number}, {"zfar", Type::Number}, {"znear", Type::Number}}},
    {Kind::Perspective,
     {{"aspectRatio", Type::Number}, {"yfov", Type::Number}, {"zfar", Type::Number}, {"znear", Type::Number}}},
    {Kind::Animation,
     {{"channels", Type::Objects, Kind::Channel}, {"samplers", Type::Objects, Kind::AnimationSampler}}},
    {Kind::Channel, {{"sampler", Type::Index}, {"target", Type::Object, Kind::Target}}},
    {Kind::Target, {{"node", Type::Index}, {"path", Type::Path}}},
    {Kind::AnimationSampler, {{"input", Type::Index}, {"interpolation", Type::Text}, {"output", Type::Index}}},
    {Kind::Skin, {{"inverseBindMatrices", Type::Index}, {"skeleton", Type::Index}, {"joints", Type::Indices}}},
};

// The paths a channel may animate: the node's transform, its morph weights,
// or a target an extension gives.
constexpr const char* kPaths[] = {"translation", "rotation", "scale", "weights", "pointer"};

// The parser stores 3 as unsigned but -0 as signed, hence the second test. 2.0 is stored as a
// float and is refused although it is whole.
bool IsIndex(const Json& j) { return j.is_number_unsigned() || (j.is_number_integer() && j.get<std::int64_t>() >= 0); }

// Shows the value itself only for simple types; an array or object, which could be long, is given
// by its type name alone. The replace handler keeps dump from throwing on text that is not valid
// UTF-8.
std::string Expected(const std::string& place, const char* what, const Json& found) {
  std::string shown;
  if (found.is_primitive()) shown.append(" ").append(found.dump(-1, ' ', false, Json::error_handler_t::replace));
  return place + ": expected " + what + ", found " + JsonTypeName(found.type()) + shown;
}

// The problem with the array's elements, or empty.
template <class Check>
std::string EachElement(const Json& array, const std::string& place, const char* what, Check&& check) {
  // An empty array passes. The first element to fail ends the search, its position added to the
  // place, as in scale[1] for the second.
  if (!array.is_array()) return Expected(place, what, array);
  for (std::size_t i = 0; i < array.size(); ++i)
    if (!check(array[i])) return Expected(place + "[" + std::to_string(i) + "]", what, array[i]);
  return {};
}

// Declared ahead since CheckProperty and CheckObject call each other. No kind in kKinds contains
// itself, directly or through others (nodes name their children by index), so the recursion stays
// a few levels deep however the file nests.
std::string CheckObject(const Json& object, Kind kind, const std::string& place);

std::string CheckProperty(const Json& value, const Property& p, const std::string& place) {
  switch (p.type) {
    case Type::Object: return CheckObject(value, p.kind, place);
    case Type::Objects:
      if (!value.is_array()) return Expected(place, "an array of objects", value);
      for (std::size_t i = 0; i < value.size(); ++i) {
        const std::string item = place + "[" + std::to_string(i) + "]";
        if (p.kind == Kind::None && !value[i].is_object()) return Expected(item, "an object", value[i]);
        if (p.kind != Kind::None)
          if (std::string why = CheckObject(value[i], p.kind, item); !why.empty()) return why;
      }
      return {};
    case Type::Text: return value.is_string() ? std::string() : Expected(place, "a text", value);
    case Type::Number: return value.is_number() ? std::string() : Expected(place, "a number", value);
    case Type::Flag: return value.is_boolean() ? std::string() : Expected(place, "true or false", value);
    case Type::Index: return IsIndex(value) ? std::string() : Expected(place, "a whole number from 0", value);
    case Type::Numbers:
      return EachElement(value, place, "an array of numbers", [](const Json& j) { return j.is_number(); });
    case Type::Indices: return EachElement(value, place, "an array of whole numbers from 0", IsIndex);
    case Type::Texts:
      return EachElement(value, place, "an array of texts", [](const Json& j) { return j.is_string(); });
    // The keys are free, as in a primitive's attributes, so only the values are checked; the key
    // goes into the place, as in meshes[0].primitives[0].attributes.NORMAL.
    case Type::IndexMap:
      if (!value.is_object()) return Expected(place, "an object", value);
      for (const auto& [key, index] : value.items())
        if (!IsIndex(index))
          return Expected(std::string(place).append(".").append(key), "a whole number from 0", index);
      return {};
    case Type::Path:
      if (!value.is_string()) return Expected(place, "a text", value);
      for (const char* path : kPaths)
        if (value.get<std::string>() == path) return {};
      return place + ": unknown path " + value.dump(-1, ' ', false, Json::error_handler_t::replace) +
             " (translation, rotation, scale or weights)";
  }
  return {};
}

// Checks what every kind shares, then the kind's own rows. A property the table lacks is passed
// over and a missing one is no problem, so a caller must test for those it needs, as
// GltfDocumentProblem does for asset and version.
std::string CheckObject(const Json& object, Kind kind, const std::string& place) {
  if (!object.is_object()) return Expected(place.empty() ? "top level" : place, "an object", object);
  // The root's place is empty, so its properties are named without a leading dot: nodes at the
  // root, nodes[0].mesh below it.
  const auto at = [&place](const std::string& key) { return place.empty() ? key : place + "." + key; };
  if (const auto name = object.find("name"); name != object.end() && !name->is_string())
    return Expected(at("name"), "a text", *name);
  if (const auto extensions = object.find("extensions"); extensions != object.end()) {
    if (!extensions->is_object()) return Expected(at("extensions"), "an object", *extensions);
    for (const auto& [key, extension] : extensions->items())
      if (!extension.is_object()) return Expected(at("extensions") + "." + key, "an object", extension);
  }
  for (const KindProperties& k : kKinds) {
    if (k.kind != kind) continue;
    for (const Property& p : k.properties)
      if (const auto value = object.find(p.name); value != object.end())
        if (std::string why = CheckProperty(*value, p, at(p.name)); !why.empty()) return why;
  }
  return {};
}

// Builds the document as the JSON library does, stopping at the first array
// or object beyond the nesting limit.
class ShallowDocument : public nlohmann::detail::json_sax_dom_parser<Json> {
 public:
  using Base = nlohmann::detail::json_sax_dom_parser<Json>;
  // The false turns off exceptions, so a syntax error makes the parse return false instead of
  // throwing.
  explicit ShallowDocument(Json& document) : Base(document, false) {}
  // Hides the base's method: the parser is a template on the handler's type, so it calls this one
  // when given a ShallowDocument pointer. The depth is tested first, so a container beyond the
  // limit is not built, and returning false ends the parse.
  bool start_object(std::size_t size) { return Deeper() && Base::start_object(size); }
  bool start_array(std::size_t size) { return Deeper() && Base::start_array(size); }
  // Closing lowers the depth, so only containers open at once count: [[], []] reaches 2, not 3.
  bool end_object() { return --depth_, Base::end_object(); }
  bool end_array() { return --depth_, Base::end_array(); }
  bool tooDeep = false;

 private:
  // Counts the container being opened, the outermost as 1, so exactly kMaxGltfNesting levels are
  // allowed. The flag can be rewritten on each call because the first true one stops the parse.
  bool Deeper() {
    tooDeep = ++depth_ > kMaxGltfNesting;
    return !tooDeep;
  }
  int depth_ = 0;
};

}  // namespace

std::string GltfDocumentProblem(std::string_view text) {
  Json document;
  ShallowDocument sax(document);
  const bool parsed = Json::sax_parse(text.begin(), text.end(), &sax);
  // Tested before parsed: stopping for depth also makes the parse return false, and would
  // otherwise be passed over as a syntax error.
  if (sax.tooDeep) return "its arrays and objects nest deeper than " + std::to_string(kMaxGltfNesting) + " levels";
  if (!parsed) return {};  // the glTF library names the syntax error
  // Must come before the lookups below: it establishes that the root is an object, that asset, if
  // present, is one too, and that version, if present, is a text, so find and get meet the types
  // they need.
  if (std::string why = CheckObject(document, Kind::Root, ""); !why.empty()) return why;
  const auto asset = document.find("asset");
  if (asset == document.end()) return "asset: missing: a glTF asset gives its version";
  const auto version = asset->find("version");
  if (version == asset->end()) return "asset.version: missing: a glTF asset gives its version";
  const std::string v = version->get<std::string>();
  // Tests the start of the text only: 2.0 and 2.1 pass, while 1.0, 20.0 and a bare 2 are refused.
  if (v.rfind("2.", 0) != 0)
    return "asset.version: " + version->dump(-1, ' ', false, Json::error_handler_t::replace) +
           ": the player reads glTF 2.x";
  return {};
}

// Returns the problem as text, or empty with json set; on a problem json is left as it was.
std::string GlbJsonChunk(std::string_view file, std::string& json) {
  // A 12-byte header (magic, version, length), then the JSON chunk's length and type, then its text.
  if (file.size() < 20 || file.substr(0, 4) != "glTF") return "is not a binary glTF (.glb) file";
  std::uint32_t version = 0, length = 0;
  std::memcpy(&version, file.data() + 4, sizeof version);
  if (version != 2)
    return "its GLB header gives version " + std::to_string(version) + ": the player reads GLB version 2";
  std::memcpy(&length, file.data() + 12, sizeof length);
  // The text starts after 12 + 8 = 20 bytes of headers; substr stops at the end of the file, so no
  // more than the file holds is copied.
  json = std::string(file.substr(20, length));
  return {};
}
