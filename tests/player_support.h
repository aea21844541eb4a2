// Running the built hyplay binary from tests, and reading what it wrote.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

extern char** environ;

struct HyplayResult {
  int status = -1;
  std::string out, err;
};

inline std::string HyplayPath() { return std::string(HY_BINARY_DIR) + "/bin/hyplay"; }
inline std::string ExamplePath(const std::string& name) { return std::string(HY_SOURCE_DIR) + "/examples/" + name; }

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The frame the window is at, asked through the player's test commands
// (HYPLAY_TEST_COMMANDS); -1 when it gives no answer within 30 s.
inline int WindowFrame(const std::string& commands, const std::string& state) {
  std::filesystem::remove(state);
  WriteFile(commands + ".new", R"({"state": ")" + state + "\"}\n");
  std::filesystem::rename(commands + ".new", commands);
  for (int wait = 0; wait < 1500 && !std::filesystem::exists(state); ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (!std::filesystem::exists(state)) return -1;
  return nlohmann::json::parse(ReadFile(state)).value("frame", -1);
}

// A fresh directory, removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "hyplay-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  // Names of the entries in the directory, sorted.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path path_;
};

// The environment for a child process. With openGl, leak checking is off in
// sanitizer builds: the OpenGL driver is unloaded with blocks it never frees,
// which would fail the run at exit without any fault of ours.
inline std::vector<std::string> ChildEnvironment(bool openGl) {
  std::vector<std::string> env;
  std::string asan = "ASAN_OPTIONS=";
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (entry.rfind("ASAN_OPTIONS=", 0) == 0) asan = entry + ":";
    else env.push_back(entry);
  }
  if (openGl) env.push_back(asan + "detect_leaks=0");
  else if (asan != "ASAN_OPTIONS=") env.push_back(asan.substr(0, asan.size() - 1));
  return env;
}

inline std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// What a child hyplay gets besides its arguments.
struct ChildSetup {
  bool openGl = false;      // the run draws (pictures, a window)
  int fd3 = -1;             // its descriptor 3, as a shell's >(command) passes /dev/fd/3
  std::string stdinFile;    // read as its standard input (none: the test's)
  rlim_t addressSpace = 0;  // RLIMIT_AS in bytes (0: unchanged)
  rlim_t file_size = 0;     // RLIMIT_FSIZE in bytes, with SIGXFSZ ignored (0: unchanged)
  // Its standard output or error opened on this file (/dev/full, say) in place of the captured one.
  std::string stdoutFile, stderrFile;
};

// Starts hyplay with the arguments; stdout and stderr go to files in dir.
// Returns the process id, or -1.
inline pid_t StartHyplay(const std::vector<std::string>& args, const TempDir& dir, const ChildSetup& setup = {}) {
  const std::string outPath = dir / ".stdout", errPath = dir / ".stderr";
  const std::string program = HyplayPath();
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> env = ChildEnvironment(setup.openGl);
  std::vector<char*> envp = Pointers(env);
  // Between fork and exec only async-signal-safe calls.
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  const char* outFile = setup.stdoutFile.empty() ? outPath.c_str() : setup.stdoutFile.c_str();
  const char* errFile = setup.stderrFile.empty() ? errPath.c_str() : setup.stderrFile.c_str();
  const int out = ::open(outFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int err = ::open(errFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0 || err < 0 || ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0) ::_exit(126);
  if (!setup.stdinFile.empty()) {
    const int in = ::open(setup.stdinFile.c_str(), O_RDONLY);
    if (in < 0 || ::dup2(in, STDIN_FILENO) < 0) ::_exit(126);
  }
  if (setup.fd3 >= 0 && ::dup2(setup.fd3, 3) < 0) ::_exit(126);
  if (setup.addressSpace) {
    const rlimit limit{setup.addressSpace, setup.addressSpace};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
  }
  if (setup.file_size) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{setup.file_size, setup.file_size};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
  }
  ::execve(program.c_str(), argv.data(), envp.data());
  ::_exit(127);
}

// Waits for a hyplay started in dir and reads what it wrote. status is the
// exit status, or 128 + the signal that ended it.
inline HyplayResult FinishHyplay(pid_t pid, const TempDir& dir) {
  HyplayResult result;
  int status = 0;
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid)
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
  const std::string outPath = dir / ".stdout", errPath = dir / ".stderr";
  result.out = ReadFile(outPath);
  result.err = ReadFile(errPath);
  std::filesystem::remove(outPath);
  std::filesystem::remove(errPath);
  return result;
}

// Runs hyplay with the arguments; stdout and stderr are captured through files
// in dir. openGl: the run draws (pictures, a window).
inline HyplayResult RunHyplay(const std::vector<std::string>& args, const TempDir& dir, bool openGl = false) {
  ChildSetup setup;
  setup.openGl = openGl;
  return FinishHyplay(StartHyplay(args, dir, setup), dir);
}

inline HyplayResult RunHyplay(const std::vector<std::string>& args, const TempDir& dir, const ChildSetup& setup) {
  return FinishHyplay(StartHyplay(args, dir, setup), dir);
}

using TraceLines = std::vector<nlohmann::json>;

inline TraceLines ReadTrace(const std::string& path) {
  TraceLines lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

// The trace line of an object in a frame; fails the test when there is none.
inline nlohmann::json ObjectAt(const TraceLines& trace, int frame, const std::string& object) {
  for (const auto& line : trace)
    if (line["frame"] == frame && line.value("object", "") == object) return line;
  ADD_FAILURE() << "no line for " << object << " in frame " << frame;
  return nlohmann::json::object();
}

inline std::string ActiveCameraAt(const TraceLines& trace, int frame) {
  for (const auto& line : trace)
    if (line["frame"] == frame && line.contains("active_camera"))
      return line["active_camera"].is_null() ? "" : line["active_camera"].get<std::string>();
  ADD_FAILURE() << "no active camera line in frame " << frame;
  return {};
}

// Lines of one behaviour holding the key (result, output, param), in order.
inline TraceLines BehaviorLines(const TraceLines& trace, const std::string& behavior, const std::string& key) {
  TraceLines lines;
  for (const auto& line : trace)
    if (line.value("behavior", "") == behavior && line.contains(key)) lines.push_back(line);
  return lines;
}

// Frames in which the behaviour fired the output.
inline std::vector<int> FiredFrames(const TraceLines& trace, const std::string& behavior, const std::string& output) {
  std::vector<int> frames;
  for (const auto& line : BehaviorLines(trace, behavior, "output"))
    if (line["output"] == output) frames.push_back(line["frame"].get<int>());
  return frames;
}
