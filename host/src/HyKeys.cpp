// The host's key names and their DirectInput scan codes.
#include <array>
#include <string_view>

#include "HyKeys.h"
#include "hy2/HyParameter.h"
#include "HyText.h"

namespace {
// The names view string literals, so a name returned by HyKeyNameFromCode stays valid without
// anyone owning it.
struct KeyName {
  std::string_view name;
  int code;
};

// One row per key; the first name of a code is the one the host prints.
// clang-format off
constexpr KeyName kKeys[] = {
    {"Escape", 0x01}, {"1", 0x02}, {"2", 0x03}, {"3", 0x04}, {"4", 0x05}, {"5", 0x06},
    {"6", 0x07}, {"7", 0x08}, {"8", 0x09}, {"9", 0x0A}, {"0", 0x0B}, {"-", 0x0C},
    {"=", 0x0D}, {"Backspace", 0x0E}, {"Tab", 0x0F}, {"Q", 0x10}, {"W", 0x11}, {"E", 0x12},
    {"R", 0x13}, {"T", 0x14}, {"Y", 0x15}, {"U", 0x16}, {"I", 0x17}, {"O", 0x18},
    {"P", 0x19}, {"[", 0x1A}, {"]", 0x1B}, {"Enter", 0x1C}, {"Left Ctrl", 0x1D}, {"A", 0x1E},
    {"S", 0x1F}, {"D", 0x20}, {"F", 0x21}, {"G", 0x22}, {"H", 0x23}, {"J", 0x24},
    {"K", 0x25}, {"L", 0x26}, {";", 0x27}, {"'", 0x28}, {"`", 0x29}, {"Left Shift", 0x2A},
    {"\\", 0x2B}, {"Z", 0x2C}, {"X", 0x2D}, {"C", 0x2E}, {"V", 0x2F}, {"B", 0x30},
    {"N", 0x31}, {"M", 0x32}, {",", 0x33}, {".", 0x34}, {"/", 0x35}, {"Right Shift", 0x36},
    {"Numpad *", 0x37}, {"Left Alt", 0x38}, {"Space", 0x39}, {"Caps Lock", 0x3A}, {"F1", 0x3B},
    {"F2", 0x3C}, {"F3", 0x3D}, {"F4", 0x3E}, {"F5", 0x3F}, {"F6", 0x40}, {"F7", 0x41},
    {"F8", 0x42}, {"F9", 0x43}, {"F10", 0x44}, {"Num Lock", 0x45}, {"Scroll Lock", 0x46},
    {"Numpad 7", 0x47}, {"Numpad 8", 0x48}, {"Numpad 9", 0x49}, {"Numpad -", 0x4A},
    {"Numpad 4", 0x4B}, {"Numpad 5", 0x4C}, {"Numpad 6", 0x4D}, {"Numpad +", 0x4E},
    {"Numpad 1", 0x4F}, {"Numpad 2", 0x50}, {"Numpad 3", 0x51}, {"Numpad 0", 0x52},
    {"Numpad .", 0x53}, {"F11", 0x57}, {"F12", 0x58}, {"Numpad Enter", 0x9C},
    {"Right Ctrl", 0x9D}, {"Numpad /", 0xB5}, {"Right Alt", 0xB8}, {"Pause", 0xC5},
    {"Home", 0xC7}, {"Up Arrow", 0xC8}, {"PREVIOUS", 0xC9}, {"Left Arrow", 0xCB},
    {"Right Arrow", 0xCD}, {"End", 0xCF}, {"Down Arrow", 0xD0}, {"NEXT", 0xD1},
    {"Insert", 0xD2}, {"Delete", 0xD3},
    // Other names authors use for the same keys.
    {"Page Up", 0xC9}, {"Page Down", 0xD1}, {"Return", 0x1C}, {"Esc", 0x01},
};
// clang-format on

}  // namespace

// Searches the table twice, so an exact spelling anywhere in it wins over an earlier row that
// differs only in case. "esc" matches nothing in the first pass and finds "Esc" in the second,
// giving 0x01.
int HyKeyCodeFromName(std::string_view name) {
  for (const KeyName& key : kKeys)
    if (key.name == name) return key.code;
  for (const KeyName& key : kKeys)  // "space", "left arrow"
    if (HySameIgnoringCase(key.name, name)) return key.code;
  // No row has a negative code, so -1 cannot be mistaken for a key; SetKeyDown ignores it as out
  // of range.
  return -1;
}

// The first row with the code wins, so the order of rows decides the name: 0xC9 gives "PREVIOUS"
// rather than "Page Up", and 0x1C gives "Enter" rather than "Return". A new alias must therefore
// come after the row it doubles.
std::string_view HyKeyNameFromCode(int code) {
  for (const KeyName& key : kKeys)
    if (key.code == code) return key.name;
  // Codes in the table's gaps, such as 0x54, end here.
  return {};
}
