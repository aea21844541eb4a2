#include "player/output/ShortestFloat.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <dragonbox/dragonbox.h>

char* WriteShortestFloat(char* out, float value) {
  char* const end = out + kShortestFloatChars;
  if (std::signbit(value)) *out++ = '-';
  if (value == 0.0f) {
    *out++ = '0';
    return out;
  }
  // The shortest digits that read back to the value, the closest to it, ties
  // to even: the digits to_chars chooses.
  const auto decimal = jkj::dragonbox::to_decimal(value, jkj::dragonbox::policy::sign::ignore);
  char digits[10];
  const int count = static_cast<int>(std::to_chars(digits, digits + sizeof digits, decimal.significand).ptr - digits);
  const int exponent = decimal.exponent + count - 1;  // of the first digit
  // to_chars lays them out fixed or scientific, whichever is shorter, fixed on a tie.
  const int fixed = decimal.exponent >= 0 ? count + decimal.exponent : exponent >= 0 ? count + 1 : count + 1 - exponent;
  const int scientific = count + (count > 1) + 2 + (exponent <= -100 || exponent >= 100 ? 3 : 2);
  if (fixed <= scientific) {
    if (decimal.exponent >= 0)  // an integer, in its exact digits (short enough for 64 bits)
      return std::to_chars(out, end, static_cast<std::uint64_t>(std::fabs(value))).ptr;
    if (exponent >= 0) {
      std::memcpy(out, digits, static_cast<std::size_t>(exponent) + 1);
      out[exponent + 1] = '.';
      std::memcpy(out + exponent + 2, digits + exponent + 1, static_cast<std::size_t>(count - exponent - 1));
      return out + count + 1;
    }
    *out++ = '0';
    *out++ = '.';
    std::memset(out, '0', static_cast<std::size_t>(-exponent - 1));
    out += -exponent - 1;
    std::memcpy(out, digits, static_cast<std::size_t>(count));
    return out + count;
  }
  *out++ = digits[0];
  if (count > 1) {
    *out++ = '.';
    std::memcpy(out, digits + 1, static_cast<std::size_t>(count - 1));
    out += count - 1;
  }
  *out++ = 'e';
  *out++ = exponent < 0 ? '-' : '+';
  const int magnitude = exponent < 0 ? -exponent : exponent;
  if (magnitude < 10) *out++ = '0';
  return std::to_chars(out, end, magnitude).ptr;
}

// A NaN's bits: never a finite value's, so a slot holding them is empty.
constexpr std::uint32_t kNoValue = 0x7fc00000u;

RecentFloats::RecentFloats() {
  for (Slot& slot : slots_) slot.bits = kNoValue;
}

void RecentFloats::Append(std::string& out, float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  Slot& slot = slots_[(bits * 0x9e3779b1u) >> 23];  // 512 slots: the top 9 bits of the product
  if (slot.bits != bits) {
    slot.size = static_cast<std::uint32_t>(WriteShortestFloat(slot.text, value) - slot.text);
    slot.bits = bits;
  }
  out.append(slot.text, slot.size);
}
