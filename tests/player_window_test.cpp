// The window as a desktop program: under an X server (Xvfb when no display is
// set) hyplay opens its window and xdotool drives it (a held key turns the
// orbit camera, and the recording of that run, which also moves objects by a
// track and a "move" event, replays headless to the same trace); without any
// display it refuses to start.
#include <png.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "tests/player_support.h"
#include "tests/support/XServer.h"
#include "tests/video_probe.h"

namespace {

// An X display for the test: the one in DISPLAY, or a private Xvfb (always
// with own, so that the test may end the server).
class XDisplay {
 public:
  explicit XDisplay(bool own = false) {
    const char* current = std::getenv("DISPLAY");
    if (current && *current) {
      if (own) previous_ = current;
      else {
        display_ = current;
        return;
      }
    }
    if (std::system("command -v Xvfb > /dev/null 2>&1") != 0) return;
    if (!server_.Start("1024x768x24")) {
      ADD_FAILURE() << "Xvfb did not start";
      return;
    }
    display_ = server_.Name();
    setenv("DISPLAY", display_.c_str(), 1);
    set_ = true;
  }
  ~XDisplay() {
    if (set_ && previous_.empty()) unsetenv("DISPLAY");
    if (set_ && !previous_.empty()) setenv("DISPLAY", previous_.c_str(), 1);
  }
  // Ends the private server, as a crashed or stopped X server ends.
  void EndServer() { server_.Stop(); }
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;

  const std::string& Name() const { return display_; }

 private:
  std::string display_;
  std::string previous_;  // DISPLAY before a private server took its place
  XServer server_;
  bool set_ = false;
};

bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

// The environment of a child with entries replaced: "NAME=value" sets, "NAME" removes.
std::vector<std::string> EditedEnvironment(const std::vector<std::string>& edits) {
  std::vector<std::string> env = ChildEnvironment(true);
  for (const std::string& edit : edits) {
    const std::string name = edit.substr(0, edit.find('='));
    std::erase_if(env, [&](const std::string& entry) { return entry.rfind(name + "=", 0) == 0; });
    if (edit.find('=') != std::string::npos) env.push_back(edit);
  }
  return env;
}

// A hyplay run in the background, its output and errors into a log file.
class Player {
 public:
  Player(const std::vector<std::string>& args, const std::string& log, std::vector<std::string> env) : log_(log) {
    const std::string program = HyplayPath();
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), Pointers(env).data()) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Player() { Wait(0); }
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // The exit status once the run ends within the limit; -1 when it is still
  // running (it is then stopped, so no test can hang) or did not exit normally.
  int Wait(int seconds) {
    for (int waited = 0; Running(); ++waited) {
      if (waited >= seconds * 10) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = 0;
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return status_;
  }
  bool Running() {
    int status = 0;
    if (pid_ && waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = 0;
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return pid_ != 0;
  }
  std::string Log() const { return ReadFile(log_); }
  void Signal(int signalNumber) const {
    if (pid_) kill(pid_, signalNumber);
  }

 private:
  std::string log_;
  pid_t pid_ = 0;
  int status_ = -1;
};

// An X display number with no server: no socket and no lock file for it.
std::string UnusedDisplay() {
  for (int n = 200;; ++n)
    if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)) &&
        !std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock"))
      return ":" + std::to_string(n);
}

// Without a display hyplay says so in one line and exits 1 at once; it never
// plays in a window nobody can see (SDL's off-screen driver would run). An
// empty runtime directory stands for a machine with no Wayland compositor.
TEST(PlayerWindow, WithoutADisplayTheRunStopsWithOneLine) {
  TempDir dir;
  WriteFile(dir / "scene.json", R"({"objects": [{"name": "Cam", "class": "camera"}]})");
  std::filesystem::create_directory(dir / "runtime");
  struct Case {
    const char* what;
    std::string display;  // an environment edit
  } cases[] = {{.what = "DISPLAY unset", .display = "DISPLAY"},
               {.what = "DISPLAY unreachable", .display = "DISPLAY=" + UnusedDisplay()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Player player(
        {"run", dir / "scene.json", "--window", "--frames", "5", "--trace", dir / "t.jsonl"}, dir / "log",
        EditedEnvironment({c.display, "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR=" + (dir / "runtime")}));
    EXPECT_EQ(player.Wait(30), 1) << player.Log();
    const std::string log = player.Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_EQ(log.rfind("hyplay: cannot open a window: no display", 0), 0u) << log;
    EXPECT_FALSE(std::filesystem::exists(dir / "t.jsonl"));
  }
  // A video driver the user names is theirs: the off-screen one runs.
  Player offscreen({"run", dir / "scene.json", "--window", "--frames", "5"}, dir / "log",
                   EditedEnvironment({"DISPLAY", "SDL_VIDEODRIVER=offscreen"}));
  EXPECT_EQ(offscreen.Wait(30), 0) << offscreen.Log();
}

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

  // The window runs until Esc; its output goes to a log file in the directory.
  const std::string scene = dir / "scene.json", live = dir / "live.jsonl", recording = dir / "recording.json";
  const std::string commands = dir / "commands";
  Player player({"run", scene, "--window", "--trace", live, "--record", recording}, dir / "window.log",
                EditedEnvironment({"HYPLAY_TEST_COMMANDS=" + commands}));
  const std::string window = ShellLine("timeout 30 xdotool search --sync --onlyvisible --name '^hyplay' 2>/dev/null");
  // The key goes down once the window has the focus and runs frames, and
  // stays down for 30 of the player's frames, however slowly a loaded
  // machine runs them.
  bool driven = !window.empty() && Shell("xdotool windowfocus --sync " + window) &&
                WindowFrame(commands, dir / "state.json") >= 0 && Shell("xdotool keydown Right");
  if (driven) {
    const int down = WindowFrame(commands, dir / "state.json");
    int frame = down;
    while (frame >= 0 && frame < down + 30) frame = WindowFrame(commands, dir / "state.json");
    driven = frame >= 0 && Shell("xdotool keyup Right") && Shell("sleep 0.2") && Shell("xdotool key Escape");
  }
  // Esc ends the run.
  const int status = player.Wait(30);
  ASSERT_TRUE(driven) << "could not drive the window: " << player.Log();
  ASSERT_EQ(status, 0) << player.Log();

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

namespace {

// A PNG file as 8-bit RGB rows, top row first; empty when it cannot be read.
struct Picture {
  int width = 0, height = 0;
  std::vector<png_byte> rgb;
  const png_byte* At(int x, int y) const { return rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3; }
};

Picture ReadPicture(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Picture picture;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
  image.format = PNG_FORMAT_RGB;
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) return {};
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  return picture;
}

// A window test: an X display with xdotool and a scene whose camera, a little
// above the ground grid, looks at the middle of a red box.
class PlayerWindowDriven : public ::testing::Test {
 protected:
  void SetUp() override {
    if (display_.Name().empty()) GTEST_SKIP() << "no X display and no Xvfb";
    if (!Shell("command -v xdotool > /dev/null 2>&1")) GTEST_SKIP() << "no xdotool";
    WriteFile(dir / "scene.json", R"({"frame_time_ms": 20, "viewport": [320, 180],
      "objects": [{"name": "Cam", "class": "camera", "position": [0, 0.5, -5], "look_at": [0, 0.5, 0]},
                  {"name": "Box", "size": 2, "color": [1, 0, 0]}]})");
  }

  // The window's id, once it is mapped (empty when it never shows).
  static std::string WindowId() {
    return ShellLine("timeout 30 xdotool search --sync --onlyvisible --name '^hyplay' 2>/dev/null");
  }
  // Gives the window the keyboard (there is no window manager to do it) and presses Esc.
  static bool PressEscape(const std::string& window) {
    return Shell("xdotool windowfocus --sync " + window + " key Escape");
  }

  XDisplay display_;
  TempDir dir;
};

