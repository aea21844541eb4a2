/*
 * Reads a whole font file into memory, packs the wanted glyphs into the first square bitmap that
 * holds them, and copies the packer's rectangles and offsets into the caller's BakedFont.
 */
#include "player/render/FontBake.h"

#include <fstream>
#include <iterator>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

std::string BakeFont(const std::string& file, float pixelHeight, const std::vector<int>& codepoints, BakedFont& out) {
  std::ifstream in(file, std::ios::binary);
  // The font info points into these bytes, so they must outlive the packing. A file that cannot be
  // opened leaves them empty, which the test below catches.
  const std::vector<unsigned char> font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  stbtt_fontinfo info;
  if (font.empty() || !stbtt_InitFont(&info, font.data(), stbtt_GetFontOffsetForIndex(font.data(), 0)))
    return file + ": cannot read the font the pictures' text is drawn with";
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  const float scale = stbtt_ScaleForPixelHeight(&info, pixelHeight);
  out.ascent = static_cast<float>(ascent) * scale;
  out.descent = static_cast<float>(descent) * scale;

  // A copy, because the range takes a pointer to codepoints that are not const.
  std::vector<int> wanted = codepoints;
  std::vector<stbtt_packedchar> packed(wanted.size());
  stbtt_pack_range range{};
  range.font_size = pixelHeight;
  range.array_of_unicode_codepoints = wanted.data();
  range.num_chars = static_cast<int>(wanted.size());
  range.chardata_for_range = packed.data();
  // Small text is sampled more finely, where its strokes are thin.
  const unsigned oversample = pixelHeight < 24.0f ? 2 : 1;
  bool fitted = false;
  // Each try starts again on a cleared bitmap of twice the side, from 256 up to 4096.
  for (int side = 256; side <= 4096 && !fitted; side *= 2) {
    out.width = out.height = side;
    out.pixels.assign(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), 0);
    stbtt_pack_context pack;
    if (!stbtt_PackBegin(&pack, out.pixels.data(), side, side, 0, 1, nullptr)) break;
    stbtt_PackSetOversampling(&pack, oversample, oversample);
    fitted = stbtt_PackFontRanges(&pack, font.data(), 0, &range, 1) != 0;
    stbtt_PackEnd(&pack);
  }
  if (!fitted) return file + ": the font's glyphs do not fit a texture";
  out.glyphs.clear();
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    const stbtt_packedchar& p = packed[i];
    // The rectangle is in bitmap pixels and the offsets in text pixels: oversampled by 2, a
    // rectangle is about twice as wide as xoff2 - xoff.
    out.glyphs.push_back({wanted[i], p.x0, p.y0, p.x1, p.y1, p.xoff, p.yoff, p.xadvance, p.xoff2, p.yoff2});
  }
  return {};
}
