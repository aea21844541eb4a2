// Writing a picture as a PNG through libpng. A file named goes through
// OutputFile: streamed when its destination is a pipe or a device, otherwise
// written under a temporary name beside its destination and renamed when
// complete, so a failed write leaves no partial file behind.
#pragma once

#include <string>

#include "player/output/Image.h"

// zlib's levels: 0 stores, 9 packs tightest. The default is zlib's fastest
// compression, about half the time of its own default 6 for pictures about
// 30 % larger (stored ones are ten times the size): a run writing a picture
// every frame waits for them. docs/performance.md has the measurements.
inline constexpr int kDefaultPngLevel = 1;

// Writes the image as an 8-bit RGB PNG (alpha dropped: frames are opaque),
// compressed at level. Returns an empty string on success, otherwise one line
// naming the path and the problem.
std::string WritePng(const std::string& path, const RgbaImage& image, int level = kDefaultPngLevel);
// The same into an open file (the descriptor stays open); name is the file's
// name for messages.
std::string WritePng(int fd, const std::string& name, const RgbaImage& image, int level = kDefaultPngLevel);
