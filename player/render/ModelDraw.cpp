/*
 * Draws boxes and model parts with the shared lighting: a depth pass for the shadow map, a pass
 * for opaque and masked surfaces, and a blended pass sorted by distance. SetModels() drops the old
 * buffers and keeps a pointer; Prepare(), which the passes call first, builds the programs, the
 * unit cube and the models' buffers, while textures follow at first use. meshes_ runs parallel to
 * the models' parts and their primitives, so the same two indices find a primitive's buffers and
 * its material. Creating, drawing and freeing all need the OpenGL context to be current.
 */
#include "player/render/ModelDraw.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

// The normal goes through the plain upper 3x3 of u_model, with no inverse transpose. That holds
// for rotations and uniform scales, whose length change the fragment shader's normalize() removes;
// a non-uniform scale would tilt the normals.
constexpr const char* kSurfaceVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
uniform mat4 u_model;            // the part's frame to the world's
uniform mat4 u_view_projection;  // world to clip
uniform mat4 u_shadow_matrix;    // world to the shadow map
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_shadow;
void main() {
  vec4 world = u_model * vec4(a_position, 1.0);
  v_world = world.xyz;
  v_normal = mat3(u_model) * a_normal;
  v_uv = a_uv;
  v_shadow = u_shadow_matrix * world;
  gl_Position = u_view_projection * world;
}
)";

// Compiled twice, with and without MASKED, behind the lighting text whose Lit() and Finish() it
// calls. Mapped() falls back to the plain normal where the texture coordinates do not vary, since
// the tangent frame would need a division by zero. Occlusion strength blends towards 1: strength
// 0.5 with a texel of 0.6 gives 1 + 0.5 * (0.6 - 1) = 0.8, and Lit() applies it to the fill alone.
constexpr const char* kSurfaceFragment = R"(
uniform sampler2D u_base_map, u_mr_map, u_normal_map, u_occlusion_map, u_emissive_map;
uniform bool u_has_base, u_has_mr, u_has_normal, u_has_occlusion, u_has_emissive;
uniform vec4 u_base_color;  // linear
uniform float u_metallic, u_roughness, u_normal_scale, u_occlusion_strength;
uniform vec3 u_emissive;    // linear
uniform float u_cutoff;     // alpha below it is not drawn (the masked program only)
uniform vec3 u_eye;
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_shadow;
out vec4 o_color;

// The normal map's normal in the world: tangent along +u, bitangent towards
// the image's top (-v), both from the derivatives, so the frame holds for
// mirrored geometry and for a picture drawn upside down alike.
vec3 Mapped(vec3 n) {
  vec3 dpx = dFdx(v_world), dpy = dFdy(v_world);
  vec2 dux = dFdx(v_uv), duy = dFdy(v_uv);
  float det = dux.x * duy.y - duy.x * dux.y;
  if (abs(det) < 1e-12) return n;
  vec3 t = (duy.y * dpx - dux.y * dpy) / det;
  vec3 b = (dux.x * dpy - duy.x * dpx) / det;
  t = t - n * dot(n, t);
  b = b - n * dot(n, b);
  if (dot(t, t) < 1e-20 || dot(b, b) < 1e-20) return n;
  vec3 m = texture(u_normal_map, v_uv).xyz * 2.0 - 1.0;
  m.xy *= u_normal_scale;
  return normalize(normalize(t) * m.x - normalize(b) * m.y + n * m.z);
}

