#include "player/output/JsonText.h"

#include <charconv>
#include <cmath>
#include <cstdio>

std::string JsonFloat(float value) {
  if (!std::isfinite(value)) return "null";
  char buffer[32];
  // Without a format or precision, to_chars gives the shortest round-trip text.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string JsonFloats(std::initializer_list<float> values) {
  std::string out = "[";
  for (const float value : values) out.append(out.size() > 1 ? "," : "").append(JsonFloat(value));
  return out + "]";
}

std::string JsonVector(const LuVector& v) { return JsonFloats({v.x, v.y, v.z}); }

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
          out += escape;
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}
