#include "player/output/TextWidth.h"

#include <cstdint>

namespace {

// DejaVu Sans Book: the advance of each printable ASCII character, U+0020 to
// U+007E, in thousandths of an em.
constexpr std::uint16_t kAscii[95] = {318,  401, 460, 838, 636, 950, 780, 275, 390, 390, 500, 838, 318, 361, 318, 337,
                                      636,  636, 636, 636, 636, 636, 636, 636, 636, 636, 337, 337, 838, 838, 838, 531,
                                      1000, 684, 686, 698, 770, 632, 575, 775, 752, 295, 295, 656, 557, 863, 748, 787,
                                      603,  787, 695, 635, 611, 732, 684, 989, 685, 611, 685, 390, 337, 390, 838, 500,
                                      500,  613, 635, 550, 635, 615, 352, 635, 634, 278, 278, 579, 278, 974, 634, 612,
                                      635,  635, 411, 521, 392, 634, 592, 818, 592, 592, 525, 636, 337, 636, 838};
constexpr double kOther = 700;  // a letter beyond ASCII
constexpr double kWide = 1000;  // East Asian scripts, symbols drawn a full em wide
constexpr double kBold = 1.12;  // DejaVu Sans Bold against Book, on average

bool Wide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFF60) || c >= 0x1F300;
}

}  // namespace

double TextWidth(std::string_view text, double fontSize, bool bold) {
  double thousandths = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    // The code point's first byte tells the sequence's length; continuation bytes are skipped.
    std::size_t length = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 1;
    char32_t code = length == 1 ? b : b & (0x7F >> length);
    for (std::size_t k = 1; k < length && i + k < text.size(); ++k)
      code = code << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    i += length;
    if (code >= 0x20 && code < 0x7F) thousandths += kAscii[code - 0x20];
    else thousandths += Wide(code) ? kWide : kOther;
  }
  return thousandths / 1000.0 * fontSize * (bold ? kBold : 1.0);
}
