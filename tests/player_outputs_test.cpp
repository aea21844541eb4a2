// Where hyplay's outputs go: a destination that is a stream (standard output,
// a pipe, a terminal) is written in place, a symbolic link is followed and
// kept, and nothing else in the directory changes.
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>

#include <thread>

#include "tests/player_support.h"

namespace {

namespace fs = std::filesystem;

// Everything readable from fd until its end; closes fd.
std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR);)
    if (n > 0) text.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  return text;
}

// The trace of basic.json written to a plain new file: what every destination must receive.
std::string ReferenceTrace() {
  static const std::string trace = [] {
    TempDir dir;
    const HyplayResult result = RunHyplay({"run", ExamplePath("basic.json"), "--trace", dir / "trace.jsonl"}, dir);
    EXPECT_EQ(result.status, 0) << result.err;
    return ReadFile(dir / "trace.jsonl");
  }();
  return trace;
}

// A destination made in dir before the run; after it, the text that reached
// it, and whether the destination is still what it was.
struct Destination {
  virtual ~Destination() = default;
  virtual std::string Make(const TempDir& dir) = 0;  // the --trace argument
  virtual int Fd3() { return -1; }
  virtual std::string Received(const TempDir& dir, const HyplayResult& result) = 0;
  virtual void CheckKept(const TempDir&) {}
};

// Read on a thread while the run writes.
struct Reader {
  std::thread thread;
  std::string text;
  void Start(const std::function<int()>& open) {
    thread = std::thread([this, open] { text = ReadAll(open()); });
  }
  std::string Join() {
    if (thread.joinable()) thread.join();
    return text;
  }
};

struct Fifo : Destination {
  Reader reader;
  std::string Make(const TempDir& dir) override {
    std::string path = dir / "fifo";
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    reader.Start([path] { return ::open(path.c_str(), O_RDONLY); });
    return path;
  }
  std::string Received(const TempDir&, const HyplayResult&) override { return reader.Join(); }
  void CheckKept(const TempDir& dir) override { EXPECT_TRUE(fs::is_fifo(dir / "fifo")); }
};

// What a shell's >(command) gives: /dev/fd/N for the write end of a pipe.
struct ProcessSubstitution : Destination {
  Reader reader;
  int writeEnd = -1;
  std::string Make(const TempDir&) override {
    int ends[2];
    EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    writeEnd = ends[1];
    reader.Start([readEnd = ends[0]] { return readEnd; });
    return "/dev/fd/3";
  }
  int Fd3() override { return writeEnd; }
  std::string Received(const TempDir&, const HyplayResult&) override {
    ::close(writeEnd);
    return reader.Join();
  }
};

// A character device: the terminal side of a pseudo-terminal in raw mode.
struct Terminal : Destination {
  Reader reader;
  std::string Make(const TempDir&) override {
    int controller = -1;
    char name[256] = {};
    termios raw{};
    ::cfmakeraw(&raw);
    EXPECT_EQ(::openpty(&controller, &terminal, name, &raw, nullptr), 0);
    reader.Start([controller] { return controller; });  // read() ends with EIO once no one holds the terminal
    path = name;
    return path;
  }
  std::string Received(const TempDir&, const HyplayResult&) override {
    EXPECT_TRUE(fs::is_character_file(path));
    ::close(terminal);
    return reader.Join();
  }
  std::string path;
  int terminal = -1;
};

struct LinkToFile : Destination {
  bool dangling = false;
  explicit LinkToFile(bool d) : dangling(d) {}
  std::string Make(const TempDir& dir) override {
    fs::create_directory(dir / "real");
    if (!dangling) WriteFile(dir / "real/trace.jsonl", "old");
    fs::create_symlink("real/trace.jsonl", dir / "link.jsonl");
    return dir / "link.jsonl";
  }
  std::string Received(const TempDir& dir, const HyplayResult&) override { return ReadFile(dir / "real/trace.jsonl"); }
  void CheckKept(const TempDir& dir) override {
    EXPECT_TRUE(fs::is_symlink(dir / "link.jsonl"));
    EXPECT_EQ(fs::read_symlink(dir / "link.jsonl"), "real/trace.jsonl");
    EXPECT_EQ((std::vector<std::string>{"link.jsonl", "real"}), dir.Entries());
    EXPECT_EQ(fs::directory_iterator(dir / "real")->path().filename(), "trace.jsonl");  // no temporary beside it
  }
};

