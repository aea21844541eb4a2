// The window with a real keyboard: under an X server (Xvfb when no display is
// set) hyplay opens its window, xdotool holds a key, the orbit camera turns in
// the trace, and the recording of that run (which also moves objects by a
// track and a "move" event) replays headless to the same trace.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "tests/player_support.h"

namespace {

// An X display for the test: the one in DISPLAY, or a private Xvfb.
class XDisplay {
 public:
  XDisplay() {
    const char* current = std::getenv("DISPLAY");
    if (current && *current) {
      display_ = current;
      return;
    }
    if (std::system("command -v Xvfb > /dev/null 2>&1") != 0) return;
    int fds[2];
    if (pipe(fds) != 0) return;
    // Xvfb picks a free display and writes its number to the descriptor.
    const std::string fd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp", nullptr};
    if (posix_spawnp(&xvfb_, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) xvfb_ = 0;
    close(fds[1]);
    std::string number;
    char c;
    while (xvfb_ && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return;
    display_ = ":" + number;
    setenv("DISPLAY", display_.c_str(), 1);
    set_ = true;
  }
  ~XDisplay() {
    if (set_) unsetenv("DISPLAY");
    if (xvfb_) {
      kill(xvfb_, SIGTERM);
      waitpid(xvfb_, nullptr, 0);
    }
  }
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;

  const std::string& Name() const { return display_; }

 private:
  std::string display_;
  pid_t xvfb_ = 0;
  bool set_ = false;
};

bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

// Output of a shell command, first line.
std::string ShellLine(const std::string& command) {
  std::string line;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    if (fgets(buffer, sizeof buffer, pipe)) line = buffer;
    pclose(pipe);
  }
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line;
}

TEST(PlayerWindow, HeldKeyTurnsTheOrbitAndTheRecordingReplaysIt) {
  XDisplay display;
  if (display.Name().empty()) GTEST_SKIP() << "no X display and no Xvfb";
  if (!Shell("command -v xdotool > /dev/null 2>&1")) GTEST_SKIP() << "no xdotool";
  TempDir dir;
  WriteFile(dir / "scene.json", R"({"frame_time_ms": 20,
    "objects": [{"name": "Keys", "class": "camera", "position": [0, 0, -10], "look_at": [0, 0, 0]},
                {"name": "Hub", "size": 2}, {"name": "Ball"}],
    "tracks": [{"object": "Ball", "interpolation": "smooth", "keys": [[0, [0, 0, 0]], [40, [0, 3, 0]]],
                "look_at": [[0, "Keys"]]}],
    "behaviors": [{"id": "orbit", "block": "Keyboard Camera Orbit", "owner": "Keys",
                   "params": {"Target Position": "0,0,0"}, "settings": {"Returns": "FALSE"}}],
    "events": [{"frame": 0, "activate": "orbit/On"}, {"frame": 5, "move": {"object": "Hub", "position": [0, -1, 0]}}]})");

  // The window runs until Esc; its output goes to files in the directory.
  const std::string program = HyplayPath(), scene = dir / "scene.json", live = dir / "live.jsonl",
                    recording = dir / "recording.json", log = dir / "window.log";
  const char* argv[] = {program.c_str(), "run", scene.c_str(), "--window", "--trace", live.c_str(),
                        "--record", recording.c_str(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = 0;
  std::vector<std::string> env = ChildEnvironment(true);
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, const_cast<char**>(argv), Pointers(env).data()), 0);
  posix_spawn_file_actions_destroy(&actions);

  const std::string window = ShellLine("timeout 30 xdotool search --sync --name '^hyplay' 2>/dev/null");
  bool driven = !window.empty();
  if (driven) {
    driven = Shell("xdotool windowfocus --sync " + window) && Shell("xdotool keydown Right") &&
             Shell("sleep 0.6") && Shell("xdotool keyup Right") && Shell("sleep 0.2") && Shell("xdotool key Escape");
  }
  // Esc ends the run; a run that does not end is stopped so the test cannot hang.
  int status = -1;
  for (int waited = 0; waited < 300 && waitpid(pid, &status, WNOHANG) == 0; ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  ASSERT_TRUE(driven) << "could not drive the window: " << ReadFile(log);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(log);

  // The held key turned the camera: with "Returns" FALSE it stays turned.
  const TraceLines trace = ReadTrace(live);
  ASSERT_FALSE(trace.empty());
  double farthest = 0.0;
  for (const auto& line : trace)
    if (line.value("object", "") == "Keys") farthest = std::max(farthest, line["position"][0].get<double>());
  EXPECT_GT(farthest, 1.0) << "the orbit camera never turned right";
  const std::string recorded = ReadFile(recording);
  EXPECT_NE(recorded.find("\"Right Arrow\""), std::string::npos) << recorded;
  EXPECT_EQ(recorded.find("Escape"), std::string::npos) << "Esc quits; it is not input to replay";

  // Headless, the recording gives the same trace line for line.
  const HyplayResult replay = RunHyplay({"run", recording, "--trace", dir / "replay.jsonl"}, dir);
  ASSERT_EQ(replay.status, 0) << replay.err;
  EXPECT_TRUE(ReadFile(live) == ReadFile(dir / "replay.jsonl")) << "the replay's trace differs from the run's";
}

}  // namespace
