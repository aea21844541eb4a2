#include "tests/support/XServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

extern char** environ;

namespace {

constexpr int kAttempts = 5;
constexpr auto kStartLimit = std::chrono::seconds(20);  // a loaded machine starts it slowly

}  // namespace

bool XServer::Start(const std::string& screen) {
  Stop();
  for (int attempt = 0; attempt < kAttempts && name_.empty(); ++attempt) name_ = TryStart(screen);
  return !name_.empty();
}

// One start: the display's number as Xvfb writes it once it accepts clients,
// or empty (the server is then ended).
std::string XServer::TryStart(const std::string& screen) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);  // only the write end is the server's
  const std::string fd = std::to_string(fds[1]);
  const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Xvfb reports every display it finds taken on its way to a free one: noise in a test's output.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = 0;
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string number;
  const auto end = std::chrono::steady_clock::now() + kStartLimit;
  bool whole = false;
  while (pid_ && !whole) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    pollfd ready{.fd = fds[0], .events = POLLIN, .revents = 0};
    if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
    char c;
    if (read(fds[0], &c, 1) != 1) break;  // the server ended without a display
    if (c == '\n') whole = true;
    else number += c;
  }
  close(fds[0]);
  if (whole && !number.empty()) return ":" + number;
  Stop();
  return {};
}

void XServer::Stop() {
  if (pid_) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  pid_ = 0;
  name_.clear();
}