void main() {
  vec4 base = u_base_color;
  if (u_has_base) base *= texture(u_base_map, v_uv);
#ifdef MASKED
  if (base.a < u_cutoff) discard;
#endif
  vec3 n = normalize(v_normal);
  if (!gl_FrontFacing) n = -n;  // a double-sided face is lit from the side seen
  if (u_has_normal) n = Mapped(n);
  float metallic = u_metallic, roughness = u_roughness, occlusion = 1.0;
  if (u_has_mr) {
    vec4 mr = texture(u_mr_map, v_uv);
    roughness *= mr.g;
    metallic *= mr.b;
  }
  if (u_has_occlusion) occlusion = 1.0 + u_occlusion_strength * (texture(u_occlusion_map, v_uv).r - 1.0);
  vec3 emissive = u_emissive;
  if (u_has_emissive) emissive *= texture(u_emissive_map, v_uv).rgb;
  vec3 v = normalize(u_eye - v_world);
  vec3 c = Lit(base.rgb, metallic, clamp(roughness, 0.0, 1.0), occlusion, n, v, v_shadow) + emissive;
  o_color = vec4(Finish(c), base.a);
}
)";

// Reads the position from the same attribute location as the surface shader, so the depth pass can
// reuse the same vertex arrays and ignore their other attributes.
constexpr const char* kDepthVertex = R"(
layout(location = 0) in vec3 a_position;
uniform mat4 u_model;
uniform mat4 u_light;
void main() { gl_Position = u_light * u_model * vec4(a_position, 1.0); }
)";

constexpr const char* kDepthFragment = R"(
void main() {}
)";

// Boxes: a matte, non-metallic surface in the entity's colour.
constexpr float kBoxRoughness = 0.6f;

// Texture units of the material's maps.
enum Unit { kBase, kMetallicRoughness, kNormal, kOcclusion, kEmissive };

// The part's frame: its rotation (columns right, up, forward) and position.
GlMatrix ModelMatrix(const Hy3dEntity& entity) {
  LuVector f, u, r;
  entity.GetAxes(&f, &u, &r, nullptr);
  const LuVector p = entity.GetWorldPosition();
  // Stored column by column, as OpenGL expects with the transpose flag off. The position sits in
  // elements 12 to 14, where Transform() and AddBounds() look for it.
  return {r.x, r.y, r.z, 0, u.x, u.y, u.z, 0, f.x, f.y, f.z, 0, p.x, p.y, p.z, 1};
}

bool Finite(const GlMatrix& m) {
  return std::all_of(m.begin(), m.end(), [](float v) { return std::isfinite(v); });
}

// Treats p as a point, so the translation is added, and takes the matrix's bottom row to be 0, 0,
// 0, 1: there is no division by w.
LuVector Transform(const GlMatrix& m, const LuVector& p) {
  return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
          m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

float Squared(const LuVector& a, const LuVector& b) {
  const LuVector d = a - b;
  return Dot(d, d);
}

// The inverse of the encoding at the end of Finish(), for box colours, which arrive as sRGB while
// the shader lights in linear values: 0.5 becomes about 0.214. Input outside 0 to 1 is clamped
// first.
float ToLinear(float c) {
  c = std::clamp(c, 0.0f, 1.0f);
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// A vertex array over positions, normals and (when given) texture
// coordinates, with triangles by index.
template <class Index>
void MakeMesh(const std::vector<float>& positions, const std::vector<float>& normals, const std::vector<float>& uvs,
              const std::vector<Index>& indices, unsigned& vertexArray, unsigned& buffer, unsigned& elements) {
  // One buffer holds three blocks back to back: all positions, then all normals, then all texture
  // coordinates. The byte sizes double as offsets: the cube's 24 vertices have 72 position floats,
  // so its normals start at byte 288.
  const auto bytes = [](const std::vector<float>& v) { return static_cast<GLsizeiptr>(v.size() * sizeof(float)); };
  glGenVertexArrays(1, &vertexArray);
  glBindVertexArray(vertexArray);
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, bytes(positions) + bytes(normals) + bytes(uvs), nullptr, GL_STATIC_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, bytes(positions), positions.data());
  glBufferSubData(GL_ARRAY_BUFFER, bytes(positions), bytes(normals), normals.data());
  if (!uvs.empty()) glBufferSubData(GL_ARRAY_BUFFER, bytes(positions) + bytes(normals), bytes(uvs), uvs.data());
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 0, BufferOffset(static_cast<std::size_t>(bytes(positions))));
  if (!uvs.empty()) {
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 0,
                          BufferOffset(static_cast<std::size_t>(bytes(positions) + bytes(normals))));
  } else {
    // With the array off, the shader reads the attribute's constant value instead, which the draw
    // code sets with glVertexAttrib2f() before drawing such a mesh.
    glDisableVertexAttribArray(2);
  }
  glGenBuffers(1, &elements);
  // The vertex array records this binding, so it must be made while the array is bound; a draw
  // then needs nothing but glBindVertexArray().
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, elements);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(Index)), indices.data(),
               GL_STATIC_DRAW);
  glBindVertexArray(0);
}

