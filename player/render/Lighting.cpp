/*
 * Holds one set of light constants and feeds it to two users: GLSL text that fragment shaders take
 * in as source, and a C++ path that computes the same shading for a level matte surface.
 * SetLightUniforms() hands the constants to a program, so the shader and MatteUpColor() start from
 * the same numbers. Both go from linear radiance through the same tone curve to sRGB, so a change
 * to a formula on one side has to be repeated on the other.
 */
#include "player/render/Lighting.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>

#include "player/render/GlProgram.h"

namespace {

// Not exactly of unit length (its squared length is 1.0004), so it is read through
// KeyLightDirection(), which divides by the length.
constexpr float kKey[3] = {-0.30f, 0.80f, -0.52f};
// Radiance of the key light and of the fill's two halves, linear.
constexpr float kKeyColor[3] = {1.75f, 1.68f, 1.56f};
// The normal's y blends the two fill halves by 0.5 + 0.5 * y: a wall, with y = 0, gets their
// average, (0.235, 0.25, 0.285).
constexpr float kSkyFill[3] = {0.34f, 0.38f, 0.46f};
constexpr float kGroundFill[3] = {0.13f, 0.12f, 0.11f};

}  // namespace

// Lit() multiplies the key light by kPi, which cancels the division in its diffuse term and keeps
// it on the same brightness scale as LitMatte(). The lower limits on a and nv keep the specular
// divisions away from zero. Shadowed() treats points beyond the map as lit; its depth bias grows
// from 0.0008 for light falling head-on to almost 0.0024 at grazing angles.
const char* const kLightingGlsl = R"(
uniform vec3 u_key_direction;  // towards the light
uniform vec3 u_key_color;
uniform vec3 u_sky_fill, u_ground_fill;
uniform sampler2DShadow u_shadow_map;
uniform bool u_shadowed;

const float kPi = 3.14159265;

// 1 where the key light reaches the point, 0 in full shadow; the map's
// filtered comparison softens the edge.
float Shadowed(vec4 s, float cosine) {
  if (!u_shadowed) return 1.0;
  vec3 p = s.xyz / s.w;
  if (p.z >= 1.0 || any(lessThan(p.xy, vec2(0.0))) || any(greaterThan(p.xy, vec2(1.0)))) return 1.0;
  float bias = 0.0008 + 0.0016 * (1.0 - cosine);
  return texture(u_shadow_map, vec3(p.xy, p.z - bias));
}

// A matte surface (no highlight): the key light's diffuse part and the fill's.
vec3 LitMatte(vec3 base, vec3 n, vec4 s) {
  float nl = max(dot(n, u_key_direction), 0.0);
  vec3 key = nl > 0.0 ? base * u_key_color * nl * Shadowed(s, nl) : vec3(0.0);
  return key + base * mix(u_ground_fill, u_sky_fill, 0.5 + 0.5 * n.y);
}

