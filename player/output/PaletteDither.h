// Mapping a picture's pixels onto a palette with Floyd-Steinberg dithering.
#pragma once

#include <array>
#include <cstdint>
#include <span>

using PaletteColour = std::array<std::uint8_t, 3>;

// Writes width * height palette indices, rows top to bottom, for an RGBA
// picture (alpha ignored): each pixel gets the palette colour nearest to it
// plus the error carried from the pixels done before it (Floyd-Steinberg,
// serpentine rows), so areas keep their mean colour. The palette holds 1 to
// 256 colours. Depends on its inputs alone: pictures may be mapped at once on
// many threads.
void DitherToPalette(const std::uint8_t* rgba, int width, int height, std::span<const PaletteColour> palette,
                     std::uint8_t* indices);
