#include "player/render/GroundDraw.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

std::optional<Ground> GroundNamed(std::string_view name) {
  if (name == "grid") return Ground::Grid;
  if (name == "solid") return Ground::Solid;
  if (name == "none") return Ground::None;
  return std::nullopt;
}

namespace {

// The sky's colours, sRGB: the zenith, the horizon and (where the ground is
// not solid) the depth below it.
constexpr const char* kSkyGlsl = R"(
const vec3 kZenith = vec3(0.38, 0.52, 0.70);
const vec3 kHorizon = vec3(0.80, 0.83, 0.87);
const vec3 kNadir = vec3(0.20, 0.21, 0.23);
vec3 Sky(vec3 d, bool solid) {
  if (d.y >= 0.0) return mix(kHorizon, kZenith, pow(d.y, 0.6));
  return solid ? kHorizon : mix(kHorizon, kNadir, smoothstep(0.0, 0.25, -d.y));
}
)";

// The view's ray through each corner, from the near plane to the far one: in
// view space its depth is the same for every pixel, so it varies linearly
// across the picture and is interpolated as it stands (for a perspective view
// and an orthographic one alike); only its length is left to each pixel.
constexpr const char* kSkyVertex = R"(
uniform mat4 u_inverse;    // clip to world
uniform vec2 u_corners[5];  // the part of the view covered (see SkyArea)
out vec3 v_ray;
void main() {
  vec2 p = u_corners[gl_VertexID];
  vec4 near = u_inverse * vec4(p, -1.0, 1.0);
  vec4 far = u_inverse * vec4(p, 1.0, 1.0);
  v_ray = far.xyz / far.w - near.xyz / near.w;
  gl_Position = vec4(p, 1.0, 1.0);  // on the far plane: only where nothing was drawn
}
)";

constexpr const char* kSkyFragment = R"(
uniform bool u_solid;
in vec3 v_ray;
out vec4 o_color;
void main() { o_color = vec4(Sky(v_ray * inversesqrt(dot(v_ray, v_ray)), u_solid), 1.0); }
)";

// The ground is drawn as rectangles on y = 0: the whole of it, or the part
// where shadows can fall and the ring around it, each with its own program,
// so that only the pixels that may be in shadow look up the shadow map.
constexpr const char* kGroundVertex = R"(
layout(location = 0) in vec3 a_corner;  // x and z of a corner (0 or 1 each); 1 in z: the shadows' area
uniform mat4 u_view_projection;
uniform mat4 u_shadow_matrix;
uniform vec4 u_ground, u_shadow_area;  // x and z from, x and z to
out vec3 v_world;
out vec4 v_shadow;
void main() {
  vec4 r = a_corner.z > 0.5 ? u_shadow_area : u_ground;
  vec4 world = vec4(mix(r.x, r.z, a_corner.x), 0.0, mix(r.y, r.w, a_corner.y), 1.0);
  v_world = world.xyz;
  v_shadow = u_shadow_matrix * world;
  gl_Position = u_view_projection * world;
}
)";

// The grid's lines at a point of the plane: x minor, y major, z the X axis, w the Z axis; each 0..1.
constexpr const char* kGridGlsl = R"(
uniform vec3 u_eye;
uniform float u_fade;  // distance at which the grid is gone
in vec3 v_world;
in vec4 v_shadow;
out vec4 o_color;

const vec3 kXAxis = vec3(0.86, 0.20, 0.18);
const vec3 kZAxis = vec3(0.18, 0.36, 0.92);

// Lines on the integers of c (whose screen-space width is w), about pixels
// wide; fading where the cells get too small on screen to tell apart.
float Lines(vec2 c, vec2 w, float pixels) {
  w = max(w, vec2(1e-6));
  vec2 g = abs(fract(c - 0.5) - 0.5) / w;
  float line = 1.0 - min(min(g.x, g.y) / pixels, 1.0);
  return line * (1.0 - smoothstep(0.08, 0.3, max(w.x, w.y)));
}
float Axis(float c, float w, float pixels) { return 1.0 - min(abs(c) / max(w, 1e-6) / pixels, 1.0); }