// Standard output, by "-" or by name: the summary moves to standard error.
struct StandardOutput : Destination {
  std::string name;
  explicit StandardOutput(std::string n) : name(std::move(n)) {}
  std::string Make(const TempDir&) override { return name; }
  std::string Received(const TempDir&, const HyplayResult& result) override {
    EXPECT_NE(result.err.find("frames of 20 ms"), std::string::npos) << result.err;
    return result.out;
  }
};

struct DestinationCase {
  const char* name;
  std::function<std::unique_ptr<Destination>()> make;
};

const DestinationCase kDestinations[] = {
    {"Fifo", [] { return std::make_unique<Fifo>(); }},
    {"ProcessSubstitution", [] { return std::make_unique<ProcessSubstitution>(); }},
    {"Terminal", [] { return std::make_unique<Terminal>(); }},
    {"SymlinkToAFile", [] { return std::make_unique<LinkToFile>(false); }},
    {"DanglingSymlink", [] { return std::make_unique<LinkToFile>(true); }},
    {"Dash", [] { return std::make_unique<StandardOutput>("-"); }},
    {"DevStdout", [] { return std::make_unique<StandardOutput>("/dev/stdout"); }},
};

class PlayerTraceDestination : public ::testing::TestWithParam<DestinationCase> {};

TEST_P(PlayerTraceDestination, GetsTheWholeTraceAndStaysWhatItWas) {
  TempDir dir;
  const std::unique_ptr<Destination> destination = GetParam().make();
  const std::string trace = destination->Make(dir);
  ChildSetup setup;
  setup.fd3 = destination->Fd3();
  const HyplayResult result = RunHyplay({"run", ExamplePath("basic.json"), "--trace", trace}, dir, setup);
  EXPECT_EQ(result.status, 0) << result.err;
  const std::string received = destination->Received(dir, result);
  EXPECT_EQ(received.size(), ReferenceTrace().size());
  EXPECT_TRUE(received == ReferenceTrace());
  destination->CheckKept(dir);
  for (const std::string& entry : dir.Entries()) EXPECT_EQ(entry.find(".hyplay-"), std::string::npos) << entry;
}

INSTANTIATE_TEST_SUITE_P(Kinds, PlayerTraceDestination, ::testing::ValuesIn(kDestinations),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(PlayerSceneFromStandardInput, DashReadsTheScene) {
  TempDir dir;
  ChildSetup setup;
  setup.stdinFile = ExamplePath("basic.json");
  const HyplayResult result = RunHyplay({"run", "-", "--trace", dir / "trace.jsonl"}, dir, setup);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ReadFile(dir / "trace.jsonl"), ReferenceTrace());
}

}  // namespace

namespace {

// Waits up to 30 s for an entry whose name holds part to appear in the directory.
bool AppearsIn(const fs::path& dir, const std::string& part) {
  for (int i = 0; i < 3000; ++i) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec))
      if (entry.path().filename().string().find(part) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

struct StopCase {
  const char* name;
  int signalNumber;
  const char* signalName;
  int status;  // 128 + the signal's number
};

const StopCase kStops[] = {
    {"Interrupt", SIGINT, "SIGINT", 130},
    {"Terminate", SIGTERM, "SIGTERM", 143},
    {"HangUp", SIGHUP, "SIGHUP", 129},
};

class PlayerStopSignal : public ::testing::TestWithParam<StopCase> {};

// A run of every kind of output, stopped once its pictures are being written:
// it ends at the end of a frame, exits 128 + the signal and leaves nothing.
TEST_P(PlayerStopSignal, EndsTheRunAndLeavesNothing) {
  TempDir dir;
  ChildSetup setup;
  setup.openGl = true;
  const pid_t pid = StartHyplay({"run", ExamplePath("tour.json"), "--frames", "100000000", "--trace",
                                 dir / "trace.jsonl", "--plot", dir / "plot.svg", "--gif", dir / "run.gif", "--video",
                                 dir / "run.webm", "--out", dir / "frames", "--png-every", "1"},
                                dir, setup);
  ASSERT_GT(pid, 0);
  EXPECT_TRUE(AppearsIn(dir / "frames", ".frame_000001.png.hyplay-"));
  ::kill(pid, GetParam().signalNumber);
  const HyplayResult result = FinishHyplay(pid, dir);
  EXPECT_EQ(result.status, GetParam().status) << result.err;
  EXPECT_EQ(result.err.rfind(std::string("hyplay: ") + GetParam().signalName + ": stopped after ", 0), 0u)
      << result.err;
  EXPECT_NE(result.err.find("no output written"), std::string::npos) << result.err;
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"frames"});
  EXPECT_TRUE(fs::is_empty(dir / "frames"));
}