// Takes the names by reference and zeroes them, so a second call on the same mesh does nothing,
// and Prepare() can tell from a zero name that the cube has to be built.
void FreeMesh(unsigned& vertexArray, unsigned& buffer, unsigned& elements) {
  if (vertexArray) glDeleteVertexArrays(1, &vertexArray);
  if (buffer) glDeleteBuffers(1, &buffer);
  if (elements) glDeleteBuffers(1, &elements);
  vertexArray = buffer = elements = 0;
}

}  // namespace

// Grows the box to hold a sphere. A sphere with a NaN or infinite value is left out, as a single
// one would otherwise stretch the box without limit or make its corners meaningless.
void Bounds::Add(const LuVector& centre, float radius) {
  if (!std::isfinite(centre.x) || !std::isfinite(centre.y) || !std::isfinite(centre.z) || !std::isfinite(radius))
    return;
  lo = {std::min(lo.x, centre.x - radius), std::min(lo.y, centre.y - radius), std::min(lo.z, centre.z - radius)};
  hi = {std::max(hi.x, centre.x + radius), std::max(hi.y, centre.y + radius), std::max(hi.z, centre.z + radius)};
}

ModelDrawer::ModelDrawer() = default;

ModelDrawer::~ModelDrawer() {
  FreeMeshes();
  // The cube is freed apart from the models' meshes because it does not depend on them and
  // outlives each SetModels() call.
  FreeMesh(cube_.vertex_array, cube_.buffer, cube_.indices);
}

// Leaves the drawer as if nothing had been uploaded: with uploaded_ cleared, the next Prepare()
// builds the meshes again, and the emptied texture lists make Texture() create its names anew.
void ModelDrawer::FreeMeshes() {
  for (auto& part : meshes_)
    for (Mesh& m : part) FreeMesh(m.vertex_array, m.buffer, m.indices);
  meshes_.clear();
  for (auto& list : textures_) {
    for (const GLuint t : list)
      if (t) glDeleteTextures(1, &t);
    list.clear();
  }
  uploaded_ = false;
}

// Keeps the pointer without copying, so the models must stay alive and unchanged in their part and
// primitive counts until the next call. Null is allowed and leaves the boxes alone to be drawn.
// The new generation number makes the list from Casters() differ even if the new parts stand
// exactly where the old ones did.
void ModelDrawer::SetModels(const SceneModels* models) {
  FreeMeshes();
  models_ = models;
  ++generation_;
}

// Writes the state of what can cast a shadow as plain floats, so that two moments can be compared
// by comparing lists: the generation, then 16 numbers for each box and each part. Two boxes and
// three parts give 1 + 5 * 16 = 81 floats. Colours are not included, so a change of colour alone
// leaves the list equal.
void ModelDrawer::Casters(const std::vector<BoxSurface>& boxes, std::vector<float>& out) const {
  out.clear();
  out.push_back(static_cast<float>(generation_));
  for (const BoxSurface& box : boxes) out.insert(out.end(), box.model.begin(), box.model.end());
  if (!models_) return;
  for (const ModelPart& part : models_->parts) {
    const GlMatrix model = ModelMatrix(*part.entity);
    out.insert(out.end(), model.begin(), model.end());
  }
}

