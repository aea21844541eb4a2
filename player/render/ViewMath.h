// The matrices a view is drawn through (column-major, as GL takes them), and
// the host's camera frame turned into GL's: host frames are left-handed with
// +Z forward, GL's eye space looks down -Z, so the view transform flips Z.
#pragma once

#include <array>

#include "hy2/LuMath.h"

using GlMatrix = std::array<float, 16>;

// World to GL eye space for an eye at position with these axes: the right
// and up axes stay, the forward axis is negated.
GlMatrix ViewMatrix(const LuVector& position, const LuVector& right, const LuVector& up, const LuVector& forward);
// A perspective projection by its horizontal field of view (radians) and
// aspect (width / height).
GlMatrix PerspectiveMatrix(float fov, float aspect, float nearClip, float farClip);
// Turns the picture upside down (clip-space y negated): the framebuffer's
// first row is the picture's top.
GlMatrix Flipped(GlMatrix m);
GlMatrix Multiply(const GlMatrix& a, const GlMatrix& b);
GlMatrix Inverse(const GlMatrix& m);

// A point through a matrix: clip coordinates x, y, z, w.
std::array<float, 4> Transform(const GlMatrix& m, const LuVector& point);
