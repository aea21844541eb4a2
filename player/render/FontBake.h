// A TrueType font's glyphs rasterised by stb_truetype into one coverage
// bitmap. stb_truetype's code is compiled into this file alone, its symbols
// kept local: Dear ImGui links another copy of it.
#pragma once

#include <string>
#include <vector>

struct BakedGlyph {
  int codepoint;
  unsigned short x0, y0, x1, y1;  // in the bitmap
  float xoff, yoff, xadvance, xoff2, yoff2;
};

struct BakedFont {
  int width = 0, height = 0;
  std::vector<unsigned char> pixels;  // width x height coverage, row 0 at the top
  std::vector<BakedGlyph> glyphs;     // in the order of the codepoints asked for
  float ascent = 0.0f, descent = 0.0f;
};

// Bakes the codepoints of the font file pixelHeight pixels tall (ascent to
// descent) into out; empty, or one line saying what failed.
std::string BakeFont(const std::string& file, float pixelHeight, const std::vector<int>& codepoints, BakedFont& out);
