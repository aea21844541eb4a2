#include "player/output/PaletteDither.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

struct Picture {
  int width, height;
  std::vector<std::uint8_t> rgba;
};

// A picture of one colour.
Picture Flat(int width, int height, PaletteColour colour) {
  Picture p{width, height, {}};
  for (int i = 0; i < width * height; ++i) p.rgba.insert(p.rgba.end(), {colour[0], colour[1], colour[2], 255});
  return p;
}

std::vector<std::uint8_t> Dither(const Picture& p, const std::vector<PaletteColour>& palette) {
  std::vector<std::uint8_t> indices(static_cast<std::size_t>(p.width * p.height), 255);
  DitherToPalette(p.rgba.data(), p.width, p.height, palette, indices.data());
  return indices;
}

// The mean of a channel over the picture as the palette shows it.
double ShownMean(const std::vector<std::uint8_t>& indices, const std::vector<PaletteColour>& palette, int channel) {
  double sum = 0;
  for (const std::uint8_t i : indices) sum += palette[i][static_cast<std::size_t>(channel)];
  return sum / static_cast<double>(indices.size());
}

// Colours the palette holds are shown as they are, each by its own entry, with
// no error to spread, in pictures one pixel wide or tall too.
TEST(PaletteDither, ColoursInThePaletteAreKept) {
  const std::vector<PaletteColour> palette = {{0, 0, 0}, {255, 255, 255}, {200, 40, 10}, {12, 130, 250}};
  for (const auto& [width, height] : {std::pair{7, 5}, {1, 9}, {9, 1}}) {
    SCOPED_TRACE(testing::Message() << width << "x" << height);
    Picture p{width, height, {}};
    std::vector<std::uint8_t> want;
    for (int i = 0; i < width * height; ++i) {
      const std::uint8_t index = static_cast<std::uint8_t>((i * 7 + i / 3) % 4);
      want.push_back(index);
      const PaletteColour& c = palette[index];
      p.rgba.insert(p.rgba.end(), {c[0], c[1], c[2], static_cast<std::uint8_t>(i % 2 ? 255 : 0)});
    }
    EXPECT_EQ(Dither(p, palette), want);
  }
}

// A grey between two of the palette's greys is shown as a mix of the two
// whose mean is that grey, in every part of the picture, both ways along the
// rows; with that grey in the palette, that grey alone.
TEST(PaletteDither, AreasKeepTheirMeanColour) {
  std::vector<PaletteColour> greys;
  for (int level = 0; level < 256; level += 16)
    greys.push_back({std::uint8_t(level), std::uint8_t(level), std::uint8_t(level)});
  greys.push_back({255, 255, 255});
  for (const std::uint8_t level : {std::uint8_t{3}, std::uint8_t{40}, std::uint8_t{100}, std::uint8_t{250}}) {
    SCOPED_TRACE(static_cast<int>(level));
    const Picture grey = Flat(64, 64, {level, level, level});
    const std::vector<std::uint8_t> indices = Dither(grey, greys);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(ShownMean(indices, greys, c), level, 0.5);
    // The left and right halves alike: errors do not drift to one side.
    std::vector<std::uint8_t> left, right;
    for (std::size_t i = 0; i < indices.size(); ++i) (i % 64 < 32 ? left : right).push_back(indices[i]);
    EXPECT_NEAR(ShownMean(left, greys, 0), ShownMean(right, greys, 0), 1.0);

    const std::vector<PaletteColour> withGrey = {{0, 0, 0}, {level, level, level}, {255, 255, 255}};
    EXPECT_EQ(Dither(grey, withGrey), std::vector<std::uint8_t>(std::size_t{64} * 64, 1));
  }
}

// A colour far from every palette colour is shown by the nearest ones around
// it, never by a colour of another hue: what is handed on is limited, so errors
// do not pile up until a pixel jumps across the palette.
TEST(PaletteDither, FarColoursStayAmongTheirNeighbours) {
  // Greener than both oranges, so each of them leaves it short of green.
  const Picture orange = Flat(64, 64, {230, 180, 40});
  const std::vector<PaletteColour> palette = {{200, 150, 40}, {250, 150, 40}, {150, 255, 40}, {30, 60, 220}};
  for (const std::uint8_t index : Dither(orange, palette)) ASSERT_LT(index, 2);
}

}  // namespace
