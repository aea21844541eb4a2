#include "player/scene/SceneErrors.h"

#include <algorithm>

namespace {

// "line 3, column 7" of a byte offset (the offset of the character after the
// error, as the JSON parser reports it).
std::string LineAndColumn(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i + 1 < offset; ++i) {
    if (text[i] == '\n') ++line, column = 1;
    else ++column;
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The parser's message without its "[json.exception...] " tag and, for a
// syntax error, without the "parse error at line L, column C: " it repeats.
std::string ParseProblem(const std::string& what) {
  std::string problem = what;
  if (!problem.empty() && problem.front() == '[') {
    const std::size_t close = problem.find("] ");
    if (close != std::string::npos) problem.erase(0, close + 2);
  }
  if (problem.rfind("parse error", 0) == 0) {
    const std::size_t colon = problem.find(": ");
    if (colon != std::string::npos) problem.erase(0, colon + 2);
  }
  return problem;
}

}  // namespace

std::string SyntaxErrorLine(const std::string& path, std::string_view text,
                            const nlohmann::ordered_json::parse_error& e) {
  return path + ": " + LineAndColumn(text, e.byte) + ": " + ParseProblem(e.what());
}

std::string NulByteLine(const std::string& path, std::string_view text, std::size_t offset) {
  return path + ": " + LineAndColumn(text, offset + 1) + ": a NUL byte, which a JSON text may not hold";
}

std::string ParserErrorLine(const std::string& path, std::string_view text,
                            const nlohmann::ordered_json::exception& e) {
  // The parser names the number but gives no position, so find where it first stands.
  std::string place;
  const std::string what = e.what();
  const std::size_t quote = what.find("parsing '");
  if (quote != std::string::npos) {
    const std::string number = what.substr(quote + 9, what.find('\'', quote + 9) - (quote + 9));
    const std::size_t at = number.empty() ? std::string_view::npos : text.find(number);
    if (at != std::string_view::npos) place = LineAndColumn(text, at + 1) + ": ";
  }
  return path + ": " + place + ParseProblem(what);
}

std::string SceneFailureLine(const std::string& path, const SceneJson::SceneFailure& failure) {
  return path + ": " + (failure.place.empty() ? std::string("top level") : failure.place) + ": " + failure.problem;
}

std::string BuildErrorLine(const std::string& path, const std::exception& e) {
  return path + ": cannot build the scene: " + e.what();
}
