// How wide a text is drawn, estimated from the advance widths of DejaVu Sans
// (the sans-serif of most Linux systems, and wider than the usual others), so
// that a picture can be laid out to fit its texts without a font at hand.
#pragma once

#include <string_view>

// The width in pixels of UTF-8 text at fontSize pixels; bold texts are about
// a tenth wider. Characters beyond ASCII count as an average letter, wide
// (East Asian) ones as a full em.
double TextWidth(std::string_view text, double fontSize, bool bold = false);
