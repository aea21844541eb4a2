/*
 * Bakes a fixed set of characters at one pixel height into a one-channel texture, then measures
 * text and lays it out from that table. Width() and Add() decode and look up characters in the
 * same way, so their advances agree. Add() merely gathers rectangles in the painter; they must be
 * flushed with this atlas's texture before Open() bakes it anew, since their texture coordinates
 * belong to the present layout.
 */
#include "player/render/TextAtlas.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "player/render/FontBake.h"

#ifndef HYPLAY_FONT_FILE
// A build can define its own path instead.
#define HYPLAY_FONT_FILE "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
#endif

const char* DefaultFontFile() { return HYPLAY_FONT_FILE; }

namespace {

constexpr int kQuestionMark = '?';

}  // namespace

// Decodes UTF-8. The bytes C3 A9 have length 2: 0xC3 & 0x1F = 3, then 3 << 6 | 0x29 = 0xE9, an e
// with an acute accent.
std::vector<int> Codepoints(std::string_view text) {
  std::vector<int> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const int length = byte < 0x80             ? 1
                       : (byte & 0xE0) == 0xC0 ? 2
                       : (byte & 0xF0) == 0xE0 ? 3
                       : (byte & 0xF8) == 0xF0 ? 4
                                               : 0;
    int codepoint = length == 1 ? byte : length == 2 ? byte & 0x1F : length == 3 ? byte & 0x0F : byte & 0x07;
    // Length 0 marks a byte that cannot start a character; a sequence cut off by the text's end is
    // refused before reading past it.
    bool good = length > 0 && i + static_cast<std::size_t>(length) <= text.size();
    for (int k = 1; good && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      good = (next & 0xC0) == 0x80;
      codepoint = (codepoint << 6) | (next & 0x3F);
    }
    out.push_back(good ? codepoint : kQuestionMark);
    // After a bad sequence just one byte is skipped, so good text right after it is still read and
    // the loop moves on.
    i += good ? static_cast<std::size_t>(length) : 1;
  }
  return out;
}

TextAtlas::~TextAtlas() {
  if (texture_) glDeleteTextures(1, &texture_);
}

std::string TextAtlas::Open(const std::string& fontFile, float pixelHeight) {
  std::vector<int> codepoints;
  // Printable ASCII, then the upper part of Latin-1. The question mark is in this range, and
  // Find() counts on it.
  for (int c = 32; c < 127; ++c) codepoints.push_back(c);
  for (int c = 160; c < 256; ++c) codepoints.push_back(c);
  codepoints.push_back(0x2026);  // …
  codepoints.push_back(0x2192);  // →
  BakedFont baked;
  // Returns before any member changes, so a failed bake leaves the former atlas usable.
  if (std::string error = BakeFont(fontFile, pixelHeight, codepoints, baked); !error.empty()) return error;
  ascent_ = baked.ascent;
  descent_ = baked.descent;
  width_ = baked.width;
  height_ = baked.height;
  glyphs_ = std::move(baked.glyphs);
  // Find() searches by halves and needs this order.
  std::sort(glyphs_.begin(), glyphs_.end(),
            [](const BakedGlyph& a, const BakedGlyph& b) { return a.codepoint < b.codepoint; });
  const std::vector<unsigned char>& pixels = baked.pixels;

  if (!texture_) glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  // Rows are tightly packed bytes; GL's default alignment of 4 would skew them at widths that are
  // not a multiple of 4.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Not immutable storage, so the same texture can take another size when the atlas is opened
  // again.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width_, height_, 0, GL_RED, GL_UNSIGNED_BYTE, pixels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  return {};
}

const BakedGlyph& TextAtlas::Find(int codepoint) const {
  const auto at = [this](int c) {
    return std::lower_bound(glyphs_.begin(), glyphs_.end(), c,
                            [](const BakedGlyph& g, int value) { return g.codepoint < value; });
  };
  auto it = at(codepoint);
  // A character that was not baked shows as a question mark. The table must not be empty, which
  // both callers check first.
  if (it == glyphs_.end() || it->codepoint != codepoint) it = at(kQuestionMark);
  return *it;
}

float TextAtlas::Width(std::string_view text) const {
  if (glyphs_.empty()) return 0.0f;
  float width = 0.0f;
  for (const int c : Codepoints(text)) width += Find(c).xadvance;
  return width;
}

void TextAtlas::Add(OverlayPainter& painter, std::string_view text, float x, float y, const Rgba& color) const {
  if (glyphs_.empty()) return;
  // Whole pixels: the glyphs' coverage lands on the pixels it was baked for.
  float pen = std::round(x);
  const float baseline = std::round(y);
  const auto w = static_cast<float>(width_), h = static_cast<float>(height_);
  for (const int c : Codepoints(text)) {
    const BakedGlyph& g = Find(c);
    // A blank such as the space has no box to draw but still moves the pen.
    if (g.x1 > g.x0) {
      const float left = std::round(pen + g.xoff), top = std::round(baseline + g.yoff);
      painter.Glyph(left, top, left + (g.xoff2 - g.xoff), top + (g.yoff2 - g.yoff),
                    {g.x0 / w, g.y0 / h, g.x1 / w, g.y1 / h}, color);
    }
    // The pen keeps its fractions and is rounded for drawing alone, so errors do not add up:
    // advances of 7.4 put glyphs at 0, 7 and 15, not 0, 7 and 14.
    pen += g.xadvance;
  }
}
