/*
 * Gathers triangles in clip coordinates on the CPU, in one batch for shapes and one for glyphs,
 * and sends a batch to GL in a single draw call. Check() must have built the program first, or
 * Draw() drops what it is given. SetFrame() must come before the shapes it applies to, because
 * pixels are turned into clip coordinates as they are gathered, while the viewport is set from the
 * same size at drawing time.
 */
#include "player/render/OverlayPainter.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

constexpr const char* kVertex = R"(
layout(location = 0) in vec4 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
out vec2 v_uv;
out vec4 v_color;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = a_position;
}
)";
// u_mode 0: the colour; 1: the texture's red channel as its coverage (text);
// 2: the texture's colours (a picture). u_share scales the opacity.
constexpr const char* kFragment = R"(
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
uniform int u_mode;
uniform float u_share;
out vec4 o_color;
void main() {
  vec4 color = v_color;
  if (u_mode == 1) color.a *= texture(u_texture, v_uv).r;
  else if (u_mode == 2) color = vec4(texture(u_texture, v_uv).rgb, 1.0);
  o_color = vec4(color.rgb, color.a * u_share);
}
)";

}  // namespace

OverlayPainter::~OverlayPainter() {
  if (vertex_array_) glDeleteVertexArrays(1, &vertex_array_);
  if (buffer_) glDeleteBuffers(1, &buffer_);
}

std::string OverlayPainter::Check() {
  if (!program_.Make(kVertex, kFragment)) return program_.Error();
  // The vertex array and buffer are made once, however often this is called.
  if (!vertex_array_) {
    glGenVertexArrays(1, &vertex_array_);
    glGenBuffers(1, &buffer_);
  }
  return {};
}

void OverlayPainter::SetFrame(int width, int height) {
  // At least 1, since the corners are divided by this size.
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
}

void OverlayPainter::Quad(std::vector<Vertex>& batch, const Vertex& a, const Vertex& b, const Vertex& c,
                          const Vertex& d) {
  // The corners must follow one another round the outline: the quad is split along the diagonal
  // from a to c.
  batch.insert(batch.end(), {a, b, c, a, c, d});
}

void OverlayPainter::Line(const GlMatrix& viewProjection, const LuVector& a, const LuVector& b, float width,
                          const Rgba& color) {
  std::array<float, 4> p = Transform(viewProjection, a), q = Transform(viewProjection, b);
  // Cut at a plane just before the eye (w small and positive), keeping what is in front.
  constexpr float kNearW = 1e-4f;
  // With both ends behind the plane there is nothing to draw, and past this test exactly one end
  // at most needs moving.
  if (p[3] < kNearW && q[3] < kNearW) return;
  if (p[3] < kNearW || q[3] < kNearW) {
    std::array<float, 4>& behind = p[3] < kNearW ? p : q;
    const std::array<float, 4>& front = p[3] < kNearW ? q : p;
    // The share of the way from the front end to the plane. With w = 1 in front and w = -1 behind,
    // t = (0.0001 - 1) / -2 = 0.49995, which moves the behind end to w = 0.0001. The two w lie on
    // different sides of the plane, so the divisor is not zero.
    const float t = (kNearW - front[3]) / (behind[3] - front[3]);
    for (std::size_t i = 0; i < 4; ++i) behind[i] = front[i] + (behind[i] - front[i]) * t;
  }
  // In pixels on the frame, then out by half the width on both sides and at both ends.
  const auto w = static_cast<float>(width_), h = static_cast<float>(height_);
  const float px = (p[0] / p[3] * 0.5f + 0.5f) * w, py = (p[1] / p[3] * 0.5f + 0.5f) * h;
  const float qx = (q[0] / q[3] * 0.5f + 0.5f) * w, qy = (q[1] / q[3] * 0.5f + 0.5f) * h;
  float dx = qx - px, dy = qy - py;
  const float length = std::hypot(dx, dy);
  // Too short a segment has no direction to widen along. Written as a negated comparison so that a
  // NaN length is refused too.
  if (!(length > 1e-3f) || !std::isfinite(length)) return;
  const float half = 0.5f * width;
  dx *= half / length;
  dy *= half / length;
  // Depth divided by w runs linearly over the screen, so sending it with w = 1 still suits the
  // depth test. The clamp keeps an end outside the depth range from having its part of the quad
  // clipped away by GL.
  const float pz = std::clamp(p[2] / p[3], -1.0f, 1.0f), qz = std::clamp(q[2] / q[3], -1.0f, 1.0f);
  const auto corner = [&](float x, float y, float z) {
    return Vertex{x / w * 2.0f - 1.0f, y / h * 2.0f - 1.0f, z, 1.0f, 0.0f, 0.0f, color};
  };
  // (dx, dy) now runs along the line, half the width long, and (-dy, dx) across it. From (10, 20)
  // to (30, 20) with width 4, dx = 2 and dy = 0, so the quad covers x from 8 to 32 and y from 18
  // to 22.
  Quad(shapes_, corner(px - dx - dy, py - dy + dx, pz), corner(qx + dx - dy, qy + dy + dx, qz),
       corner(qx + dx + dy, qy + dy - dx, qz), corner(px - dx + dy, py - dy - dx, pz));
}

