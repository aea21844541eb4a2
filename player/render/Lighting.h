// The light every lit surface shares, and the shading code that uses it: a
// key directional light casting a shadow map, a hemisphere fill (sky above,
// ground below), metallic-roughness shading in linear light, then tone
// mapping and sRGB encoding for the 8-bit picture.
#pragma once

#include <array>

class GlProgram;

// GLSL (ES 3.00) for fragment shaders: Lit(), LitMatte(), Shadowed() and Finish(), with
// the uniforms they read. A shader using it declares the shadow coordinate.
extern const char* const kLightingGlsl;

struct LightSetup {
  std::array<float, 16> shadowMatrix{};  // world to the shadow map's [0, 1] cube
  unsigned shadowMap = 0;                // a depth texture; 0: nothing is shadowed
  // Where on the ground (y = 0) shadows can fall: x and z from, x and z to
  // (empty where from > to). Only there does the floor look up the map.
  std::array<float, 4> groundShadow{1.0f, 1.0f, 0.0f, 0.0f};
};

// The key light's direction towards the light (unit, world): from above, a
// little to the left and from the -Z side, where a camera looking along +Z stands.
std::array<float, 3> KeyLightDirection();

// The picture's colour (sRGB) of a matte surface facing straight up (or down,
// from below) in the key light (lit) or out of it, as LitMatte() and
// Finish() shade it: a flat floor needs no more than these two.
std::array<float, 3> MatteUpColor(const std::array<float, 3>& base, bool up, bool lit);

// Sets the light's uniforms on the program in use; its shadow map goes to texture unit 7.
void SetLightUniforms(const GlProgram& program, const LightSetup& light);
inline constexpr int kShadowUnit = 7;