INSTANTIATE_TEST_SUITE_P(Signals, PlayerStopSignal, ::testing::ValuesIn(kStops),
                         [](const auto& test) { return std::string(test.param.name); });

// Before its first frame a run may wait on a FIFO or a silent pipe: one
// signal still ends it at once, with nothing written.
struct WaitCase {
  const char* name;
  const char* where;  // "scene": the scene is a FIFO no one writes; "stdin": "-" from one held open; "trace"
  int signalNumber;
  const char* signalName;
};

const WaitCase kWaits[] = {
    {"SceneFromAFifo", "scene", SIGINT, "SIGINT"},
    {"SceneFromASilentPipe", "stdin", SIGTERM, "SIGTERM"},
    {"TraceIntoAFifo", "trace", SIGINT, "SIGINT"},
};

// Whether the process came to wait in the kernel for the other end of a pipe, within 10 s.
bool WaitsOnAPipe(pid_t pid) {
  for (int i = 0; i < 1000; ++i) {
    const std::string wchan = ReadFile("/proc/" + std::to_string(pid) + "/wchan");
    if (wchan.find("pipe") != std::string::npos || wchan.find("partner") != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

class PlayerSignalWhileWaiting : public ::testing::TestWithParam<WaitCase> {};

TEST_P(PlayerSignalWhileWaiting, EndsTheRunAtOnce) {
  TempDir dir;
  const std::string fifo = dir / "fifo", where = GetParam().where;
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ChildSetup setup;
  std::vector<std::string> args{"run", where == "scene" ? fifo : ExamplePath("basic.json")};
  int writer = -1;  // holds the FIFO open, so standard input opens and then stays silent
  if (where == "stdin") {
    writer = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    setup.stdinFile = fifo;
    args[1] = "-";
  }
  if (where == "trace") args.insert(args.end(), {"--trace", fifo});
  const pid_t pid = StartHyplay(args, dir, setup);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitsOnAPipe(pid));
  ::kill(pid, GetParam().signalNumber);
  // One signal is enough: a run still there after 10 s did not hear it.
  bool ended = false;
  for (int i = 0; i < 1000 && !ended; ++i) {
    siginfo_t info{};
    ended = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!ended) ::kill(pid, SIGKILL);
  const HyplayResult result = FinishHyplay(pid, dir);
  if (writer >= 0) ::close(writer);
  ASSERT_TRUE(ended) << "the run went on after " << GetParam().signalName;
  EXPECT_EQ(result.status, 128 + GetParam().signalNumber) << result.err;
  EXPECT_EQ(result.err,
            std::string("hyplay: ") + GetParam().signalName + ": stopped before the first frame; no output written\n");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"fifo"});
}

INSTANTIATE_TEST_SUITE_P(Signals, PlayerSignalWhileWaiting, ::testing::ValuesIn(kWaits),
                         [](const auto& test) { return std::string(test.param.name); });

// A glTF of one triangle at the end of a chain of nodes, slow to load: a
// signal while it loads ends the run at once (or, once loading is quick, at
// the end of a frame); never after the whole load.
std::string ChainedTriangle(int nodes) {
  std::string chain;
  for (int i = 0; i + 1 < nodes; ++i)
    chain += R"({"children": [)" + std::to_string(i + 1) + R"(], "translation": [0, 0.001, 0]}, )";
  return R"({"asset": {"version": "2.0"},
    "buffers": [{"uri": "data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA",
                 "byteLength": 36}],
    "bufferViews": [{"buffer": 0, "byteLength": 36}],
    "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3",
                   "min": [0, 0, 0], "max": [1, 1, 0]}],
    "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}],
    "nodes": [)" +
         chain + R"({"mesh": 0}], "scenes": [{"nodes": [0]}], "scene": 0})";
}