void OverlayPainter::Corners(std::vector<Vertex>& batch, float left, float top, float right, float bottom,
                             const std::array<float, 4>& uv, const Rgba& color) const {
  const auto w = static_cast<float>(width_), h = static_cast<float>(height_);
  // On a frame 200 pixels wide x = 50 becomes 50 / 200 * 2 - 1 = -0.5. y is not negated, as the
  // picture's first row is its top.
  const auto corner = [&](float x, float y, float u, float v) {
    return Vertex{x / w * 2.0f - 1.0f, y / h * 2.0f - 1.0f, 0.0f, 1.0f, u, v, color};
  };
  Quad(batch, corner(left, top, uv[0], uv[1]), corner(right, top, uv[2], uv[1]), corner(right, bottom, uv[2], uv[3]),
       corner(left, bottom, uv[0], uv[3]));
}

void OverlayPainter::Glyph(float left, float top, float right, float bottom, const std::array<float, 4>& uv,
                           const Rgba& color) {
  Corners(glyphs_, left, top, right, bottom, uv, color);
}

void OverlayPainter::Rect(float left, float top, float right, float bottom, const Rgba& color) {
  Corners(shapes_, left, top, right, bottom, {0.0f, 0.0f, 0.0f, 0.0f}, color);
}

void OverlayPainter::Frame(float left, float top, float right, float bottom, float width, const Rgba& color) {
  Rect(left, top, right, top + width, color);
  Rect(left, bottom - width, right, bottom, color);
  // The side strips stop short of the top and bottom ones: overlapping corners would be blended
  // twice and stand out in a translucent colour.
  Rect(left, top + width, left + width, bottom - width, color);
  Rect(right - width, top + width, right, bottom - width, color);
}

void OverlayPainter::Draw(std::vector<Vertex>& batch, unsigned texture, int mode, float share) {
  // The batch is emptied even when it cannot be drawn, or it would grow from frame to frame.
  if (batch.empty() || !program_.Ready()) {
    batch.clear();
    return;
  }
  program_.Use();
  glUniform1i(program_.At("u_mode"), mode);
  glUniform1i(program_.At("u_texture"), 0);
  glUniform1f(program_.At("u_share"), share);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  glBindVertexArray(vertex_array_);
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.size() * sizeof(Vertex)), batch.data(), GL_STREAM_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), BufferOffset(offsetof(Vertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), BufferOffset(offsetof(Vertex, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), BufferOffset(offsetof(Vertex, color)));
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, width_, height_);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that an opaque picture stays opaque: opacity 0.5 over 1 gives 0.5
  // + 1 * 0.5 = 1, where the colour's factors would give 0.25 + 0.5 = 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch.size()));
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glUseProgram(0);
  batch.clear();
}

void OverlayPainter::FlushDepthTested(float hiddenShare) {
  glEnable(GL_DEPTH_TEST);
  // Shapes are tested against the scene's depth but leave it as it was, so they do not hide one
  // another.
  glDepthMask(GL_FALSE);
  if (hiddenShare > 0.0f) {
    // What lies behind the scene's surfaces first, faint, then what is in front over it.
    std::vector<Vertex> hidden = shapes_;
    glDepthFunc(GL_GREATER);
    // Draw() empties its batch, hence the copy: the second pass needs the same shapes.
    Draw(hidden, 0, 0, hiddenShare);
  }
  // The opposite of GL_GREATER, so a fragment passes in one of the two passes and not in both.
  glDepthFunc(GL_LEQUAL);
  Draw(shapes_, 0, 0, 1.0f);
  glDepthMask(GL_TRUE);
  glDisable(GL_DEPTH_TEST);
}

void OverlayPainter::Flush(unsigned text) {
  glDisable(GL_DEPTH_TEST);
  // Glyphs land over the shapes whatever order they were added in, so text can have a plate behind
  // it.
  Draw(shapes_, 0, 0, 1.0f);
  Draw(glyphs_, text, 1, 1.0f);
}

void OverlayPainter::Picture(float left, float top, float right, float bottom, unsigned texture,
                             const std::array<float, 4>& uv) {
  // A batch of its own: shapes gathered earlier stay waiting and come out over the picture at the
  // next flush.
  std::vector<Vertex> picture;
  Corners(picture, left, top, right, bottom, uv, {1.0f, 1.0f, 1.0f, 1.0f});
  glDisable(GL_DEPTH_TEST);
  Draw(picture, texture, 2, 1.0f);
}
