#include "player/output/PaletteDither.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

namespace {

// The nearest colour is looked up once for each cell of a 64 x 64 x 64 grid
// over RGB (6 bits a channel) and kept for the rest of the picture: a frame
// meets a few thousand cells, so most pixels cost a table read instead of a
// search of the palette. A cell's pixels all get the colour nearest its
// centre; the up-to-two-levels difference is carried on in the error like any
// other.
constexpr int kCellBits = 6;
constexpr int kCellShift = 8 - kCellBits;
constexpr std::size_t kCells = std::size_t{1} << (3 * kCellBits);
constexpr std::uint16_t kUnknown = std::numeric_limits<std::uint16_t>::max();

// Squared distance with the eye's weights: green counts most, blue least.
constexpr int kWeights[3] = {3, 4, 2};

// Levels are carried in 256ths, so that the sixteenths Floyd-Steinberg hands
// on of small errors are not lost to rounding.
constexpr int kFractionBits = 8;
constexpr int kOne = 1 << kFractionBits;
// What a pixel hands on: 15/16 of its error, and at most 8 levels a channel.
// Errors carried in full pile up in areas far from every palette colour until
// a pixel jumps to a colour of another hue (bright specks on a face between
// two of its palette's yellows); damped, an area stays one colour where a
// palette colour is near and is dithered where none is.
constexpr int kHandedOnSixteenths = 15;
constexpr int kLargestHandedOn = 8 * kOne;

class NearestColour {
 public:
  explicit NearestColour(std::span<const PaletteColour> palette) : palette_(palette) {
    thread_local std::vector<std::uint16_t> cells;  // one table a thread, used again for every picture
    cells.assign(kCells, kUnknown);
    cells_ = cells.data();
  }

  std::uint8_t operator()(const int (&rgb)[3]) {
    const std::size_t cell = (static_cast<std::size_t>(rgb[0] >> kCellShift) << (2 * kCellBits)) |
                             (static_cast<std::size_t>(rgb[1] >> kCellShift) << kCellBits) |
                             static_cast<std::size_t>(rgb[2] >> kCellShift);
    if (cells_[cell] == kUnknown) cells_[cell] = Search(Centre(rgb[0]), Centre(rgb[1]), Centre(rgb[2]));
    return static_cast<std::uint8_t>(cells_[cell]);
  }

 private:
  static int Centre(int level) { return (level >> kCellShift << kCellShift) + (1 << kCellShift) / 2; }

  // The first of the palette's nearest colours.
  std::uint16_t Search(int r, int g, int b) const {
    int best = std::numeric_limits<int>::max();
    std::uint16_t nearest = 0;
    for (std::size_t i = 0; i < palette_.size(); ++i) {
      const PaletteColour& c = palette_[i];
      const int dr = r - c[0], dg = g - c[1], db = b - c[2];
      const int distance = kWeights[0] * dr * dr + kWeights[1] * dg * dg + kWeights[2] * db * db;
      if (distance < best) {
        best = distance;
        nearest = static_cast<std::uint16_t>(i);
      }
    }
    return nearest;
  }

  std::span<const PaletteColour> palette_;
  std::uint16_t* cells_ = nullptr;
};

}  // namespace

void DitherToPalette(const std::uint8_t* rgba, int width, int height, std::span<const PaletteColour> palette,
                     std::uint8_t* indices) {
  if (width < 1 || height < 1 || palette.empty()) return;
  palette = palette.first(std::min<std::size_t>(palette.size(), 256));
  NearestColour nearest(palette);
  const std::size_t w = static_cast<std::size_t>(width);
  // The error carried into this row and the next, a pixel's three channels,
  // with a pixel of margin at each end so the edges need no tests.
  std::vector<int> thisRow((w + 2) * 3, 0), nextRow((w + 2) * 3, 0);
  for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
    // Every other row runs right to left, so errors do not all drift one way.
    const bool leftward = y % 2 == 1;
    const std::ptrdiff_t step = leftward ? -3 : 3;
    std::fill(nextRow.begin(), nextRow.end(), 0);
    for (std::size_t i = 0; i < w; ++i) {
      const std::size_t x = leftward ? w - 1 - i : i;
      const std::uint8_t* source = rgba + (y * w + x) * 4;
      int* error = &thisRow[(x + 1) * 3];
      int* below = &nextRow[(x + 1) * 3];
      int wanted[3], level[3];
      for (int c = 0; c < 3; ++c) {
        wanted[c] = std::clamp(source[c] * kOne + error[c], 0, 255 * kOne);
        level[c] = (wanted[c] + kOne / 2) >> kFractionBits;
      }
      const std::uint8_t index = nearest(level);
      indices[y * w + x] = index;
      const PaletteColour& shown = palette[index];
      for (int c = 0; c < 3; ++c) {
        const int missed = wanted[c] - shown[static_cast<std::size_t>(c)] * kOne;
        const int sixteenth = std::clamp(missed * kHandedOnSixteenths / 16, -kLargestHandedOn, kLargestHandedOn) / 16;
        error[step + c] += sixteenth * 7;
        below[-step + c] += sixteenth * 3;
        below[c] += sixteenth * 5;
        below[step + c] += sixteenth;
      }
    }
    std::swap(thisRow, nextRow);
  }
}
