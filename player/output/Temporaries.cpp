#include "player/output/Temporaries.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

// Field 22 of /proc/PID/stat: when the process started, in clock ticks since
// boot; empty when it cannot be read.
std::string ProcessStart(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  const std::size_t nameEnd = line.rfind(')');  // the command name may hold spaces and parentheses
  if (nameEnd == std::string::npos) return {};
  std::istringstream fields(line.substr(nameEnd + 1));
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

namespace {

// The writer's process id and start of a temporary's name, or false when the
// name is not one of ours.
bool ParseOwner(const std::string& name, pid_t& pid, std::string& start) {
  constexpr std::string_view kMark = ".hyplay-", kSuffix = ".tmp";
  if (name.size() < 1 + kMark.size() + kSuffix.size() || name[0] != '.' || !name.ends_with(kSuffix)) return false;
  const std::size_t mark = name.rfind(kMark);
  if (mark == std::string::npos) return false;
  // PID-START-XXXXXX between the mark and the suffix.
  const std::string owner = name.substr(mark + kMark.size(), name.size() - kSuffix.size() - mark - kMark.size());
  const std::size_t dash = owner.find('-'), last = owner.rfind('-');
  if (dash == std::string::npos || last == dash || owner.size() - last - 1 != 6) return false;
  const std::string id = owner.substr(0, dash);
  start = owner.substr(dash + 1, last - dash - 1);
  const auto digits = [](const std::string& text) {
    return !text.empty() && text.size() < 20 &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
  };
  if (!digits(id) || !digits(start)) return false;
  pid = static_cast<pid_t>(std::stol(id));
  return pid > 0;
}

bool OwnerIsGone(pid_t pid, const std::string& start) {
  if (::kill(pid, 0) != 0) return errno == ESRCH;  // EPERM: someone else's process lives
  const std::string now = ProcessStart(pid);
  return !now.empty() && now != start;
}

}  // namespace

void RemoveStaleTemporaries(const std::filesystem::path& dir) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir.empty() ? "." : dir, ec)) {
    const std::string name = entry.path().filename().string();
    pid_t pid = 0;
    std::string start;
    struct stat info {};
    if (!ParseOwner(name, pid, start) || ::lstat(entry.path().c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != ::geteuid())
      continue;
    if (OwnerIsGone(pid, start)) ::unlink(entry.path().c_str());
  }
}
