// Small string helpers the host's parsers share (not part of the plug-in interface).
#pragma once

#include <string_view>

// Equal letter for letter, ASCII case ignored: key names and labels read so.
inline bool HySameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}