// False means a program could not be made, and the passes then return without drawing. The MASKED
// define has to stand before the shader text, because the preprocessor reads from the top. The
// cube is built once, while Upload() returns at once unless new models are waiting.
bool ModelDrawer::Prepare() {
  const std::string fragment = std::string(kLightingGlsl) + kSurfaceFragment;
  if (!surface_.Make(kSurfaceVertex, fragment) || !masked_.Make(kSurfaceVertex, "#define MASKED\n" + fragment) ||
      !depth_.Make(kDepthVertex, kDepthFragment))
    return false;
  if (!cube_.vertex_array) {
    // Six faces, each its outward axis and two axes spanning it, wound
    // clockwise seen from outside (the host's front faces).
    const float faces[6][3][3] = {{{1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                                  {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, -1, 0}, {0, 0, 1}, {1, 0, 0}},
                                  {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}};
    // Corners are not shared between faces, since each face needs its own normal: 6 * 4 = 24
    // vertices and 6 * 6 = 36 indices.
    std::vector<float> positions, normals;
    std::vector<std::uint16_t> indices;
    for (const auto& face : faces) {
      const auto base = static_cast<std::uint16_t>(positions.size() / 3);
      const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
      for (const auto& c : corners) {
        for (int k = 0; k < 3; ++k) {
          // The outward axis plus or minus the two spanning axes, halved, gives a corner of a cube
          // with edge 1 around the origin. The first face's first corner is 0.5 * (1, -1, -1) =
          // (0.5, -0.5, -0.5).
          positions.push_back(0.5f * (face[0][k] + c[0] * face[1][k] + c[1] * face[2][k]));
          normals.push_back(face[0][k]);
        }
      }
      // The two triangles share the diagonal from corner 0 to corner 2 and run against the order
      // of the corners table. Changing either order alone would turn the faces inside out for
      // culling.
      for (const int i : {0, 2, 1, 0, 3, 2}) indices.push_back(static_cast<std::uint16_t>(base + i));
    }
    MakeMesh(positions, normals, {}, indices, cube_.vertex_array, cube_.buffer, cube_.indices);
    cube_.count = static_cast<int>(indices.size());
    // Half the diagonal of a cube with edge 1, the square root of 0.75: the smallest sphere around
    // the centre that holds all corners.
    cube_.radius = 0.8660254f;
  }
  Upload();
  return true;
}

// Returns an empty string when everything is ready, otherwise the first error text found, looking
// through the programs in the order Prepare() makes them.
std::string ModelDrawer::Check() {
  if (Prepare()) return {};
  for (const GlProgram* p : {&surface_, &masked_, &depth_})
    if (!p->Error().empty()) return p->Error();
  return "unknown error";
}

void ModelDrawer::Upload() {
  if (uploaded_ || !models_) return;
  uploaded_ = true;
  // One entry for each part, even a part without primitives, and below it one mesh for each
  // primitive, even an empty one. Skipping any would shift the indices that the passes use for
  // both lists.
  meshes_.resize(models_->parts.size());
  for (std::size_t i = 0; i < models_->parts.size(); ++i) {
    for (const ModelPrimitive& p : models_->parts[i].primitives) {
      Mesh mesh;
      MakeMesh(p.positions, p.normals, p.uvs, p.indices, mesh.vertex_array, mesh.buffer, mesh.indices);
      mesh.count = static_cast<int>(p.indices.size());
      // Starts inside out, so the first vertex sets both corners. Without vertices lo stays above
      // hi, and the check below leaves the mesh's centre and radius at their initial values.
      LuVector lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
      for (std::size_t v = 0; v + 2 < p.positions.size(); v += 3) {
        const LuVector q{p.positions[v], p.positions[v + 1], p.positions[v + 2]};
        lo = {std::min(lo.x, q.x), std::min(lo.y, q.y), std::min(lo.z, q.z)};
        hi = {std::max(hi.x, q.x), std::max(hi.y, q.y), std::max(hi.z, q.z)};
      }
      if (lo.x <= hi.x) {
        mesh.centre = (lo + hi) * 0.5f;
        const LuVector half = (hi - lo) * 0.5f;
        // Half the diagonal of the box, so the sphere holds the mesh however the part is turned: a
        // box of 2 by 4 by 4 has half sizes 1, 2, 2 and a radius of 3.
        mesh.radius = std::sqrt(Dot(half, half));
      }
      meshes_[i].push_back(mesh);
    }
  }
}

// Returns 0 for an index outside the list, which DrawPrimitive() takes as having no map. The two
// lists let one image serve both as colour, which the sampler decodes from sRGB to linear, and as
// plain data such as normals, which must arrive undecoded.
unsigned ModelDrawer::Texture(int index, bool srgb) {
  if (!models_ || index < 0 || static_cast<std::size_t>(index) >= models_->textures.size()) return 0;
  std::vector<unsigned>& list = textures_[srgb ? 1 : 0];
  list.resize(models_->textures.size(), 0);
  GLuint& name = list[static_cast<std::size_t>(index)];
  if (name) return name;
  const ModelTexture& t = models_->textures[static_cast<std::size_t>(index)];
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               t.rgba.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, t.wrapS);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, t.wrapT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t.magFilter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, t.minFilter);
  return name;
}