TEST(PlayerSignalWhileLoading, ASlowModelStopsAtOnce) {
  TempDir dir;
  WriteFile(dir / "chain.gltf", ChainedTriangle(1500));
  WriteFile(dir / "scene.json", R"({"frames": 100000000, "objects": [{"name": "Cam", "class": "camera"},
                                     {"name": "Chain", "model": "chain.gltf"}]})");
  const pid_t pid = StartHyplay({"run", dir / "scene.json"}, dir);
  ASSERT_GT(pid, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ::kill(pid, SIGINT);
  bool ended = false;
  for (int i = 0; i < 500 && !ended; ++i) {
    siginfo_t info{};
    ended = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!ended) ::kill(pid, SIGKILL);
  const HyplayResult result = FinishHyplay(pid, dir);
  ASSERT_TRUE(ended) << "the run went on loading after SIGINT";
  EXPECT_EQ(result.status, 130) << result.err;
  EXPECT_EQ(result.err.rfind("hyplay: SIGINT: stopped ", 0), 0u) << result.err;
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"chain.gltf", "scene.json"}));
}

}  // namespace

namespace {

// When this process started, as the temporaries' names give it: field 22 of /proc/self/stat.
std::string OwnStart() {
  const std::string stat = ReadFile("/proc/self/stat");
  std::istringstream fields(stat.substr(stat.rfind(')') + 1));
  std::string field;
  for (int i = 3; i <= 22; ++i) fields >> field;
  return field;
}

// A process id that no process has: a child's, once it has been waited for.
pid_t DeadPid() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

// kill -9 leaves its temporaries; they are hidden, never taken for results,
// and the next run into the same place removes them.
TEST(PlayerStaleTemporaries, AKilledRunsTemporariesGoWithTheNextRun) {
  TempDir dir;
  const std::vector<std::string> args{"run",     ExamplePath("tour.json"), "--frames", "100000000",
                                      "--trace", dir / "trace.jsonl",      "--plot",   dir / "plot.svg"};
  const pid_t pid = StartHyplay(args, dir);
  ASSERT_TRUE(AppearsIn(dir.Path(), ".plot.svg.hyplay-"));
  ::kill(pid, SIGKILL);
  EXPECT_EQ(FinishHyplay(pid, dir).status, 128 + SIGKILL);
  const std::vector<std::string> left = dir.Entries();
  EXPECT_EQ(left.size(), 2u);
  for (const std::string& name : left) EXPECT_TRUE(name[0] == '.' && name.ends_with(".tmp")) << name;

  std::vector<std::string> again = args;
  again[3] = "3";
  EXPECT_EQ(RunHyplay(again, dir).status, 0);
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"plot.svg", "trace.jsonl"}));
}

// Only our pattern, only when its writer is gone.
TEST(PlayerStaleTemporaries, OnlyOursWithTheirWriterGoneAreRemoved) {
  TempDir dir;
  const std::string dead = std::to_string(DeadPid()), self = std::to_string(::getpid());
  struct Row {
    std::string name;
    bool kept;
  };
  const Row rows[] = {
      {".trace.jsonl.hyplay-" + dead + "-1234-a1B2c3.tmp", false},               // no such process
      {".trace.jsonl.hyplay-" + self + "-1-a1B2c3.tmp", false},                  // its id now another process's
      {".trace.jsonl.hyplay-" + self + "-" + OwnStart() + "-a1B2c3.tmp", true},  // a run still writing
      {"trace.jsonl.hyplay-" + dead + "-1234-a1B2c3.tmp", true},                 // not hidden: not ours
      {".trace.jsonl.hyplay-" + dead + "-1234-a1B2.tmp", true},                  // random part not six
      {".trace.jsonl.hyplay-" + dead + "-x-a1B2c3.tmp", true},                   // no start time
      {".trace.jsonl.tmp-" + dead + "-0", true},                                 // another pattern
  };
  std::vector<std::string> expected{"trace.jsonl"};
  for (const Row& row : rows) {
    WriteFile(dir / row.name, "partial");
    if (row.kept) expected.push_back(row.name);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(RunHyplay({"run", ExamplePath("basic.json"), "--trace", dir / "trace.jsonl"}, dir).status, 0);
  EXPECT_EQ(dir.Entries(), expected);
}

}  // namespace

