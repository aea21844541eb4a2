/*
 * Escapes control characters so that quoted text cannot break a message into several lines, and
 * builds the scene warning from it.
 */
#include "player/Messages.h"

#include <cstdio>

std::string OneLine(std::string_view text) {
  std::string out;
  for (const char c : text) {
    // Without the unsigned copy, UTF-8 bytes could be negative and pass for control characters.
    const auto u = static_cast<unsigned char>(c);
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else if (u < 0x20 || u == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(u));
      out += escape;
    } else {
      out += c;
    }
  }
  return out;
}

std::string SceneWarningLine(std::string_view scene, std::string_view warning) {
  std::string line(scene);
  line.append(": ").append(warning);
  // The final newline is added after OneLine, which would escape it.
  return "hyplay: warning: " + OneLine(line) + "\n";
}
