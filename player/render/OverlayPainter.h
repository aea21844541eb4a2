// Flat shapes drawn over a picture with OpenGL ES 3.0: triangles gathered in
// one batch and drawn at once, each vertex with a colour and, for text and
// pictures, a place in a texture. Lines of the scene are quads worked out on
// the CPU (GL ES and WebGL draw lines one pixel wide at most), so they have
// any width and, in the multisampled framebuffer, anti-aliased edges.
//
// Pixel places count from the frame's top-left corner; the picture is kept
// upside down (its first row is the top), so they go to GL as they are.
#pragma once

#include <array>
#include <vector>

#include "hy2/LuMath.h"
#include "player/render/GlProgram.h"
#include "player/render/ViewMath.h"

// A colour with its opacity, each 0..1, sRGB as the picture holds it.
struct Rgba {
  float r, g, b, a;
};

class OverlayPainter {
 public:
  OverlayPainter() = default;
  ~OverlayPainter();
  OverlayPainter(const OverlayPainter&) = delete;
  OverlayPainter& operator=(const OverlayPainter&) = delete;

  // Builds the shader; empty, or why it did not build.
  std::string Check();

  // The frame's size in pixels, for the batches that follow.
  void SetFrame(int width, int height);
  // A segment of the scene seen through viewProjection (the picture upside
  // down), width pixels wide; the part behind the eye is cut off.
  void Line(const GlMatrix& viewProjection, const LuVector& a, const LuVector& b, float width, const Rgba& color);
  // A rectangle in pixels, left, top, right, bottom.
  void Rect(float left, float top, float right, float bottom, const Rgba& color);
  // Its outline, width pixels inside the rectangle.
  void Frame(float left, float top, float right, float bottom, float width, const Rgba& color);
  // A glyph: a rectangle of color whose coverage is the red channel of a
  // part of the text's texture (u, v from 0 to 1: left, top, right, bottom).
  void Glyph(float left, float top, float right, float bottom, const std::array<float, 4>& uv, const Rgba& color);

  // Draws what was gathered and empties the batches: the shapes depth tested
  // against what the framebuffer holds (the parts hidden at the opacity
  // share given, 0 leaves them out), or the shapes and then the glyphs,
  // with text the texture they come from, over everything.
  void FlushDepthTested(float hiddenShare);
  void Flush(unsigned text = 0);
  // Draws a part of a texture's colours (uv as for Glyph) into a rectangle at once (a picture).
  void Picture(float left, float top, float right, float bottom, unsigned texture, const std::array<float, 4>& uv);

 private:
  struct Vertex {
    float x, y, z, w;
    float u, v;
    Rgba color;
  };
  static void Quad(std::vector<Vertex>& batch, const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d);
  void Corners(std::vector<Vertex>& batch, float left, float top, float right, float bottom,
               const std::array<float, 4>& uv, const Rgba& color) const;
  // Draws the batch with the shader's mode (0 colour, 1 coverage, 2 picture) and empties it.
  void Draw(std::vector<Vertex>& batch, unsigned texture, int mode, float share);

  GlProgram program_;
  unsigned vertex_array_ = 0, buffer_ = 0;
  int width_ = 1, height_ = 1;
  std::vector<Vertex> shapes_, glyphs_;
};
