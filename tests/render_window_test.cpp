// The player's window under a virtual X server: a real key held with xdotool
// turns an orbit camera, and the recording of that run replays headless to
// the same trace. Skipped where Xvfb or xdotool is not installed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/player_support.h"
#include "tests/support/XServer.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && ::access((fs::path(dir) / program).c_str(), X_OK) == 0) return true;
  return false;
}

// A child process, killed if the test ends before it does.
class Child {
 public:
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (pid_ <= 0) return;
    // Asked first, so an X server removes its lock file; forced if it lingers.
    ::kill(pid_, SIGTERM);
    if (Wait(std::chrono::seconds(2)) == -1 && pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  // Starts argv[0] from PATH with extra NAME=value entries in its environment,
  // its output silenced. False when it cannot be started.
  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {}) {
    std::vector<std::string> env = extraEnv;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    args.push_back(nullptr);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const int devnull = ::open("/dev/null", O_WRONLY);
    posix_spawn_file_actions_adddup2(&actions, devnull, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, devnull, STDERR_FILENO);
    const int result = posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(devnull);
    if (result != 0) pid_ = -1;
    return pid_ > 0;
  }

  // Waits for the exit, at most limit; the exit status, or -1 (then killed).
  int Wait(std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (pid_ > 0) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      if (std::chrono::steady_clock::now() > end) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;  // still running
  }

 private:
  pid_t pid_ = -1;
};

// An X server of its own, on a display no other server has.
class VirtualDisplay {
 public:
  bool Start() { return server_.Start("800x600x24"); }
  const std::string& Name() const { return server_.Name(); }

 private:
  XServer server_;
};

int Xdotool(const std::string& display, const std::string& arguments) {
  return std::system(("DISPLAY=" + display + " timeout 20 xdotool " + arguments + " >/dev/null 2>&1").c_str());
}

std::vector<std::string> Lines(const fs::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The camera's positions, frame by frame, from a trace.
std::vector<std::array<double, 3>> CameraPath(const std::vector<std::string>& trace, const std::string& camera) {
  std::vector<std::array<double, 3>> path;
  for (const std::string& line : trace) {
    const Json j = Json::parse(line);
    if (j.value("object", "") == camera) path.push_back(j.at("position").get<std::array<double, 3>>());
  }
  return path;
}

TEST(RenderWindow, HeldKeyTurnsTheOrbitAndTheRecordingReplaysIt) {
  if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
  VirtualDisplay display;
  ASSERT_TRUE(display.Start()) << "Xvfb did not start";

  const fs::path dir = fs::temp_directory_path() / ("render_window_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // A keyboard orbit around a box; "Returns" off so the turn stays.
  std::ofstream(dir / "scene.json") << R"({"frame_time_ms": 20, "viewport": [320, 180],
    "objects": [{"name": "Box", "class": "entity", "position": [0, 0.5, 0]},
                {"name": "Cam", "class": "camera", "position": [0, 2, -8], "look_at": [0, 0.5, 0]}],
    "active_camera": "Cam",
    "behaviors": [{"id": "orbit", "block": "Keyboard Camera Orbit", "owner": "Cam",
                   "params": {"Target Position": "0,0.5,0"}, "settings": {"Returns": "FALSE"}}],
    "events": [{"frame": 0, "activate": "orbit/On"}]})";
  const std::string hyplay = HY_BINARY_DIR "/bin/hyplay";

  {
    Child player;
    const std::string commands = (dir / "commands").string(), state = (dir / "state.json").string();
    ASSERT_TRUE(player.Start({hyplay, "run", (dir / "scene.json").string(), "--window", "--trace",
                              (dir / "window.jsonl").string(), "--record", (dir / "recorded.json").string()},
                             {"DISPLAY=" + display.Name(), "SDL_VIDEODRIVER=x11", "HYPLAY_TEST_COMMANDS=" + commands}));
    // Without a window manager the keyboard goes to the window given the focus.
    ASSERT_EQ(Xdotool(display.Name(), "search --sync --name hyplay windowfocus --sync"), 0) << "no window";
    ASSERT_GE(WindowFrame(commands, state), 0) << "the window runs no frames";
    // Held for 30 of the player's frames, however slowly a loaded machine runs them.
    ASSERT_EQ(Xdotool(display.Name(), "keydown Right"), 0);
    const int down = WindowFrame(commands, state);
    int frame = down;
    while (frame >= 0 && frame < down + 30) frame = WindowFrame(commands, state);
    ASSERT_GE(frame, 0) << "the window stopped answering";
    ASSERT_EQ(Xdotool(display.Name(), "keyup Right"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(Xdotool(display.Name(), "key Escape"), 0);  // Esc ends the run
    ASSERT_EQ(player.Wait(std::chrono::seconds(60)), 0);
  }

  const std::vector<std::string> window = Lines(dir / "window.jsonl");
  const auto path = CameraPath(window, "Cam");
  ASSERT_GT(path.size(), 2u);
  // The orbit turned the camera about the target's vertical axis: it ends well
  // away from where it started, still 8 units from that axis, as at its start
  // (0, 2, -8) around the target (0, 0.5, 0).
  const auto& first = path.front();
  const auto& last = path.back();
  EXPECT_GT(std::hypot(last[0] - first[0], last[2] - first[2]), 1.0);
  EXPECT_NEAR(std::hypot(last[0], last[2]), 8.0, 1e-3);

  // The recording holds the key as real input and replays to the same trace.
  const std::string recorded = [&] {
    std::ifstream in(dir / "recorded.json");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  EXPECT_NE(recorded.find("\"Right Arrow\""), std::string::npos);
  {
    Child replay;
    ASSERT_TRUE(
        replay.Start({hyplay, "run", (dir / "recorded.json").string(), "--trace", (dir / "replay.jsonl").string()}));
    ASSERT_EQ(replay.Wait(std::chrono::seconds(60)), 0);
  }
  const std::vector<std::string> replayed = Lines(dir / "replay.jsonl");
  ASSERT_EQ(replayed.size(), window.size());
  for (std::size_t i = 0; i < window.size(); ++i) ASSERT_EQ(replayed[i], window[i]) << "line " << i + 1;
  fs::remove_all(dir);
}

}  // namespace