// A resized window draws into its whole new drawable: the PNGs take its size
// and the viewport fills it, so the box stays in the middle. The GIF and the
// video keep the size they started with, their later frames scaled to it.
TEST_F(PlayerWindowDriven, PicturesAndViewportFollowAResize) {
  const std::string commands = dir / "commands";
  Player player({"run", dir / "scene.json", "--window", "--out", dir / "png", "--png-every", "5", "--gif",
                 dir / "run.gif", "--video", dir / "run.webm"},
                dir / "log", EditedEnvironment({"HYPLAY_TEST_COMMANDS=" + commands}));
  const std::string window = WindowId();
  ASSERT_FALSE(window.empty()) << player.Log();
  // The first frames are drawn at the first size: a window can show before its first frame is drawn.
  int frame = WindowFrame(commands, dir / "state.json");
  while (frame == 0) frame = WindowFrame(commands, dir / "state.json");
  ASSERT_GE(frame, 1) << player.Log();
  // Two seconds at the new size: at least one PNG (every fifth frame) after the
  // resize even on a loaded machine under the sanitizers.
  ASSERT_TRUE(Shell("xdotool windowsize --sync " + window + " 480 270 && sleep 2")) << player.Log();
  ASSERT_TRUE(PressEscape(window));
  ASSERT_EQ(player.Wait(30), 0) << player.Log();

  std::vector<std::string> pngs;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "png")) pngs.push_back(entry.path());
  std::sort(pngs.begin(), pngs.end());
  ASSERT_GE(pngs.size(), 2u);
  const Picture first = ReadPicture(pngs.front()), last = ReadPicture(pngs.back());
  EXPECT_EQ(first.width, 320);
  EXPECT_EQ(first.height, 180);
  ASSERT_EQ(last.width, 480);
  ASSERT_EQ(last.height, 270);
  // The middle of the new size is the red box, not the clear colour (0.10,
  // 0.11, 0.13) a viewport left at 320x180 in the corner would leave there.
  const png_byte* middle = last.At(240, 135);
  EXPECT_GT(middle[0], 100);
  EXPECT_LT(middle[1], 40);
  // The GIF's screen: width and height, 16-bit little-endian, after "GIF89a".
  const std::string gif = ReadFile(dir / "run.gif");
  ASSERT_GT(gif.size(), 10u);
  EXPECT_EQ(static_cast<unsigned char>(gif[6]) | static_cast<unsigned char>(gif[7]) << 8, 320);
  EXPECT_EQ(static_cast<unsigned char>(gif[8]) | static_cast<unsigned char>(gif[9]) << 8, 180);
  if (HaveFfprobe()) {
    const ProbedVideo video = ProbeVideo(dir / "run.webm");
    EXPECT_EQ(video.width, 320);
    EXPECT_EQ(video.height, 180);
    EXPECT_GE(video.frames, static_cast<int>(pngs.size()));
  }
}

// With a Mouse Camera Orbit running the window holds the mouse: the first Esc
// only frees it, the second ends the run.
TEST_F(PlayerWindowDriven, EscFreesTheMouseAMouseOrbitHoldsThenEnds) {
  WriteFile(dir / "mouse.json", R"({"frame_time_ms": 20,
    "objects": [{"name": "Cam", "class": "camera", "position": [0, 0.5, -5], "look_at": [0, 0.5, 0]}],
    "behaviors": [{"id": "orbit", "block": "Mouse Camera Orbit", "owner": "Cam"}],
    "events": [{"frame": 0, "activate": "orbit/On"}]})");
  Player player({"run", dir / "mouse.json", "--window"}, dir / "log", ChildEnvironment(true));
  const std::string window = WindowId();
  ASSERT_FALSE(window.empty()) << player.Log();
  ASSERT_TRUE(PressEscape(window));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(player.Running()) << "the first Esc ended the run: " << player.Log();
  ASSERT_TRUE(PressEscape(window));
  EXPECT_EQ(player.Wait(30), 0) << player.Log();
}

