// Text for the pictures with OpenGL ES 3.0 alone (so the same code draws it
// headless, in the window and on WebGL 2): a TrueType font's glyphs baked
// once by stb_truetype into one texture of coverage, at one pixel height,
// then drawn as textured quads by the overlay painter. The same font and
// height give the same texture, so pictures with text stay the same bytes.
//
// Text is UTF-8; the glyphs baked are printable ASCII, Latin-1 and a few
// signs ("…", "→"); any other character draws as "?".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "player/render/FontBake.h"
#include "player/render/OverlayPainter.h"

// The font the player draws its text with (fonts-dejavu-core), unless the
// build names another (HYPLAY_FONT_FILE).
const char* DefaultFontFile();

class TextAtlas {
 public:
  TextAtlas() = default;
  ~TextAtlas();
  TextAtlas(const TextAtlas&) = delete;
  TextAtlas& operator=(const TextAtlas&) = delete;

  // Reads the font and bakes its glyphs pixelHeight pixels tall (ascent to
  // descent); empty, or one line saying what failed. The GL context must be current.
  std::string Open(const std::string& fontFile, float pixelHeight);
  bool Ready() const { return texture_ != 0; }

  float Ascent() const { return ascent_; }
  float LineHeight() const { return ascent_ - descent_; }
  // How far the text advances, in pixels.
  float Width(std::string_view text) const;
  // Adds the text's glyphs to the painter, its baseline starting at (x, y);
  // painter.Flush(Texture()) draws them.
  void Add(OverlayPainter& painter, std::string_view text, float x, float y, const Rgba& color) const;
  unsigned Texture() const { return texture_; }

 private:
  const BakedGlyph& Find(int codepoint) const;

  std::vector<BakedGlyph> glyphs_;  // by codepoint, ascending
  int width_ = 0, height_ = 0;
  float ascent_ = 0.0f, descent_ = 0.0f;
  unsigned texture_ = 0;
};

// The codepoints of a UTF-8 text; a malformed byte reads as "?".
std::vector<int> Codepoints(std::string_view text);