namespace {

// Pictures of an earlier run in the --out directory go when this run's are
// put in place; only names of the pattern this run writes are touched.
TEST(PlayerOldPictures, AreReplacedNotMixed) {
  TempDir dir;
  const fs::path frames = dir.Path() / "frames";
  fs::create_directory(frames);
  const char* removed[] = {"frame_000099.png", "frame_1000000.png"};  // ours: six digits, or more without a 0 first
  const char* kept[] = {"frame_1.png", "frame_0000100.png", "frame_000001.png.bak", "frame_000002.PNG", "notes.txt"};
  for (const char* name : removed) WriteFile(frames / name, "old");
  for (const char* name : kept) WriteFile(frames / name, "old");
  WriteFile(frames / "frame_000000.png", "old");  // this run writes it anew
  WriteFile(dir / "elsewhere.png", "old");
  fs::create_symlink("../elsewhere.png", frames / "frame_000098.png");  // a link is not a picture of ours

  const HyplayResult result =
      RunHyplay({"run", ExamplePath("montage.json"), "--out", frames.string(), "--png-every", "25"}, dir, true);
  ASSERT_EQ(result.status, 0) << result.err;
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(frames)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  // Frames 0, 25 and 50 of 60, and what is not of the pattern.
  EXPECT_EQ(names, (std::vector<std::string>{"frame_000000.png", "frame_000001.png.bak", "frame_000002.PNG",
                                             "frame_0000100.png", "frame_000025.png", "frame_000050.png",
                                             "frame_000098.png", "frame_1.png", "notes.txt"}));
  EXPECT_EQ(ReadFile(frames / "frame_000000.png").substr(1, 3), "PNG");
  EXPECT_EQ(ReadFile(dir / "elsewhere.png"), "old");
}

}  // namespace

namespace {

// No OpenGL (EGL finds no driver): one line, exit 1, and the outputs reserved
// before the device was opened are gone.
TEST(PlayerPlatformFailure, NoOpenGlLeavesNothing) {
  TempDir dir;
  ::setenv("__EGL_VENDOR_LIBRARY_FILENAMES", (dir / "none.json").c_str(), 1);
  const HyplayResult result = RunHyplay({"run", ExamplePath("basic.json"), "--trace", dir / "trace.jsonl", "--plot",
                                         dir / "plot.svg", "--out", dir / "frames"},
                                        dir, true);
  ::unsetenv("__EGL_VENDOR_LIBRARY_FILENAMES");
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  EXPECT_EQ(result.err.rfind("hyplay: ", 0), 0u) << result.err;
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"frames"});  // the picture directory it made stays
  EXPECT_TRUE(fs::is_empty(dir / "frames"));
}

}  // namespace

namespace {

// A loop of links leads to no file: the output is refused and the links stay.
TEST(PlayerLinkLoop, IsRefusedAndKept) {
  TempDir dir;
  fs::create_symlink("l2", dir / "l1");
  fs::create_symlink("l1", dir / "l2");
  const HyplayResult result = RunHyplay({"run", ExamplePath("basic.json"), "--trace", dir / "l1"}, dir);
  EXPECT_EQ(result.status, 2) << result.err;
  EXPECT_EQ(result.err, "hyplay: " + (dir / "l1") + ": cannot write (Too many levels of symbolic links)\n");
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"l1", "l2"}));
  EXPECT_EQ(fs::read_symlink(dir / "l1"), "l2");
  EXPECT_EQ(fs::read_symlink(dir / "l2"), "l1");
}

}  // namespace