// Linear radiance leaving a surface towards the eye: base colour, metalness,
// perceptual roughness, ambient occlusion, unit normal n and unit direction
// to the eye v, with the shadow coordinate s.
vec3 Lit(vec3 base, float metallic, float roughness, float occlusion, vec3 n, vec3 v, vec4 s) {
  vec3 l = u_key_direction;
  float nl = max(dot(n, l), 0.0);
  float nv = max(dot(n, v), 1e-4);
  float a = max(roughness * roughness, 0.002);
  vec3 f0 = mix(vec3(0.04), base, metallic);
  vec3 diffuse = base * (1.0 - metallic);

  vec3 key = vec3(0.0);
  if (nl > 0.0) {
    vec3 h = normalize(l + v);
    float nh = max(dot(n, h), 0.0);
    float vh = max(dot(v, h), 0.0);
    float a2 = a * a;
    float d = a2 / (kPi * pow(nh * nh * (a2 - 1.0) + 1.0, 2.0));
    float k = a * 0.5;
    float g = (nl / (nl * (1.0 - k) + k)) * (nv / (nv * (1.0 - k) + k));
    vec3 f = f0 + (1.0 - f0) * pow(1.0 - vh, 5.0);
    vec3 specular = d * g * f / (4.0 * nl * nv);
    key = ((1.0 - f) * diffuse / kPi + specular) * u_key_color * kPi * nl * Shadowed(s, nl);
  }

  // The fill: the hemisphere's colour along the normal for diffuse light, along
  // the reflection for specular, weighted by an analytic split-sum fit.
  vec3 irradiance = mix(u_ground_fill, u_sky_fill, 0.5 + 0.5 * n.y);
  vec3 r = reflect(-v, n);
  vec3 reflected = mix(u_ground_fill, u_sky_fill, smoothstep(-0.2, 0.2, r.y));
  vec4 c0 = vec4(-1.0, -0.0275, -0.572, 0.022), c1 = vec4(1.0, 0.0425, 1.04, -0.04);
  vec4 q = roughness * c0 + c1;
  float m = min(q.x * q.x, exp2(-9.28 * nv)) * q.x + q.y;
  vec2 ab = vec2(-1.04, 1.04) * m + q.zw;
  vec3 fill = (diffuse * irradiance + reflected * (f0 * ab.x + ab.y)) * occlusion;
  return key + fill;
}

// Linear radiance to the 8-bit picture's sRGB: a filmic curve, then the encoding.
vec3 Finish(vec3 c) {
  c = clamp((c * (2.51 * c + 0.03)) / (c * (2.43 * c + 0.59) + 0.14), 0.0, 1.0);
  return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(0.0031308, c));
}
)";

std::array<float, 3> KeyLightDirection() {
  const float length = std::sqrt(kKey[0] * kKey[0] + kKey[1] * kKey[1] + kKey[2] * kKey[2]);
  return {kKey[0] / length, kKey[1] / length, kKey[2] / length};
}

// Seen from below, the key's share is zero and the fill is the ground colour, so lit changes
// nothing. For white seen from above, red is 1.75 * 0.80 + 0.34 = 1.74 when lit, which the curve
// takes to 0.90 and the encoding to about 0.95; unlit, 0.34 ends near 0.72.
std::array<float, 3> MatteUpColor(const std::array<float, 3>& base, bool up, bool lit) {
  const float ny = up ? 1.0f : -1.0f;
  const float nl = std::max(0.0f, KeyLightDirection()[1] * ny);
  std::array<float, 3> out{};
  for (int i = 0; i < 3; ++i) {
    const float fill = kGroundFill[i] + (kSkyFill[i] - kGroundFill[i]) * (0.5f + 0.5f * ny);
    float c = base[static_cast<std::size_t>(i)] * ((lit ? kKeyColor[i] * nl : 0.0f) + fill);
    c = std::clamp((c * (2.51f * c + 0.03f)) / (c * (2.43f * c + 0.59f) + 0.14f), 0.0f, 1.0f);
    out[static_cast<std::size_t>(i)] = c < 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
  }
  return out;
}

void SetLightUniforms(const GlProgram& program, const LightSetup& light) {
  const std::array<float, 3> key = KeyLightDirection();
  glUniform3fv(program.At("u_key_direction"), 1, key.data());
  glUniform3fv(program.At("u_key_color"), 1, kKeyColor);
  glUniform3fv(program.At("u_sky_fill"), 1, kSkyFill);
  glUniform3fv(program.At("u_ground_fill"), 1, kGroundFill);
  glUniformMatrix4fv(program.At("u_shadow_matrix"), 1, GL_FALSE, light.shadowMatrix.data());
  glUniform1i(program.At("u_shadowed"), light.shadowMap ? 1 : 0);
  // Set even when there is no shadow map: left at unit 0, this shadow sampler would share a unit
  // with an ordinary sampler2D, and OpenGL ES rejects draws with such a mix.
  glUniform1i(program.At("u_shadow_map"), kShadowUnit);
  glActiveTexture(GL_TEXTURE0 + kShadowUnit);
  glBindTexture(GL_TEXTURE_2D, light.shadowMap);
  glActiveTexture(GL_TEXTURE0);
}
