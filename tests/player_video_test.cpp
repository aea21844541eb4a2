// --video: MP4 (H.264) and WebM (VP9) files that FFmpeg's own probe reads
// with the frames, size and frame rate of the run, the same bytes run after
// run, written in place on a stream, and refused by any other name.
#include <fcntl.h>
#include <sys/stat.h>

#include <limits>
#include <thread>

#include "player/output/VideoFormats.h"
#include "tests/player_support.h"
#include "tests/video_probe.h"

namespace {

struct VideoCase {
  const char* name;
  const char* file;
  const char* size;
  const char* frameTimeMs;
  const char* codec;
  int width, height;
  const char* rate;
};

const VideoCase kVideos[] = {
    // 40 ms a frame is 25 frames a second.
    {"Mp4", "run.mp4", "160x90", "40", "h264", 160, 90, "25/1"},
    {"Webm", "run.webm", "160x90", "40", "vp9", 160, 90, "25/1"},
    // H.264's 4:2:0 pictures have even sides: one more pixel, the edge repeated. VP9 keeps the size.
    {"Mp4OddSides", "run.mp4", "161x91", "20", "h264", 162, 92, "50/1"},
    {"WebmOddSides", "run.webm", "161x91", "20", "vp9", 161, 91, "50/1"},
    // 16.666667 ms, as a float holds it, is 1/60 s.
    {"Mp4SixtyAFrame", "RUN.MP4", "96x54", "16.666667", "h264", 96, 54, "60/1"},
};

class PlayerVideo : public ::testing::TestWithParam<VideoCase> {};

TEST_P(PlayerVideo, FfprobeReadsTheRunsFramesSizeAndRate) {
  if (!HaveFfprobe()) GTEST_SKIP() << "no ffprobe";
  const VideoCase& c = GetParam();
  TempDir dir;
  const HyplayResult result = RunHyplay({"run", ExamplePath("tour.json"), "--frames", "12", "--size", c.size,
                                         "--frame-time", c.frameTimeMs, "--video", dir / c.file},
                                        dir, true);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("wrote " + (dir / c.file)), std::string::npos) << result.out;
  const ProbedVideo video = ProbeVideo(dir / c.file);
  ASSERT_TRUE(video.read);
  EXPECT_EQ(video.codec, c.codec);
  EXPECT_EQ(video.width, c.width);
  EXPECT_EQ(video.height, c.height);
  EXPECT_EQ(video.rate, c.rate);
  EXPECT_EQ(video.frames, 12);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{c.file});  // no temporary left beside it
}

INSTANTIATE_TEST_SUITE_P(Kinds, PlayerVideo, ::testing::ValuesIn(kVideos),
                         [](const auto& test) { return std::string(test.param.name); });

// The encoders run with fixed settings and threads: the same run gives the
// same bytes, whatever the number of workers; the quality reaches the encoder.
TEST(PlayerVideoBytes, SameRunSameBytesWhateverTheWorkers) {
  TempDir dir;
  for (const std::string ending : {".mp4", ".webm"}) {
    SCOPED_TRACE(ending);
    const auto run = [&](const std::string& name, std::vector<std::string> extra) {
      std::vector<std::string> args{"run",     ExamplePath("tour.json"), "--frames", "20", "--size", "128x72",
                                    "--video", dir / (name + ending)};
      args.insert(args.end(), extra.begin(), extra.end());
      const HyplayResult result = RunHyplay(args, dir, true);
      EXPECT_EQ(result.status, 0) << result.err;
      return ReadFile(dir / (name + ending));
    };
    const std::string one = run("one", {"--jobs", "1"});
    ASSERT_FALSE(one.empty());
    EXPECT_EQ(run("again", {"--jobs", "1"}), one);
    EXPECT_EQ(run("many", {"--jobs", "6"}), one);
    // Finer pictures take more bytes.
    EXPECT_LT(run("small", {"--video-quality", "10"}).size(), run("fine", {"--video-quality", "95"}).size());
  }
}

// An MP4 file has its index ("moov") before its pictures ("mdat"), so a
// browser plays it before it has all of it.
TEST(PlayerVideoBytes, AnMp4FileHasItsIndexFirst) {
  TempDir dir;
  const HyplayResult result = RunHyplay(
      {"run", ExamplePath("tour.json"), "--frames", "10", "--size", "96x54", "--video", dir / "run.mp4"}, dir, true);
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string bytes = ReadFile(dir / "run.mp4");
  ASSERT_NE(bytes.find("mdat"), std::string::npos);
  EXPECT_LT(bytes.find("moov"), bytes.find("mdat"));
}

