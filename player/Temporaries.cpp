#include "player/Temporaries.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

namespace {

// Field 22 of /proc/PID/stat: when the process started, in clock ticks since
// boot; empty when it cannot be read.
std::string ProcessStart(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  const std::size_t name_end = line.rfind(')');  // the command name may hold spaces and parentheses
  if (name_end == std::string::npos) return {};
  std::istringstream fields(line.substr(name_end + 1));
  std::string field;
  for (int i = 3; i <= 22 && fields >> field; ++i) {
    if (i == 22) return field;
  }
  return {};
}

}  // namespace

std::string TemporaryPattern(const std::filesystem::path& target) {
  static const std::string owner = std::to_string(::getpid()) + "-" + ProcessStart(::getpid());
  // The name is shortened so the temporary's stays within the 255 bytes a name may have.
  const std::string name = target.filename().string().substr(0, 160);
  return (target.parent_path() / ("." + name + ".hyplay-" + owner + "-XXXXXX.tmp")).string();
}