// F2 shows the director's view, the live picture inset in the top-right
// corner framed in amber; while it shows, a drag turns the overview and
// never reaches the scene, though a Mouse Camera Orbit reads the mouse.
TEST_F(PlayerWindowDriven, F2ShowsTheDirectorsViewAndItsDragsStayOutOfTheScene) {
  WriteFile(dir / "mouse.json", R"({"frame_time_ms": 20, "viewport": [320, 180],
    "objects": [{"name": "Cam", "class": "camera", "position": [0, 0.5, -5], "look_at": [0, 0.5, 0]},
                {"name": "Box", "size": 2, "color": [1, 0, 0]}],
    "behaviors": [{"id": "orbit", "block": "Mouse Camera Orbit", "owner": "Cam"}],
    "events": [{"frame": 0, "activate": "orbit/On"}]})");
  Player player(
      {"run", dir / "mouse.json", "--window", "--out", dir / "png", "--png-every", "5", "--record", dir / "rec.json"},
      dir / "log", ChildEnvironment(true));
  const std::string window = WindowId();
  ASSERT_FALSE(window.empty()) << player.Log();
  ASSERT_TRUE(Shell("sleep 0.5 && xdotool windowfocus --sync " + window + " key F2 sleep 0.5"));
  ASSERT_TRUE(Shell("xdotool mousemove --window " + window +
                    " 100 100 sleep 0.2 mousedown 1 sleep 0.2 mousemove --window " + window +
                    " 160 110 sleep 0.2 mousemove --window " + window + " 200 120 sleep 0.2 mouseup 1 sleep 1"));
  // The view takes the mouse from the orbit: the mouse is free, so one Esc ends the run.
  ASSERT_TRUE(PressEscape(window));
  ASSERT_EQ(player.Wait(30), 0) << player.Log();

  const nlohmann::json recording = nlohmann::json::parse(ReadFile(dir / "rec.json"));
  for (const nlohmann::json& event : recording["events"]) EXPECT_FALSE(event.contains("mouse")) << event.dump();
  std::vector<std::string> pngs;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "png")) pngs.push_back(entry.path());
  std::sort(pngs.begin(), pngs.end());
  ASSERT_GE(pngs.size(), 2u);
  // On the inset's amber frame: 96 pixels wide (30 %) inside a 2-pixel frame, 4 from the edges.
  const auto amber = [](const Picture& picture) {
    const png_byte* p = picture.At(320 - 4 - 96 - 1, 20);
    return p[0] > 190 && p[1] > 120 && p[1] < 230 && p[2] < 110;
  };
  EXPECT_FALSE(amber(ReadPicture(pngs.front())));
  EXPECT_TRUE(amber(ReadPicture(pngs.back())));
}

// A window the window system destroys ends the run as closing it does: exit
// 0 with every output written, and no X error ending the process.
TEST_F(PlayerWindowDriven, AWindowDestroyedUnderTheRunEndsItCleanly) {
  const std::string trace = dir / "t.jsonl", recording = dir / "recording.json";
  Player player({"run", dir / "scene.json", "--window", "--trace", trace, "--record", recording, "--out", dir / "png",
                 "--png-every", "5"},
                dir / "log", ChildEnvironment(true));
  const std::string window = WindowId();
  ASSERT_FALSE(window.empty()) << player.Log();
  ASSERT_TRUE(Shell("xdotool windowfocus --sync " + window + " && sleep 0.3 && xdotool windowclose " + window));
  ASSERT_EQ(player.Wait(30), 0) << player.Log();
  EXPECT_EQ(player.Log().find("X Error"), std::string::npos) << player.Log();
  const TraceLines lines = ReadTrace(trace);
  ASSERT_FALSE(lines.empty());
  // The recording holds the frames the trace shows: the last one's number plus one.
  const nlohmann::json recorded = nlohmann::json::parse(ReadFile(recording));
  EXPECT_EQ(recorded["frames"], lines.back()["frame"].get<int>() + 1);
  EXPECT_FALSE(std::filesystem::is_empty(dir / "png"));
}

// However a window run ends (the window killed, the X server gone, a hang-up
// or an interrupt) it ends as closing the window does: exit 0, every output
// written whole, and no temporary left.
struct WindowEnd {
  const char* name;
  const char* how;  // "xkill", "server", or a signal's name
};

const WindowEnd kWindowEnds[] = {
    {"KilledWithXkill", "xkill"},
    {"ServerGone", "server"},
    {"HangUp", "SIGHUP"},
    {"Interrupt", "SIGINT"},
};

class PlayerWindowEnd : public ::testing::TestWithParam<WindowEnd> {};