void ModelDrawer::AddBounds(const std::vector<BoxSurface>& boxes, Bounds& bounds) {
  if (!Prepare()) return;
  for (const BoxSurface& box : boxes) {
    // The length of the matrix's first column is the box's edge, with the other two edges taken to
    // be equal. An edge of 2 gives a radius of 2 * 0.866 = 1.73.
    const float edge =
        std::sqrt(box.model[0] * box.model[0] + box.model[1] * box.model[1] + box.model[2] * box.model[2]);
    bounds.Add({box.model[12], box.model[13], box.model[14]}, edge * cube_.radius);
  }
  if (!models_) return;
  for (std::size_t i = 0; i < meshes_.size(); ++i) {
    const GlMatrix model = ModelMatrix(*models_->parts[i].entity);
    if (!Finite(model)) continue;
    // The radius is used as it is, because ModelMatrix() applies no scale beyond the axes it gets
    // from the entity; adding a scale there would mean scaling it here too.
    for (const Mesh& mesh : meshes_[i]) bounds.Add(Transform(model, mesh.centre), mesh.radius);
  }
}

// Issues only the draws: the framebuffer, viewport, depth and culling state are the caller's to
// set beforehand. The light matrix takes world positions to the clip space of the light's view.
void ModelDrawer::DrawDepth(const GlMatrix& light, const std::vector<BoxSurface>& boxes) {
  if (!Prepare()) return;
  depth_.Use();
  glUniformMatrix4fv(depth_.At("u_light"), 1, GL_FALSE, light.data());
  const GLint modelAt = depth_.At("u_model");
  glBindVertexArray(cube_.vertex_array);
  for (const BoxSurface& box : boxes) {
    glUniformMatrix4fv(modelAt, 1, GL_FALSE, box.model.data());
    glDrawElements(GL_TRIANGLES, cube_.count, GL_UNSIGNED_SHORT, nullptr);
  }
  if (models_) {
    for (std::size_t i = 0; i < meshes_.size(); ++i) {
      const GlMatrix model = ModelMatrix(*models_->parts[i].entity);
      if (!Finite(model)) continue;
      glUniformMatrix4fv(modelAt, 1, GL_FALSE, model.data());
      const auto& primitives = models_->parts[i].primitives;
      for (std::size_t k = 0; k < meshes_[i].size(); ++k) {
        if (primitives[k].alpha == ModelAlpha::Blend) continue;  // see-through: no shadow
        glBindVertexArray(meshes_[i][k].vertex_array);
        // The index type must match what the element buffer was filled with: 32-bit for models,
        // 16-bit for the cube.
        glDrawElements(GL_TRIANGLES, meshes_[i][k].count, GL_UNSIGNED_INT, nullptr);
      }
    }
  }
  glBindVertexArray(0);
}