vec4 Grid() {
  vec2 p = v_world.xz;
  float distance = length(v_world - u_eye);
  float near = 1.0 - smoothstep(0.2 * u_fade, u_fade, distance);
  float far = 1.0 - smoothstep(0.4 * u_fade, 2.0 * u_fade, distance);
  vec2 w = fwidth(p);
  return vec4(Lines(p, w, 1.0) * near, Lines(p * 0.1, w * 0.1, 1.4) * far, Axis(p.y, w.y, 1.6) * far,
              Axis(p.x, w.x, 1.6) * far);
}
)";

constexpr const char* kFloorFragment = R"(
uniform float u_far;
uniform vec3 u_lit, u_unlit;  // the floor's colours in and out of the key light, sRGB
uniform float u_cosine;       // of the key light's angle to the floor's normal
void main() {
  vec4 g = Grid();
#ifdef SHADOWED
  vec3 c = mix(u_unlit, u_lit, Shadowed(v_shadow, u_cosine));
#else
  vec3 c = u_lit;
#endif
  c = mix(c, c * 0.78, g.x * 0.6);
  c = mix(c, c * 0.62, g.y * 0.8);
  c = mix(c, kXAxis, g.z * 0.9);
  c = mix(c, kZAxis, g.w * 0.9);
  // Into the horizon's colour towards the far distance.
  float distance = length(v_world - u_eye);
  c = mix(c, kHorizon, smoothstep(0.25 * u_far, u_far, distance));
  o_color = vec4(c, 1.0);
}
)";

constexpr const char* kGridFragment = R"(
const vec3 kLine = vec3(0.30, 0.32, 0.36);
void main() {
  vec4 g = Grid();
  float a = max(g.x * 0.45, g.y * 0.8);
  vec3 c = kLine;
  float axes = max(g.z, g.w);
  if (axes > 0.0) {
    c = mix(c, g.z >= g.w ? kXAxis : kZAxis, min(1.0, 1.5 * axes));
    a = max(a, axes * 0.95);
  }
  if (a <= 0.0) discard;
  o_color = vec4(c, a);
}
)";

// The floor's colour, linear: a mid grey.
constexpr std::array<float, 3> kFloor{0.22f, 0.225f, 0.23f};

// The ground's corners (see kGroundVertex), and its triangles by index: the
// whole ground; the shadows' area; the ring between the two, a quad a side.
constexpr float kCorners[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1};
constexpr std::uint8_t kIndices[] = {0, 1, 2, 0, 2, 3,                                      // whole
                                     4, 5, 6, 4, 6, 7,                                      // shadows' area
                                     0, 1, 5, 0, 5, 4, 1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6,  // ring
                                     3, 0, 4, 3, 4, 7};
constexpr int kWholeFirst = 0, kWholeCount = 6, kAreaFirst = 6, kAreaCount = 6, kRingFirst = 12, kRingCount = 24;

// The part of the view the sky is drawn over: a convex polygon of up to five
// corners in normalized device coordinates. llvmpipe shades every pixel a
// multisampled draw covers, also those its depth test then rejects, so over
// a solid floor seen from above (through a perspective view) the sky covers
// only what the floor may leave uncovered: above the horizon, and a band
// below it where the floor's far edge can be seen. Every ray below the band
// meets the floor nearer than half the floor's reach and beyond the near plane.
struct SkyPolygon {
  std::array<float, 10> corners{-1, -1, 1, -1, 1, 1, -1, 1};
  int count = 4;
};

std::array<float, 3> Unproject(const GlMatrix& m, float x, float y, float z) {
  float p[4];
  for (int row = 0; row < 4; ++row) p[row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row];
  return {p[0] / p[3], p[1] / p[3], p[2] / p[3]};
}