TEST_P(PlayerWindowEnd, WritesEveryOutputAndLeavesNoTemporary) {
  XDisplay display(true);
  if (display.Name().empty()) GTEST_SKIP() << "no Xvfb";
  if (!Shell("command -v xdotool > /dev/null 2>&1 && command -v xkill > /dev/null 2>&1"))
    GTEST_SKIP() << "no xdotool or xkill";
  TempDir dir;
  WriteFile(dir / "scene.json", R"({"frame_time_ms": 20, "viewport": [160, 90],
    "objects": [{"name": "Cam", "class": "camera", "position": [0, 0.5, -5], "look_at": [0, 0.5, 0]},
                {"name": "Box", "size": 2, "color": [1, 0, 0]}]})");
  Player player({"run", dir / "scene.json", "--window", "--trace", dir / "t.jsonl", "--plot", dir / "plot.svg", "--gif",
                 dir / "run.gif", "--video", dir / "run.mp4", "--record", dir / "recording.json", "--out", dir / "png",
                 "--png-every", "5"},
                dir / "log", ChildEnvironment(true));
  const std::string window = ShellLine("timeout 30 xdotool search --sync --onlyvisible --name '^hyplay' 2>/dev/null");
  ASSERT_FALSE(window.empty()) << player.Log();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // some frames run
  const std::string how = GetParam().how;
  if (how == "xkill") ASSERT_TRUE(Shell("xkill -id " + window + " > /dev/null"));
  else if (how == "server") display.EndServer();
  else player.Signal(how == "SIGHUP" ? SIGHUP : SIGINT);
  ASSERT_EQ(player.Wait(30), 0) << player.Log();

  const TraceLines lines = ReadTrace(dir / "t.jsonl");
  ASSERT_FALSE(lines.empty()) << player.Log();
  const nlohmann::json recorded = nlohmann::json::parse(ReadFile(dir / "recording.json"));
  EXPECT_EQ(recorded["frames"], lines.back()["frame"].get<int>() + 1);
  EXPECT_NE(ReadFile(dir / "plot.svg").find("</svg>"), std::string::npos);
  const std::string gif = ReadFile(dir / "run.gif");
  ASSERT_GT(gif.size(), 10u);
  EXPECT_EQ(gif.back(), ';') << "the GIF has no trailer";
  // The video holds every frame run and shown. A display lost while a frame
  // is drawn leaves that frame run (the trace and the recording have it) but
  // never read back.
  if (HaveFfprobe()) {
    const int frames = ProbeVideo(dir / "run.mp4").frames, run = recorded["frames"].get<int>();
    if (how == "xkill" || how == "server") EXPECT_TRUE(frames == run || frames == run - 1) << frames << " of " << run;
    else EXPECT_EQ(frames, run);
  }
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"log", "plot.svg", "png", "recording.json", "run.gif", "run.mp4",
                                                     "scene.json", "t.jsonl"}));
  ASSERT_FALSE(std::filesystem::is_empty(dir / "png"));
  for (const auto& entry : std::filesystem::directory_iterator(dir / "png"))
    EXPECT_EQ(entry.path().filename().string().rfind("frame_", 0), 0u) << entry.path();
}

// The connection lost while the host draws a frame (after the trace took the
// frame's end, before the host counted it): the recording holds that frame too.
TEST_F(PlayerWindowDriven, AConnectionLostWhileAFrameIsDrawnKeepsTheOutputsToOneFrameCount) {
  const std::string trace = dir / "t.jsonl", recording = dir / "recording.json";
  Player player({"run", dir / "scene.json", "--window", "--trace", trace, "--record", recording}, dir / "log",
                EditedEnvironment({"HYPLAY_TEST_LOSE_X_CONNECTION=30"}));
  ASSERT_EQ(player.Wait(30), 0) << player.Log();
  const TraceLines lines = ReadTrace(trace);
  ASSERT_FALSE(lines.empty()) << player.Log();
  EXPECT_EQ(lines.back()["frame"], 29);
  const nlohmann::json recorded = nlohmann::json::parse(ReadFile(recording));
  EXPECT_EQ(recorded["frames"], 30);
}

