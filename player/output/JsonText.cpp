/*
 * Values are appended to the caller's string, so a document can grow in one buffer; the returning
 * forms wrap the appending ones.
 */
#include "player/output/JsonText.h"

#include <charconv>
#include <cmath>

#include "player/output/ShortestFloat.h"

void AppendJsonFloat(std::string& out, float value) {
  // JSON has no way to write NaN or infinity.
  if (!std::isfinite(value)) {
    out.append("null");
    return;
  }
  char buffer[kShortestFloatChars];
  out.append(buffer, WriteShortestFloat(buffer, value));
}

void AppendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  // Runs of characters that need no escape are copied whole.
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Unsigned, so that UTF-8 bytes from 0x80 up do not compare below 0x20 and pass unescaped.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    // For a"b, the quote at 1 copies a and moves run to 2; b follows after the loop.
    out.append(text.substr(run, i - run));
    run = i + 1;
    switch (c) {
      case '"': out.append("\\\""); break;
      case '\\': out.append("\\\\"); break;
      case '\n': out.append("\\n"); break;
      case '\r': out.append("\\r"); break;
      case '\t': out.append("\\t"); break;
      default: out.append("\\u00").append(1, kHex[c >> 4]).append(1, kHex[c & 15]);
    }
  }
  out.append(text.substr(run));
  out += '"';
}

void AppendJsonInt(std::string& out, long long value) {
  // A 64-bit value needs at most 20 characters, sign included.
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

std::string JsonFloat(float value) {
  std::string out;
  AppendJsonFloat(out, value);
  return out;
}

std::string JsonString(std::string_view text) {
  std::string out;
  AppendJsonString(out, text);
  return out;
}
