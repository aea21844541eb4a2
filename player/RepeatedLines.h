// Lines such as the host's errors, written with each run of identical lines
// collapsed into one: "LINE (40 times)". A line is held until a different one
// comes or Flush() is called, since only then is its count known.
#pragma once

#include <functional>
#include <string>

class RepeatedLines {
 public:
  explicit RepeatedLines(std::function<void(const std::string&)> write) : write_(std::move(write)) {}

  void Add(const std::string& line);
  // Writes the line held, if any.
  void Flush();

 private:
  std::function<void(const std::string&)> write_;
  std::string held_;
  int count_ = 0;  // times held_ came in a row; 0: nothing held
};