namespace {

// Memory that runs out (made to, from a point of the run on: see
// player/AllocationFaults.h) ends the run with one line and exit 1, every
// temporary removed; the scene's document, whole or half built by the
// parser, is freed without allocating.
TEST(PlayerOutOfMemory, EndsWithOneLineAndLeavesNothing) {
  for (const char* point : {"parse", "scene", "frame"}) {
    SCOPED_TRACE(point);
    TempDir dir;
    ::setenv("HYPLAY_TEST_FAIL_ALLOCATIONS", point, 1);
    const HyplayResult result =
        RunHyplay({"run", ExamplePath("basic.json"), "--trace", dir / "t.jsonl", "--plot", dir / "p.svg"}, dir);
    ::unsetenv("HYPLAY_TEST_FAIL_ALLOCATIONS");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "hyplay: out of memory\n");
    EXPECT_TRUE(dir.Entries().empty());
  }
}

// Under a real limit on the address space, wherever the memory runs out (in
// the JSON parser, the scene's building or the run), the run ends with the
// one line or succeeds; never an abort from a destructor that allocates.
// Sanitizer builds keep a shadow of the address space a limit would cut.
TEST(PlayerOutOfMemory, UnderALimitOnTheAddressSpace) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's shadow memory needs the address space";
#else
  TempDir dir;
  std::string objects = R"({"name": "Cam", "class": "camera"})";
  for (int i = 0; i < 100000; ++i)
    objects += R"(, {"name": "O)" + std::to_string(i) + R"(", "comment": [[1, 2, [3, 4]], [1, 2, [3, 4]]]})";
  WriteFile(dir / "scene.json", R"({"frames": 1, "objects": [)" + objects + "]}");
  for (rlim_t megabytes = 100; megabytes <= 180; megabytes += 5) {
    SCOPED_TRACE(megabytes);
    ChildSetup setup;
    setup.addressSpace = megabytes << 20;
    const HyplayResult result = RunHyplay(
        {"run", dir / "scene.json", "--max-scene-bytes", "100000000", "--trace", dir / "t.jsonl"}, dir, setup);
    if (result.status == 0) continue;
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "hyplay: out of memory\n");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"scene.json"});
  }
#endif
}
}  // namespace

namespace {

// A full disk: the message names the user's file, never our temporary, and
// gives the system's reason; nothing is left behind.
struct FullCase {
  const char* name;
  const char* option;
  const char* destination;  // "@" is the test directory
  rlim_t file_size;         // RLIMIT_FSIZE for the run (0: none), which gives EFBIG
  const char* reason;
  int frames = 0;           // --frames (0: the scene's): a long trace fails while the run goes on
  bool closedPipe = false;  // descriptor 3 is a pipe no one reads, as `| head -c 100` leaves
  const char* linkTo = "";  // the destination is made a symbolic link to this (a video's name needs its ending)
};

const FullCase kFull[] = {
    {"LongTraceOnDevFull", "--trace", "/dev/full", 0, "No space left on device", 3000},
    {"LongTraceIntoAClosedPipe", "--trace", "/dev/fd/3", 0, "Broken pipe", 3000, true},
    {"TraceOnDevFull", "--trace", "/dev/full", 0, "No space left on device"},
    {"PlotOnDevFull", "--plot", "/dev/full", 0, "No space left on device"},
    {"GifOnDevFull", "--gif", "/dev/full", 0, "No space left on device"},
    {"TraceOverTheFileSizeLimit", "--trace", "@/trace.jsonl", 256, "File too large"},
    {"PlotOverTheFileSizeLimit", "--plot", "@/plot.svg", 256, "File too large"},
    {"GifOverTheFileSizeLimit", "--gif", "@/run.gif", 256, "File too large"},
    {"PngOverTheFileSizeLimit", "--out", "@", 256, "File too large"},
    {.name = "Mp4OnDevFull",
     .option = "--video",
     .destination = "@/full.mp4",
     .file_size = 0,
     .reason = "No space left on device",
     .linkTo = "/dev/full"},
    {.name = "WebmIntoAClosedPipe",
     .option = "--video",
     .destination = "@/closed.webm",
     .file_size = 0,
     .reason = "Broken pipe",
     .closedPipe = true,
     .linkTo = "/dev/fd/3"},
    {"Mp4OverTheFileSizeLimit", "--video", "@/run.mp4", 4096, "File too large"},
    {"WebmOverTheFileSizeLimit", "--video", "@/run.webm", 4096, "File too large"},
};

class PlayerDiskFull : public ::testing::TestWithParam<FullCase> {};

TEST_P(PlayerDiskFull, NamesTheFileAndTheReason) {
  TempDir dir;
  std::string destination = GetParam().destination;
  if (destination[0] == '@') destination = dir.Path().string() + destination.substr(1);
  ChildSetup setup;
  setup.openGl = true;
  setup.file_size = GetParam().file_size;
  std::vector<std::string> args{"run", ExamplePath("basic.json"), GetParam().option, destination};
  if (GetParam().frames) args.insert(args.end(), {"--frames", std::to_string(GetParam().frames)});
  if (*GetParam().linkTo) fs::create_symlink(GetParam().linkTo, destination);
  int pipeEnds[2] = {-1, -1};
  if (GetParam().closedPipe) {
    ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
    ::close(pipeEnds[0]);
    setup.fd3 = pipeEnds[1];
  }
  const HyplayResult result = RunHyplay(args, dir, setup);
  if (GetParam().closedPipe) ::close(pipeEnds[1]);
  EXPECT_EQ(result.status, 2) << result.err;
  // With pictures, the last frame's alone: basic.json runs 80 frames.
  const std::string file = std::string(GetParam().option) == "--out" ? destination + "/frame_000079.png" : destination;
  EXPECT_EQ(result.err, "hyplay: " + file + ": cannot write (" + GetParam().reason + ")\n");
  if (*GetParam().linkTo) {
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{fs::path(destination).filename()});
  } else {
    EXPECT_TRUE(dir.Entries().empty()) << dir.Entries().front();
  }
}