// Uniform values belong to a program, so both get the full set. The masked program comes first so
// that the loop ends with surface_ in use, which is what current_ then records; DrawPrimitive()
// relies on the two agreeing when it decides whether to switch.
void ModelDrawer::Begin(const GlMatrix& viewProjection, const LuVector& eye, const LightSetup& light) {
  for (const GlProgram* program : {&masked_, &surface_}) {
    program->Use();
    glUniformMatrix4fv(program->At("u_view_projection"), 1, GL_FALSE, viewProjection.data());
    glUniform3f(program->At("u_eye"), eye.x, eye.y, eye.z);
    SetLightUniforms(*program, light);
    const char* samplers[] = {"u_base_map", "u_mr_map", "u_normal_map", "u_occlusion_map", "u_emissive_map"};
    for (int unit = kBase; unit <= kEmissive; ++unit) glUniform1i(program->At(samplers[unit]), unit);
  }
  current_ = &surface_;
}

// Expects Begin() to have run in the same pass. It sets every material uniform on each call,
// because a program keeps the values of the primitive drawn before it.
void ModelDrawer::DrawPrimitive(const ModelPrimitive& p, const Mesh& mesh, const GlMatrix& model) {
  const GlProgram& program = Surface(p.alpha == ModelAlpha::Mask);
  if (current_ != &program) {
    program.Use();
    current_ = &program;
  }
  const bool textured = !p.uvs.empty();
  // The rows follow the order of Unit, as the sampler names in Begin() do, since the row number is
  // also the texture unit. Base and emissive maps hold colours and are read as sRGB; the other
  // three hold plain data.
  const struct {
    int index;
    bool srgb;
    const char* flag;
  } maps[] = {{p.texture, true, "u_has_base"},
              {p.metallicRoughnessTexture, false, "u_has_mr"},
              {p.normalTexture, false, "u_has_normal"},
              {p.occlusionTexture, false, "u_has_occlusion"},
              {p.emissiveTexture, true, "u_has_emissive"}};
  for (int unit = kBase; unit <= kEmissive; ++unit) {
    const GLuint texture = textured ? Texture(maps[unit].index, maps[unit].srgb) : 0;
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform1i(program.At(maps[unit].flag), texture ? 1 : 0);
  }
  glActiveTexture(GL_TEXTURE0);
  glUniformMatrix4fv(program.At("u_model"), 1, GL_FALSE, model.data());
  glUniform4f(program.At("u_base_color"), p.baseColor.r, p.baseColor.g, p.baseColor.b,
              p.alpha == ModelAlpha::Opaque ? 1.0f : p.baseColor.a);
  glUniform1f(program.At("u_metallic"), p.metallic);
  glUniform1f(program.At("u_roughness"), p.roughness);
  glUniform1f(program.At("u_normal_scale"), p.normalScale);
  glUniform1f(program.At("u_occlusion_strength"), p.occlusionStrength);
  glUniform3f(program.At("u_emissive"), p.emissive.r, p.emissive.g, p.emissive.b);
  // The masked program drops a fragment whose alpha is below the cutoff and keeps one equal to it:
  // with 0.5, an alpha of 0.49 goes and 0.5 stays.
  glUniform1f(program.At("u_cutoff"), p.alpha == ModelAlpha::Mask ? p.alphaCutoff : -1.0f);
  if (p.doubleSided) glDisable(GL_CULL_FACE);
  else glEnable(GL_CULL_FACE);
  glBindVertexArray(mesh.vertex_array);
  // This constant is context state and not part of the vertex array, so it is set at the draw to
  // give the disabled attribute a known value.
  if (!textured) glVertexAttrib2f(2, 0.0f, 0.0f);
  glDrawElements(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr);
}