SkyPolygon SkyArea(const GlMatrix& inverse, const LuVector& eye, float reach) {
  const SkyPolygon whole;
  if (!(eye.y > 0.0f)) return whole;
  const float xs[4] = {-1, 1, 1, -1}, ys[4] = {-1, -1, 1, 1};
  // The rays through the centre and the corners, scaled to a depth of 1 along the view.
  const auto ray = [&](float x, float y) {
    const auto n = Unproject(inverse, x, y, -1.0f), f = Unproject(inverse, x, y, 1.0f);
    return LuVector{f[0] - n[0], f[1] - n[1], f[2] - n[2]};
  };
  LuVector forward = ray(0.0f, 0.0f);
  forward = forward * (1.0f / std::sqrt(Dot(forward, forward)));
  const auto nearCentre = Unproject(inverse, 0.0f, 0.0f, -1.0f), farCentre = Unproject(inverse, 0.0f, 0.0f, 1.0f);
  const float nearClip = Dot(LuVector{nearCentre[0], nearCentre[1], nearCentre[2]} - eye, forward);
  const float farClip = Dot(LuVector{farCentre[0], farCentre[1], farCentre[2]} - eye, forward);
  LuVector rays[4];
  float longest = 0.0f;
  for (int i = 0; i < 4; ++i) {
    const LuVector r = ray(xs[i], ys[i]);
    rays[i] = r * (1.0f / Dot(r, forward));
    longest = std::max(longest, std::sqrt(Dot(rays[i], rays[i])));
  }
  // Too near the floor for the near plane to leave it whole: the sky everywhere.
  if (!std::isfinite(longest) || !std::isfinite(nearClip) || eye.y < 1.01f * nearClip * longest) return whole;
  const float band = longest * (2.0f * eye.y / std::min(reach, farClip) + 1e-3f);
  // What lies above the band, clipped from the view's square (the height is linear across it).
  SkyPolygon area;
  area.count = 0;
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4;
    const float a = rays[i].y + band, b = rays[j].y + band;
    if (!std::isfinite(a) || !std::isfinite(b)) return whole;
    const auto add = [&](float x, float y) {
      const std::size_t at = 2 * static_cast<std::size_t>(area.count);
      area.corners[at] = x;
      area.corners[at + 1] = y;
      ++area.count;
    };
    if (a >= 0.0f) add(xs[i], ys[i]);
    if ((a >= 0.0f) != (b >= 0.0f)) {
      const float t = a / (a - b);
      add(xs[i] + (xs[j] - xs[i]) * t, ys[i] + (ys[j] - ys[i]) * t);
    }
  }
  return area;
}

// Where the grid fades: farther for an eye higher above the ground.
float FadeDistance(const LuVector& eye) { return 40.0f + 12.0f * std::abs(eye.y); }

// How far the ground reaches from under the eye.
float Extent(float farClip) { return std::clamp(std::isfinite(farClip) ? farClip : 1e5f, 1.0f, 1e5f); }

}  // namespace

GroundDrawer::~GroundDrawer() {
  if (vertex_array_) glDeleteVertexArrays(1, &vertex_array_);
  if (buffer_) glDeleteBuffers(1, &buffer_);
  if (indices_) glDeleteBuffers(1, &indices_);
}