// hyplay graph writes through the same path: a closed pipe or a full disk is exit 2 with the reason.
TEST(PlayerGraphOutput, AFailedWriteSaysWhyAndExitsTwo) {
  TempDir dir;
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  ::close(ends[0]);
  ChildSetup setup;
  setup.fd3 = ends[1];
  const HyplayResult piped = RunHyplay({"graph", ExamplePath("tour.json"), "-o", "/dev/fd/3"}, dir, setup);
  ::close(ends[1]);
  EXPECT_EQ(piped.status, 2) << piped.err;
  EXPECT_EQ(piped.err, "hyplay: /dev/fd/3: cannot write (Broken pipe)\n");
  const HyplayResult full = RunHyplay({"graph", ExamplePath("tour.json"), "-o", "/dev/full"}, dir);
  EXPECT_EQ(full.status, 2) << full.err;
  EXPECT_EQ(full.err, "hyplay: /dev/full: cannot write (No space left on device)\n");
}

INSTANTIATE_TEST_SUITE_P(Outputs, PlayerDiskFull, ::testing::ValuesIn(kFull),
                         [](const auto& test) { return std::string(test.param.name); });

// What hyplay writes to its standard streams is an output too: a summary or a
// catalogue that cannot be written ends in exit 2, with the reason where the
// standard error still takes it.
TEST(PlayerStandardStreams, AFailedWriteExitsTwo) {
  struct Case {
    std::vector<std::string> args;
    const char* stdoutFile = "";
    const char* stderrFile = "";
    const char* err;
  };
  const Case cases[] = {
      {.args = {"run", ExamplePath("basic.json")},
       .stdoutFile = "/dev/full",
       .err = "hyplay: -: cannot write (No space left on device)\n"},
      {.args = {"blocks"}, .stdoutFile = "/dev/full", .err = "hyplay: -: cannot write (No space left on device)\n"},
      // The trace takes the standard output, so the summary goes to the full standard error.
      {.args = {"run", ExamplePath("basic.json"), "--trace", "-"}, .stderrFile = "/dev/full", .err = ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + (c.args.size() > 2 ? " " + c.args.back() : std::string()));
    TempDir dir;
    ChildSetup setup;
    setup.openGl = true;
    setup.stdoutFile = c.stdoutFile;
    setup.stderrFile = c.stderrFile;
    const HyplayResult result = RunHyplay(c.args, dir, setup);
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_EQ(result.err, c.err);
  }
}

}  // namespace