void ModelDrawer::DrawOpaque(const GlMatrix& viewProjection, const LuVector& eye, const LightSetup& light,
                             const std::vector<BoxSurface>& boxes) {
  if (!Prepare()) return;
  Begin(viewProjection, eye, light);
  surface_.Use();
  glEnable(GL_CULL_FACE);

  // Boxes: untextured, one draw each.
  for (const char* flag : {"u_has_base", "u_has_mr", "u_has_normal", "u_has_occlusion", "u_has_emissive"})
    glUniform1i(surface_.At(flag), 0);
  // These uniforms may still hold the last model's values from an earlier frame, so the boxes set
  // them again. Normal scale and occlusion strength can stay, as the shader reads them only when
  // their map flags are on.
  glUniform1f(surface_.At("u_metallic"), 0.0f);
  glUniform1f(surface_.At("u_roughness"), kBoxRoughness);
  glUniform3f(surface_.At("u_emissive"), 0.0f, 0.0f, 0.0f);
  glUniform1f(surface_.At("u_cutoff"), -1.0f);
  glBindVertexArray(cube_.vertex_array);
  glVertexAttrib2f(2, 0.0f, 0.0f);
  for (const BoxSurface& box : boxes) {
    glUniformMatrix4fv(surface_.At("u_model"), 1, GL_FALSE, box.model.data());
    glUniform4f(surface_.At("u_base_color"), ToLinear(box.color.r), ToLinear(box.color.g), ToLinear(box.color.b), 1.0f);
    glDrawElements(GL_TRIANGLES, cube_.count, GL_UNSIGNED_SHORT, nullptr);
  }

  if (models_) {
    for (std::size_t i = 0; i < meshes_.size(); ++i) {
      const GlMatrix model = ModelMatrix(*models_->parts[i].entity);
      if (!Finite(model)) continue;
      const auto& primitives = models_->parts[i].primitives;
      for (std::size_t k = 0; k < meshes_[i].size(); ++k)
        if (primitives[k].alpha != ModelAlpha::Blend) DrawPrimitive(primitives[k], meshes_[i][k], model);
    }
  }
  glBindVertexArray(0);
  // Culling is left off for whatever draws next, since DrawPrimitive() switches it on or off to
  // suit each primitive.
  glDisable(GL_CULL_FACE);
}

// Meant to run after the opaque pass, because each surface is mixed with the colour already in the
// picture.
void ModelDrawer::DrawBlended(const GlMatrix& viewProjection, const LuVector& eye, const LightSetup& light) {
  if (!models_ || !Prepare()) return;
  // The farthest part first.
  struct Blended {
    std::size_t part, primitive;
    GlMatrix model;
    float distance;
  };
  std::vector<Blended> blended;
  for (std::size_t i = 0; i < meshes_.size(); ++i) {
    const auto& primitives = models_->parts[i].primitives;
    for (std::size_t k = 0; k < meshes_[i].size(); ++k) {
      if (primitives[k].alpha != ModelAlpha::Blend) continue;
      const GlMatrix model = ModelMatrix(*models_->parts[i].entity);
      // Distance is measured to the part's origin, not to each primitive. The finite check also
      // keeps a NaN position out of the sort, where it would break the ordering that the
      // comparison must provide.
      if (Finite(model)) blended.push_back({i, k, model, Squared(models_->parts[i].entity->GetWorldPosition(), eye)});
    }
  }
  if (blended.empty()) return;
  // Primitives of one part have equal distances, and the stable sort keeps them in the model's
  // order, so they do not swap from frame to frame. Parts 2 and 5 units away compare as 4 and 25,
  // and the one with 25 is drawn first.
  std::stable_sort(blended.begin(), blended.end(),
                   [](const Blended& a, const Blended& b) { return a.distance > b.distance; });
  Begin(viewProjection, eye, light);
  glEnable(GL_BLEND);
  // An alpha of 0.25 takes a quarter of the new colour and three quarters of what is behind.
  // Finish() has already run by then, so the mix is of encoded sRGB values.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Blended surfaces write no depth, so one does not hide another that is drawn after it. Writing
  // must be switched on again afterwards, as the mask also applies to clearing the depth buffer.
  glDepthMask(GL_FALSE);
  for (const Blended& b : blended)
    DrawPrimitive(models_->parts[b.part].primitives[b.primitive], meshes_[b.part][b.primitive], b.model);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(0);
}