INSTANTIATE_TEST_SUITE_P(Ends, PlayerWindowEnd, ::testing::ValuesIn(kWindowEnds),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace

namespace {

// The display and the player's keys, driven with real keys and with the
// player's test commands (HYPLAY_TEST_COMMANDS): a command file the window
// reads once a frame, which can enter a field's text and ask for the
// display's state.
class PlayerHud : public PlayerWindowDriven {
 protected:
  std::vector<std::string> Environment() const { return EditedEnvironment({"HYPLAY_TEST_COMMANDS=" + commands_}); }
  // Hands the window a command file whole (written aside, then renamed) and
  // waits until the window has taken it, so no command replaces another.
  void Command(const std::string& line) const {
    WriteFile(commands_ + ".new", line + "\n");
    std::filesystem::rename(commands_ + ".new", commands_);
    for (int wait = 0; wait < 1500 && std::filesystem::exists(commands_); ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Asks for the display's state until it satisfies want, for at most 30 s
  // and while the player runs; the last state read, or an empty object.
  nlohmann::json WaitForState(Player& player, const std::function<bool(const nlohmann::json&)>& want) const {
    const std::string path = dir / "state.json";
    nlohmann::json state = nlohmann::json::object();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (player.Running() && std::chrono::steady_clock::now() < end) {
      std::filesystem::remove(path);
      Command(R"({"state": ")" + path + R"("})");
      for (int wait = 0; wait < 50 && !std::filesystem::exists(path); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (std::filesystem::exists(path)) state = nlohmann::json::parse(ReadFile(path));
      if (!state.empty() && want(state)) return state;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "the display never reached the state asked for; last: " << state.dump();
    return state;
  }
  static bool Keys(const std::string& window, const std::string& keys) {
    return Shell("xdotool windowfocus --sync " + window + " key " + keys);
  }

  std::string commands_ = dir / "commands";
};

// F1 shows the display (off at the start) and hides it; F5 pauses, and while
// paused the frame stands still but for one frame per F6; F5 again resumes.
TEST_F(PlayerHud, F1ShowsTheDisplayF5PausesAndF6StepsOneFrame) {
  Player player({"run", dir / "scene.json", "--window"}, dir / "log", Environment());
  const std::string window = WindowId();
  ASSERT_FALSE(window.empty()) << player.Log();
  auto state = WaitForState(player, [](const nlohmann::json& s) { return s["frame"] > 0; });
  EXPECT_EQ(state["shown"], false);
  EXPECT_EQ(state["drawn"], 0) << "nothing is drawn over the scene while the display is hidden";

  ASSERT_TRUE(Keys(window, "F1"));
  state = WaitForState(player, [](const nlohmann::json& s) { return s["shown"] == true; });
  EXPECT_GT(state["drawn"], 0) << "the display drew no vertices";

  ASSERT_TRUE(Keys(window, "F5"));
  const int pausedAt = WaitForState(player, [](const nlohmann::json& s) { return s["paused"] == true; })["frame"];
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // some fifteen frame times
  EXPECT_EQ(WaitForState(player, [](const nlohmann::json&) { return true; })["frame"], pausedAt);
  ASSERT_TRUE(Keys(window, "F6"));
  state = WaitForState(player, [&](const nlohmann::json& s) { return s["frame"] != pausedAt; });
  EXPECT_EQ(state["frame"], pausedAt + 1);

  ASSERT_TRUE(Keys(window, "F5 F1"));
  state = WaitForState(player, [&](const nlohmann::json& s) { return s["frame"] > pausedAt + 5; });
  EXPECT_EQ(state["shown"], false);
  EXPECT_EQ(state["paused"], false);
  ASSERT_TRUE(PressEscape(window));
  EXPECT_EQ(player.Wait(30), 0) << player.Log();
}

// An edit entered in the display takes effect at the next frame exactly as a
// "set" event at that frame does: the live trace matches a headless run of the
// scene up to that frame and departs from it there, and the copy Ctrl+S saves
// (the edits as set events) replays headless to the live trace line for line.
// A text that does not parse is shown under its field and applied nowhere.
TEST_F(PlayerHud, AnEditActsAsASetEventAndTheSavedCopyReplaysIt) {
  // The orbit turns right all along (the key held by the scene), without limits.
  WriteFile(dir / "orbit.json", R"({"frame_time_ms": 20, "viewport": [320, 180],
    "objects": [{"name": "Cam", "class": "camera", "position": [0, 0, -10], "look_at": [0, 0, 0]},
                {"name": "Hub", "size": 2}],
    "behaviors": [{"id": "orbit", "block": "Keyboard Camera Orbit", "owner": "Cam",
                   "params": {"Target Position": "0,0,0"}, "settings": {"Returns": "FALSE", "Limits": "FALSE"}}],
    "events": [{"frame": 0, "activate": "orbit/On"}, {"frame": 0, "keys_down": "Right Arrow"}]})");
  const std::string live = dir / "live.jsonl";
  Player player({"run", dir / "orbit.json", "--window", "--frames", "300", "--trace", live}, dir / "log",
                Environment());
  const std::string window = WindowId();
  ASSERT_FALSE(window.empty()) << player.Log();
  WaitForState(player, [](const nlohmann::json& s) { return s["frame"] >= 10; });

  Command(R"({"edit": {"behavior": "orbit", "params": {"Move Speed": "fast"}}})");
  auto state = WaitForState(player, [](const nlohmann::json& s) { return !s["field_errors"].empty(); });
  EXPECT_NE(state["field_errors"].value("orbit/p/Move Speed", "").find("fast"), std::string::npos) << state.dump();
  EXPECT_EQ(state["edits"], 0);

  Command(R"({"edit": {"behavior": "orbit", "params": {"Move Speed": "0:300"}, "settings": {"Limits": "TRUE"}}})");
  state = WaitForState(player, [](const nlohmann::json& s) { return s["edits"] == 2; });
  EXPECT_TRUE(state["field_errors"].empty()) << "a good text clears the field's error";
  ASSERT_TRUE(Keys(window, "ctrl+s"));
  const std::string edited = dir / "orbit.edited.json";
  for (int wait = 0; wait < 300 && !std::filesystem::exists(edited); ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_EQ(player.Wait(60), 0) << player.Log();
  ASSERT_TRUE(std::filesystem::exists(edited)) << player.Log();

  // The copy ends with the two edits, as set events of the frame they took effect at.
  const nlohmann::json copy = nlohmann::json::parse(ReadFile(edited));
  const nlohmann::json& events = copy["events"];
  ASSERT_EQ(events.size(), 4u);
  const int frame = events[2]["frame"];
  EXPECT_EQ(events[2]["set"], nlohmann::json::parse(R"({"behavior": "orbit", "params": {"Move Speed": "0:300"}})"));
  EXPECT_EQ(events[3]["set"], nlohmann::json::parse(R"({"behavior": "orbit", "settings": {"Limits": "TRUE"}})"));
  EXPECT_EQ(events[3]["frame"], frame);

  const TraceLines windowTrace = ReadTrace(live);
  const HyplayResult plain =
      RunHyplay({"run", dir / "orbit.json", "--frames", "300", "--trace", dir / "plain.jsonl"}, dir);
  ASSERT_EQ(plain.status, 0) << plain.err;
  const TraceLines plainTrace = ReadTrace(dir / "plain.jsonl");
  EXPECT_EQ(ObjectAt(windowTrace, frame - 1, "Cam"), ObjectAt(plainTrace, frame - 1, "Cam"));
  EXPECT_NE(ObjectAt(windowTrace, frame, "Cam"), ObjectAt(plainTrace, frame, "Cam"))
      << "the edit did not change frame " << frame;

  const HyplayResult replay = RunHyplay({"run", edited, "--frames", "300", "--trace", dir / "replay.jsonl"}, dir);
  ASSERT_EQ(replay.status, 0) << replay.err;
  EXPECT_TRUE(ReadFile(live) == ReadFile(dir / "replay.jsonl")) << "the saved copy's trace differs from the run's";
}

// The display used as a user does, with the mouse and quick key taps: a click
// opens a behaviour, a click puts the cursor in its field, End and
// Backspaces erase its text, the new text and Enter apply it (after a text that did not parse, its error shown
// wrapped inside the display). xdotool sends each key's press and release at once,
// so both arrive between two frames, as a quick tap on a slow frame does.
TEST_F(PlayerHud, AFieldTakesAClickAndQuickKeyTaps) {
  // The default size: the display shows the orbit's first fields without scrolling.
  WriteFile(dir / "orbit.json", R"({"frame_time_ms": 20,
    "objects": [{"name": "Cam", "class": "camera", "position": [0, 0, -10], "look_at": [0, 0, 0]}],
    "behaviors": [{"id": "orbit", "block": "Keyboard Camera Orbit", "owner": "Cam"}],
    "events": [{"frame": 0, "activate": "orbit/On"}]})");
  Player player({"run", dir / "orbit.json", "--window"}, dir / "log", Environment());
  const std::string window = WindowId();
  ASSERT_FALSE(window.empty()) << player.Log();
  // Moves the pointer over an item of the display, near its left end (a
  // field's box, not its label), lets a few frames see it there, and clicks.
  const auto click = [&](const nlohmann::json& place) {
    const int x = place[0].get<int>() + 20, y = place[1].get<int>() + place[3].get<int>() / 2;
    return Shell("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) +
                 " sleep 0.5 click 1 sleep 0.5");
  };
  ASSERT_TRUE(Keys(window, "F1"));
  auto state = WaitForState(player, [](const nlohmann::json& s) { return s["places"].contains("orbit"); });
  ASSERT_TRUE(click(state["places"]["orbit"]));
  const std::string field = "orbit/p/Move Speed";
  state = WaitForState(player, [&](const nlohmann::json& s) { return s["places"].contains(field); });
  // An error, longer than the display is wide, is wrapped inside it.
  Command(R"({"edit": {"behavior": "orbit", "params": {"Move Speed": "fast"}}})");
  state = WaitForState(player, [&](const nlohmann::json& s) { return s["places"].contains(field + "/error"); });
  const nlohmann::json &error = state["places"][field + "/error"], &display = state["window"];
  EXPECT_LE(error[0].get<float>() + error[2].get<float>(), display[0].get<float>() + display[2].get<float>())
      << state.dump();

  ASSERT_TRUE(click(state["places"][field]));
  // Taps 0.3 s apart, each press and release together: every tap lands in a
  // frame of its own even on a loaded machine, where frames are slow.
  ASSERT_TRUE(Keys(window,
                   "--delay 300 End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace "
                   "BackSpace") &&
              Shell("xdotool type --delay 300 0:300") && Keys(window, "Return"));
  state = WaitForState(player, [](const nlohmann::json& s) { return s["edits"] == 1; });
  EXPECT_TRUE(state["field_errors"].empty()) << "the old text was not all erased: " << state.dump();
  ASSERT_TRUE(PressEscape(window));
  EXPECT_EQ(player.Wait(30), 0) << player.Log();
}

// The display as a user reads it: the live camera's readouts, every field's
// label whole in its column (the widest, "Target Referential", not cut) and
// the keys' line whole; an angle's drag slider, dragged with the mouse,
// changes its field's text as an edit.
TEST_F(PlayerHud, ReadoutsLabelsWholeAndADragSliderEdits) {
  WriteFile(dir / "orbit.json", R"({"frame_time_ms": 20,
    "objects": [{"name": "Cam", "class": "camera", "position": [0, 0, -10], "look_at": [0, 0, 0], "fov": 1.0}],
    "behaviors": [{"id": "orbit", "block": "Keyboard Camera Orbit", "owner": "Cam"}],
    "events": [{"frame": 0, "activate": "orbit/On"}]})");
  Player player({"run", dir / "orbit.json", "--window"}, dir / "log", Environment());
  const std::string window = WindowId();
  ASSERT_FALSE(window.empty()) << player.Log();
  ASSERT_TRUE(Keys(window, "F1"));
  auto state = WaitForState(player, [](const nlohmann::json& s) { return s["places"].contains("orbit"); });
  // The camera at (0, 0, -10) looking at the origin: forward +Z; 1 radian is 57.3 degrees.
  const nlohmann::json& camera = state["camera"];
  EXPECT_EQ(camera["name"], "Cam");
  EXPECT_NEAR(camera["position"][2].get<double>(), -10.0, 1e-4);
  EXPECT_NEAR(camera["forward"][2].get<double>(), 1.0, 1e-4);
  EXPECT_NEAR(camera["fov_degrees"].get<double>(), 57.2958, 1e-3);

  const nlohmann::json& header = state["places"]["orbit"];
  ASSERT_TRUE(Shell("xdotool mousemove --window " + window + " " + std::to_string(header[0].get<int>() + 20) + " " +
                    std::to_string(header[1].get<int>() + header[3].get<int>() / 2) + " sleep 0.5 click 1 sleep 0.5"));
  const std::string speed = "orbit/p/Move Speed";
  state = WaitForState(player, [&](const nlohmann::json& s) { return s["places"].contains(speed + "/drag"); });
  const nlohmann::json& display = state["window"];
  const float right = display[0].get<float>() + display[2].get<float>();
  const auto rightOf = [](const nlohmann::json& place) { return place[0].get<float>() + place[2].get<float>(); };
  int labels = 0;
  for (const auto& [key, place] : state["places"].items()) {
    if (!key.ends_with("/label")) continue;
    ++labels;
    const std::string field = key.substr(0, key.size() - 6);
    EXPECT_LE(rightOf(place), right) << key << " runs out of the display: " << state.dump();
    ASSERT_TRUE(state["places"].contains(field)) << key;
    EXPECT_LE(rightOf(place), state["places"][field][0].get<float>()) << key << " runs under its field";
  }
  EXPECT_EQ(labels, state["fields"].size()) << "a label for each field: " << state.dump();
  EXPECT_TRUE(state["places"].contains("orbit/p/Target Referential/label"));
  EXPECT_LE(rightOf(state["places"]["/keys"]), right) << state.dump();

  // Dragged 60 pixels right, the angle grows from its default of 0:100 (100 degrees).
  const nlohmann::json& drag = state["places"][speed + "/drag"];
  const int x = drag[0].get<int>() + drag[2].get<int>() / 2, y = drag[1].get<int>() + drag[3].get<int>() / 2;
  EXPECT_EQ(state["fields"][speed], "0:100");
  ASSERT_TRUE(Shell("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) +
                    " sleep 0.3 mousedown 1 sleep 0.3 mousemove --window " + window + " " + std::to_string(x + 30) +
                    " " + std::to_string(y) + " sleep 0.3 mousemove --window " + window + " " + std::to_string(x + 60) +
                    " " + std::to_string(y) + " sleep 0.3 mouseup 1"));
  state = WaitForState(player, [](const nlohmann::json& s) { return s["edits"] >= 1; });
  EXPECT_TRUE(state["field_errors"].empty()) << state.dump();
  const std::string text = state["fields"][speed];
  EXPECT_NE(text, "0:100") << state.dump();
  EXPECT_GT(std::stod(text.substr(text.find(':') + 1)) + 360.0 * std::stod(text), 100.0) << text;
  ASSERT_TRUE(PressEscape(window));
  EXPECT_EQ(player.Wait(30), 0) << player.Log();
}

// While paused, the frame slider plays the run again from its start to the
// frame chosen, with its edits and the window's keys at the frames they came:
// going back and then forward to the frame paused at gives the very camera
// the run had there. Once the run goes on from an earlier frame, what came
// after it is gone: the recording holds none of it and replays headless to
// the camera the window ended with.
TEST_F(PlayerHud, TheFrameSliderPlaysTheRunAgainToTheFrameChosen) {
  WriteFile(dir / "orbit.json", R"({"frame_time_ms": 20, "viewport": [320, 180],
    "objects": [{"name": "Cam", "class": "camera", "position": [0, 0, -10], "look_at": [0, 0, 0]},
                {"name": "Hub", "size": 2}],
    "behaviors": [{"id": "orbit", "block": "Keyboard Camera Orbit", "owner": "Cam",
                   "params": {"Target Position": "0,0,0"}, "settings": {"Returns": "FALSE", "Limits": "FALSE"}}],
    "events": [{"frame": 0, "activate": "orbit/On"}, {"frame": 0, "keys_down": "Right Arrow"}]})");
  const std::string live = dir / "live.jsonl", recording = dir / "recording.json";
  Player player({"run", dir / "orbit.json", "--window", "--trace", live, "--record", recording}, dir / "log",
                Environment());
  const std::string window = WindowId();
  ASSERT_FALSE(window.empty()) << player.Log();
  WaitForState(player, [](const nlohmann::json& s) { return s["frame"] >= 10; });
  Command(R"({"edit": {"behavior": "orbit", "params": {"Move Speed": "0:300"}}})");
  WaitForState(player, [](const nlohmann::json& s) { return s["edits"] == 1; });
  // A key of the user's: Up turns the orbit over the top.
  ASSERT_TRUE(Shell("xdotool windowfocus --sync " + window + " keydown Up sleep 0.4 keyup Up sleep 0.2"));
  ASSERT_TRUE(Keys(window, "F1 F5"));
  auto state = WaitForState(player, [](const nlohmann::json& s) { return s["paused"] == true; });
  const int pausedAt = state["frame"];
  const nlohmann::json camera = state["camera"];
  EXPECT_TRUE(state["places"].contains("/frame")) << "no frame slider while paused: " << state.dump();

  Command(R"({"seek": 5})");
  state = WaitForState(player, [](const nlohmann::json& s) { return s["frame"] == 5; });
  EXPECT_EQ(state["last_frame"], pausedAt);
  EXPECT_NE(state["camera"]["position"], camera["position"]);
  EXPECT_EQ(state["edits"], 0) << "the edit came after frame 5";
  Command(R"({"seek": )" + std::to_string(pausedAt) + "}");
  state = WaitForState(player, [&](const nlohmann::json& s) { return s["frame"] == pausedAt; });
  EXPECT_EQ(state["camera"], camera) << "frame " << pausedAt << " played again is another picture";
  EXPECT_EQ(state["edits"], 1);

  Command(R"({"seek": 5})");
  WaitForState(player, [](const nlohmann::json& s) { return s["frame"] == 5; });
  ASSERT_TRUE(Keys(window, "F5"));
  state = WaitForState(player, [](const nlohmann::json& s) { return s["frame"] >= 30; });
  EXPECT_EQ(state["last_frame"], state["frame"]);
  ASSERT_TRUE(PressEscape(window));
  ASSERT_EQ(player.Wait(30), 0) << player.Log();

  const nlohmann::json recorded = nlohmann::json::parse(ReadFile(recording));
  for (const nlohmann::json& event : recorded["events"]) {
    EXPECT_FALSE(event.contains("set")) << event.dump();
    EXPECT_FALSE(event.contains("keys_down") && event["frame"] != 0) << event.dump();
  }
  const HyplayResult replay = RunHyplay({"run", recording, "--trace", dir / "replay.jsonl"}, dir);
  ASSERT_EQ(replay.status, 0) << replay.err;
  const TraceLines windowTrace = ReadTrace(live), replayTrace = ReadTrace(dir / "replay.jsonl");
  ASSERT_FALSE(replayTrace.empty());
  const int last = replayTrace.back()["frame"];
  EXPECT_EQ(windowTrace.back()["frame"], last);
  // The window's trace goes on from each replay: its last line of a frame is the run that went on.
  const auto lastCam = std::find_if(windowTrace.rbegin(), windowTrace.rend(), [&](const nlohmann::json& line) {
    return line["frame"] == last && line.value("object", "") == "Cam";
  });
  ASSERT_NE(lastCam, windowTrace.rend());
  EXPECT_EQ(*lastCam, ObjectAt(replayTrace, last, "Cam"));
}

// A scene that no longer loads (its model file gone since the start) is not
// played again: the slider leaves the running scene as it is, and says why.
TEST_F(PlayerHud, TheFrameSliderKeepsTheSceneWhenItNoLongerLoads) {
  std::filesystem::copy_file(ExamplePath("models/signpost.gltf"), dir / "signpost.gltf");
  WriteFile(dir / "model.json", R"({"frame_time_ms": 20, "viewport": [320, 180],
    "objects": [{"name": "Cam", "class": "camera", "position": [0, 1, -5], "look_at": [0, 0.5, 0]},
                {"name": "Sign", "model": "signpost.gltf"}]})");
  Player player({"run", dir / "model.json", "--window"}, dir / "log", Environment());
  const std::string window = WindowId();
  ASSERT_FALSE(window.empty()) << player.Log();
  ASSERT_TRUE(Keys(window, "F5"));
  const int pausedAt = WaitForState(player, [](const nlohmann::json& s) { return s["paused"] == true; })["frame"];
  std::filesystem::remove(dir / "signpost.gltf");
  Command(R"({"seek": 1})");
  const auto state = WaitForState(player, [](const nlohmann::json& s) { return s["note"] != ""; });
  EXPECT_EQ(state["frame"], pausedAt);
  EXPECT_NE(state["note"].get<std::string>().find("signpost.gltf"), std::string::npos) << state.dump();
  ASSERT_TRUE(PressEscape(window));
  EXPECT_EQ(player.Wait(30), 0) << player.Log();
}

// A window made very small (1 x 1) pushes the display past its top left corner; once
// the window has room again the display is back inside it, its title bar
// within reach to drag it.
TEST_F(PlayerHud, TheDisplayComesBackIntoAWindowMadeTinyThenLarger) {
  Player player({"run", dir / "scene.json", "--window"}, dir / "log", Environment());
  const std::string window = WindowId();
  ASSERT_FALSE(window.empty()) << player.Log();
  ASSERT_TRUE(Keys(window, "F1"));
  int frame = WaitForState(player, [](const nlohmann::json& s) { return s["shown"] == true; })["frame"];
  ASSERT_TRUE(Shell("xdotool windowsize --sync " + window + " 1 1"));
  frame = WaitForState(player, [&](const nlohmann::json& s) { return s["frame"] > frame + 5; })["frame"];
  ASSERT_TRUE(Shell("xdotool windowsize --sync " + window + " 640 360"));
  const auto state = WaitForState(player, [&](const nlohmann::json& s) { return s["frame"] > frame + 5; });
  EXPECT_GE(state["window"][0], 0) << state.dump();
  EXPECT_GE(state["window"][1], 0) << state.dump();
  ASSERT_TRUE(PressEscape(window));
  EXPECT_EQ(player.Wait(30), 0) << player.Log();
}

// --watch: a scene rewritten under the running window plays from its start in
// the same window; one that cannot be loaded leaves the running scene playing,
// its error shown in the display and written once.
TEST_F(PlayerHud, WatchLoadsTheRewrittenSceneAndKeepsTheOldOneOnAnError) {
  const std::string scene = dir / "scene.json", trace = dir / "t.jsonl";
  Player player({"run", scene, "--window", "--watch", "--trace", trace}, dir / "log", Environment());
  const std::string window = WindowId();
  ASSERT_FALSE(window.empty()) << player.Log();
  WaitForState(player, [](const nlohmann::json& s) { return s["frame"] >= 5; });
  const auto rewrite = [&](const std::string& text) {
    WriteFile(scene + ".new", text);
    std::filesystem::rename(scene + ".new", scene);
  };

  rewrite(R"({"objects": [{"name": "Cam", "class": "camera"}], "behaviors": [{"id": "x", "block": "No Such Block"}]})");
  auto state = WaitForState(player, [](const nlohmann::json& s) { return s["error"] != ""; });
  EXPECT_NE(state["error"].get<std::string>().find("No Such Block"), std::string::npos) << state.dump();
  const int before = state["frame"];
  state = WaitForState(player, [&](const nlohmann::json& s) { return s["frame"] > before + 5; });
  EXPECT_NE(state["error"], "") << "the old scene runs on with the error shown";

  rewrite(R"({"objects": [{"name": "Moved", "class": "camera", "position": [0, 1, -3]}]})");
  WaitForState(player, [](const nlohmann::json& s) { return s["error"] == "" && s["frame"] >= 5; });
  ASSERT_TRUE(PressEscape(window));
  ASSERT_EQ(player.Wait(30), 0) << player.Log();

  // The trace holds the first scene, then the new one from its frame 0.
  const TraceLines lines = ReadTrace(trace);
  const auto firstMoved = std::find_if(lines.begin(), lines.end(),
                                       [](const nlohmann::json& l) { return l.value("object", "") == "Moved"; });
  ASSERT_NE(firstMoved, lines.end()) << "the trace never shows the rewritten scene";
  EXPECT_EQ((*firstMoved)["frame"], 0);
  EXPECT_EQ(ObjectAt(lines, 0, "Cam")["class"], "camera");
  const std::string log = player.Log();
  std::size_t errors = 0;
  for (std::size_t at = log.find("No Such Block"); at != std::string::npos; at = log.find("No Such Block", at + 1))
    ++errors;
  EXPECT_EQ(errors, 1u) << log;
  // On a terminal, without the display, the line says the run goes on.
  EXPECT_NE(
      log.find("No Such Block\" (hyplay blocks lists those there are); not reloaded, the running scene plays on\n"),
      std::string::npos)
      << log;
}

}  // namespace
