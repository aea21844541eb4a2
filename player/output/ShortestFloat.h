// A float's shortest round-trip text, exactly as std::to_chars(first, last,
// value) writes it (checked for every finite float), laid out from Dragonbox's
// digits: a fifth faster than libstdc++'s to_chars. A trace writes a dozen
// floats a camera a frame, and their text was most of its cost.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// The longest text: a sign, nine digits, a point and "e-38".
inline constexpr int kShortestFloatChars = 16;

// Writes the finite value's text at out (room for kShortestFloatChars) and
// returns the end. Infinity and NaN are the caller's to handle.
char* WriteShortestFloat(char* out, float value);

// The texts of the floats written lately, kept by their bits: a trace writes
// the same few values (0 and 1 in axes, a field of view, clipping planes) on
// line after line, and copying a text costs a fraction of making it.
class RecentFloats {
 public:
  RecentFloats();
  // Appends the finite value's text, as WriteShortestFloat writes it.
  void Append(std::string& out, float value);

 private:
  struct Slot {
    std::uint32_t bits;
    std::uint32_t size;
    char text[kShortestFloatChars];
  };
  std::array<Slot, 512> slots_;
};