bool GroundDrawer::Prepare() {
  const std::string sky = std::string(kSkyGlsl) + kSkyFragment;
  const std::string ground = std::string(kLightingGlsl) + kSkyGlsl + kGridGlsl;
  if (!sky_.Make(kSkyVertex, sky) || !floor_.Make(kGroundVertex, ground + kFloorFragment) ||
      !shadowed_floor_.Make(kGroundVertex, ground + "#define SHADOWED\n" + kFloorFragment) ||
      !grid_.Make(kGroundVertex, ground + kGridFragment))
    return false;
  if (!vertex_array_) {
    glGenVertexArrays(1, &vertex_array_);
    glBindVertexArray(vertex_array_);
    glGenBuffers(1, &buffer_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glBufferData(GL_ARRAY_BUFFER, sizeof kCorners, kCorners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glGenBuffers(1, &indices_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof kIndices, kIndices, GL_STATIC_DRAW);
    glBindVertexArray(0);
  }
  return true;
}

std::string GroundDrawer::Check() {
  if (Prepare()) return {};
  for (const GlProgram* p : {&sky_, &floor_, &shadowed_floor_, &grid_})
    if (!p->Error().empty()) return p->Error();
  return "unknown error";
}

void GroundDrawer::DrawSky(const GlMatrix& inverseViewProjection, Ground ground, const LuVector& eye, float farClip,
                           bool perspective) {
  if (!Prepare()) return;
  const SkyPolygon area =
      ground == Ground::Solid && perspective ? SkyArea(inverseViewProjection, eye, Extent(farClip)) : SkyPolygon{};
  if (area.count < 3) return;  // the floor covers the whole view
  sky_.Use();
  glUniform2fv(sky_.At("u_corners"), area.count, area.corners.data());
  glUniformMatrix4fv(sky_.At("u_inverse"), 1, GL_FALSE, inverseViewProjection.data());
  glUniform1i(sky_.At("u_solid"), ground == Ground::Solid ? 1 : 0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glBindVertexArray(vertex_array_);
  glDrawArrays(GL_TRIANGLE_FAN, 0, area.count);
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
}

void GroundDrawer::DrawGround(const GlProgram& program, const GlMatrix& viewProjection, const LuVector& eye,
                              float farClip, const std::array<float, 4>& shadowArea, int first, int count) {
  const float extent = Extent(farClip);
  glUniformMatrix4fv(program.At("u_view_projection"), 1, GL_FALSE, viewProjection.data());
  glUniform4f(program.At("u_ground"), eye.x - extent, eye.z - extent, eye.x + extent, eye.z + extent);
  glUniform4fv(program.At("u_shadow_area"), 1, shadowArea.data());
  glUniform3f(program.At("u_eye"), eye.x, eye.y, eye.z);
  glUniform1f(program.At("u_far"), extent);
  glUniform1f(program.At("u_fade"), FadeDistance(eye));
  glDisable(GL_CULL_FACE);
  glBindVertexArray(vertex_array_);
  glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_BYTE, BufferOffset(static_cast<std::size_t>(first)));
  glBindVertexArray(0);
}

void GroundDrawer::DrawFloor(const GlMatrix& viewProjection, const LuVector& eye, float farClip,
                             const LightSetup& light) {
  if (!Prepare()) return;
  // The shadows' area within the ground's square; none without a shadow map.
  const float extent = Extent(farClip);
  const std::array<float, 4>& s = light.groundShadow;
  const std::array<float, 4> area{std::max(s[0], eye.x - extent), std::max(s[1], eye.z - extent),
                                  std::min(s[2], eye.x + extent), std::min(s[3], eye.z + extent)};
  const bool shadows = light.shadowMap && area[0] < area[2] && area[1] < area[3];
  const bool up = eye.y >= 0.0f;
  for (const GlProgram* program : {&shadowed_floor_, &floor_}) {
    const bool shadowed = program == &shadowed_floor_;
    if (shadowed && !shadows) continue;
    program->Use();
    SetLightUniforms(*program, light);
    glUniform3fv(program->At("u_lit"), 1, MatteUpColor(kFloor, up, true).data());
    glUniform3fv(program->At("u_unlit"), 1, MatteUpColor(kFloor, up, false).data());
    glUniform1f(program->At("u_cosine"), std::abs(KeyLightDirection()[1]));
    if (shadowed) DrawGround(*program, viewProjection, eye, farClip, area, kAreaFirst, kAreaCount);
    else if (shadows) DrawGround(*program, viewProjection, eye, farClip, area, kRingFirst, kRingCount);
    else DrawGround(*program, viewProjection, eye, farClip, area, kWholeFirst, kWholeCount);
  }
}

void GroundDrawer::DrawGrid(const GlMatrix& viewProjection, const LuVector& eye, float farClip) {
  if (!Prepare()) return;
  grid_.Use();
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  DrawGround(grid_, viewProjection, eye, farClip, {}, kWholeFirst, kWholeCount);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}