// A FIFO is written in place as a stream: the MP4 in fragments (no going back
// to write its index), the WebM as it comes; what arrives is a whole video.
TEST(PlayerVideoStream, AFifoGetsAWholeVideo) {
  if (!HaveFfprobe()) GTEST_SKIP() << "no ffprobe";
  for (const std::string name : {"pipe.mp4", "pipe.webm"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    const std::string fifo = dir / name;
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = ReadFile(fifo); });
    const HyplayResult result =
        RunHyplay({"run", ExamplePath("tour.json"), "--frames", "15", "--size", "96x54", "--video", fifo}, dir, true);
    reader.join();
    ASSERT_EQ(result.status, 0) << result.err;
    WriteFile(dir / ("received." + name), received);
    const ProbedVideo video = ProbeVideo(dir / ("received." + name));
    EXPECT_TRUE(video.read);
    EXPECT_EQ(video.frames, 15);
    struct stat info {};
    EXPECT_TRUE(::stat(fifo.c_str(), &info) == 0 && S_ISFIFO(info.st_mode)) << "the FIFO was replaced";
  }
}

// The encoders are a library of their own beside hyplay: a hyplay without it
// plays every other output, and refuses a video in one line naming it.
TEST(PlayerVideoLibrary, WithoutItAVideoIsOneLineAndNothingLeft) {
  TempDir dir;
  const std::filesystem::path bin = std::filesystem::path(HyplayPath()).parent_path(), alone = dir.Path() / "bin";
  std::filesystem::create_directory(alone);
  std::filesystem::copy_file(HyplayPath(), alone / "hyplay");
  for (const char* module : {"cameras.so", "camera-rigs.so"})
    std::filesystem::create_symlink(bin / module, alone / module);
  const auto run = [&](const std::vector<std::string>& args) {
    std::vector<std::string> all{(alone / "hyplay").string()};
    all.insert(all.end(), args.begin(), args.end());
    // StartHyplay runs the built program; this copy runs through a shell, without
    // leak checks in sanitizer builds, as any run that draws (ChildEnvironment).
    std::string command = "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" ";
    for (const std::string& a : all) command += "'" + a + "' ";
    command += "> '" + (dir / "out") + "' 2> '" + (dir / "err") + "'";
    const int status = std::system(command.c_str());
    return std::pair{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(dir / "err")};
  };
  const auto [status, err] = run({"run", ExamplePath("tour.json"), "--frames", "2", "--video", dir / "run.mp4"});
  EXPECT_EQ(status, 2);
  const std::string expected =
      "hyplay: " + (alone / "libhyplay-video.so").string() + ": cannot load the video library (";
  EXPECT_EQ(err.substr(0, expected.size()), expected) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_FALSE(std::filesystem::exists(dir / "run.mp4"));
  EXPECT_EQ(run({"run", ExamplePath("tour.json"), "--frames", "2", "--gif", dir / "run.gif"}).first, 0);
}

// The frame rate is the frame time's simplest fraction near enough to it.
TEST(PlayerVideoRate, FrameDurationIsTheFrameTimesFraction) {
  const struct {
    float frameMs;
    FrameDuration seconds;
  } cases[] = {
      {20.0f, {1, 50}},
      {40.0f, {1, 25}},
      {16.666667f, {1, 60}},  // 1/60 s as a float holds it
      {33.333333f, {1, 30}},
      {30.0f, {3, 100}},  // 100/3 frames a second
      {1000.0f, {1, 1}},
      {1e8f, {100000, 1}},   // the longest
      {0.01f, {1, 100000}},  // the shortest
      {0.0f, {}},
      {0.005f, {}},
      {2e8f, {}},
      {std::numeric_limits<float>::quiet_NaN(), {}},
  };
  for (const auto& c : cases) {
    const FrameDuration got = FrameDurationOf(c.frameMs);
    EXPECT_EQ(got.num, c.seconds.num) << c.frameMs;
    EXPECT_EQ(got.den, c.seconds.den) << c.frameMs;
  }
}

}  // namespace
