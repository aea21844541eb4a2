// The host's log. Plug-ins never write to it (not installed); the host reports block errors, refused operations and cut
// loops here.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "hy2/HyApi.h"

class HY_API HyLog {
 public:
  void Error(std::string message);
  const std::vector<std::string>& Lines() const { return lines_; }
  // Also hand every new line to a sink (the player prints them on stderr).
  void SetSink(std::function<void(const std::string&)> sink) { sink_ = std::move(sink); }

 private:
  std::vector<std::string> lines_;
  std::function<void(const std::string&)> sink_;
};
