// The pictures a run writes, read back as a viewer reads them: a GIF frame
// looks like the PNG of the same frame, and the GIF plays at scene time.
#include <gif_lib.h>
#include <png.h>

#include <array>
#include <cmath>
#include <numeric>

#include "player/output/GifSchedule.h"
#include "player/output/Image.h"
#include "tests/player_support.h"
#include "tests/support/PngRead.h"
#include "tests/video_probe.h"

namespace {

using Mean = std::array<double, 3>;

Mean MeanColour(const RgbaImage& image) {
  Mean sum{};
  for (std::size_t i = 0; i < image.pixels.size(); i += 4)
    for (std::size_t c = 0; c < 3; ++c) sum[c] += image.pixels[i + c];
  const double count = static_cast<double>(image.pixels.size()) / 4.0;
  for (double& s : sum) s /= count;
  return sum;
}

// A GIF as a viewer shows it: every frame drawn over the last (frames here
// are opaque and cover the screen), in its own colour map or the global one,
// with its delay in hundredths of a second.
struct GifFrames {
  std::vector<RgbaImage> frames;
  std::vector<int> delays;
};

GifFrames ReadGif(const std::string& path) {
  GifFrames gif;
  int error = 0;
  GifFileType* file = DGifOpenFileName(path.c_str(), &error);
  if (!file) {
    ADD_FAILURE() << path << ": " << GifErrorString(error);
    return gif;
  }
  if (DGifSlurp(file) != GIF_OK) ADD_FAILURE() << path << ": " << GifErrorString(file->Error);
  for (int f = 0; f < file->ImageCount; ++f) {
    const SavedImage& saved = file->SavedImages[f];
    const ColorMapObject* map = saved.ImageDesc.ColorMap ? saved.ImageDesc.ColorMap : file->SColorMap;
    EXPECT_TRUE(map) << "frame " << f << " has no colour map";
    EXPECT_EQ(saved.ImageDesc.Width * saved.ImageDesc.Height, file->SWidth * file->SHeight);
    if (!map) break;
    RgbaImage image{file->SWidth, file->SHeight, {}};
    for (int i = 0; i < image.width * image.height; ++i) {
      const GifColorType c = map->Colors[saved.RasterBits[i] % map->ColorCount];
      image.pixels.insert(image.pixels.end(), {c.Red, c.Green, c.Blue, 255});
    }
    gif.frames.push_back(std::move(image));
    GraphicsControlBlock control{};
    DGifSavedExtensionToGCB(file, f, &control);
    gif.delays.push_back(control.DelayTime);
  }
  DGifCloseFile(file, &error);
  return gif;
}

// fx.json tints its camera red (the filter's default, added) from frame 0 and
// blends blue over it (Hard Light) from frame 50: colours a fixed palette
// loses, the red to grey and the blue towards teal.
TEST(PlayerPictures, GifFramesKeepTheColoursOfThePngFrames) {
  TempDir dir;
  const std::string out = dir / "frames", gif = dir / "run.gif";
  const HyplayResult result = RunHyplay({"run", ExamplePath("fx.json"), "--frames", "51", "--out", out, "--png-every",
                                         "50", "--gif", gif, "--gif-every", "50"},
                                        dir, true);
  ASSERT_EQ(result.status, 0) << result.err;
  const GifFrames frames = ReadGif(gif);
  ASSERT_EQ(frames.frames.size(), 2u);  // frames 0 and 50
  const int shown[] = {0, 50};
  for (std::size_t i = 0; i < 2; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame_%06d.png", shown[i]);
    const Mean want = MeanColour(ReadPng(out + name));
    const Mean got = MeanColour(frames.frames[i]);
    for (std::size_t c = 0; c < 3; ++c)
      EXPECT_NEAR(got[c], want[c], 3.0) << "frame " << shown[i] << ", channel "
                                        << "RGB"[c];
  }
}

// The mean colour of each quarter of a picture: a picture turned over or
// with its channels swapped differs from the original in them.
std::array<Mean, 4> QuarterColours(const RgbaImage& image) {
  std::array<Mean, 4> quarters{};
  std::array<int, 4> counts{};
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const std::size_t q = (y < image.height / 2 ? 0 : 2) + (x < image.width / 2 ? 0 : 1);
      for (std::size_t c = 0; c < 3; ++c) quarters[q][c] += image.At(x, y)[c];
      ++counts[q];
    }
  for (std::size_t q = 0; q < 4; ++q)
    for (double& c : quarters[q]) c /= counts[q];
  return quarters;
}

// A video's frame, decoded by FFmpeg, looks like the PNG of the same frame:
// its colours through the 4:2:0 conversion and the encoder (fx.json's tints
// from frame 0 and the blue blended over from frame 50), the right way up.
TEST(PlayerPictures, VideoFramesLookLikeThePngFrames) {
  if (std::system("command -v ffmpeg > /dev/null 2>&1") != 0) GTEST_SKIP() << "no ffmpeg";
  for (const std::string video : {"run.mp4", "run.webm"}) {
    SCOPED_TRACE(video);
    TempDir dir;
    const std::string out = dir / "frames";
    const HyplayResult result = RunHyplay({"run", ExamplePath("fx.json"), "--frames", "51", "--out", out, "--png-every",
                                           "50", "--video", dir / video, "--video-quality", "80"},
                                          dir, true);
    ASSERT_EQ(result.status, 0) << result.err;
    for (const int frame : {0, 50}) {
      char name[32];
      std::snprintf(name, sizeof name, "/frame_%06d.png", frame);
      const std::string decoded = dir / ("decoded" + std::to_string(frame) + ".png");
      const std::string command = "ffmpeg -v error -i '" + (dir / video) + "' -vf 'select=eq(n\\," +
                                  std::to_string(frame) + ")' -vsync 0 -frames:v 1 -y '" + decoded + "'";
      ASSERT_EQ(std::system(command.c_str()), 0) << command;
      const std::array<Mean, 4> want = QuarterColours(ReadPng(out + name)), got = QuarterColours(ReadPng(decoded));
      for (std::size_t q = 0; q < 4; ++q)
        for (std::size_t c = 0; c < 3; ++c)
          EXPECT_NEAR(got[q][c], want[q][c], 4.0) << "frame " << frame << ", quarter " << q << ", channel "
                                                  << "RGB"[c];
    }
  }
}

// An MP4 of odd sides is a pixel wider and taller (H.264's 4:2:0 pictures
// have even sides): the added column and row repeat the picture's edge.
TEST(PlayerPictures, AnOddSidedMp4RepeatsItsEdge) {
  if (std::system("command -v ffmpeg > /dev/null 2>&1") != 0) GTEST_SKIP() << "no ffmpeg";
  TempDir dir;
  const HyplayResult result = RunHyplay(
      {"run", ExamplePath("fx.json"), "--frames", "3", "--size", "161x91", "--video", dir / "run.mp4"}, dir, true);
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string decoded = dir / "decoded.png";
  ASSERT_EQ(std::system(("ffmpeg -v error -i '" + (dir / "run.mp4") + "' -frames:v 1 -y '" + decoded + "'").c_str()),
            0);
  const RgbaImage picture = ReadPng(decoded);
  ASSERT_EQ(picture.width, 162);
  ASSERT_EQ(picture.height, 92);
  // The mean difference of the added column from the one before it, and of the added row from the one above.
  double column = 0.0, row = 0.0;
  for (int y = 0; y < 91; ++y)
    for (int c = 0; c < 3; ++c) column += std::abs(picture.At(161, y)[c] - picture.At(160, y)[c]) / (91.0 * 3.0);
  for (int x = 0; x < 161; ++x)
    for (int c = 0; c < 3; ++c) row += std::abs(picture.At(x, 91)[c] - picture.At(x, 90)[c]) / (161.0 * 3.0);
  EXPECT_LT(column, 6.0);
  EXPECT_LT(row, 6.0);
}

// Runs of 30 frames of fx.json, small: the GIF's frames and their delays in
// hundredths of a second.
struct GifRun {
  const char* name;
  std::vector<std::string> args;
  std::vector<int> delays;
};

TEST(PlayerPictures, GifPlaysInSceneTimeAtItsOwnRate) {
  const auto repeat = [](std::vector<int> pattern, int times) {
    std::vector<int> all;
    for (int i = 0; i < times; ++i) all.insert(all.end(), pattern.begin(), pattern.end());
    return all;
  };
  const GifRun runs[] = {
      // 25 a second by default: every 2 frames of 20 ms, each shown 40 ms.
      {.name = "default", .args = {}, .delays = std::vector<int>(15, 4)},
      // --png-every is the PNGs' alone.
      {.name = "png-every", .args = {"--out", "frames", "--png-every", "1"}, .delays = std::vector<int>(15, 4)},
      // 3 frames of 15 ms are 4.5 hundredths: rounded with the remainder carried,
      // 5, 4, 5, 4... add up to the run's 30 x 15 ms = 45.
      {.name = "gif-every", .args = {"--gif-every", "3", "--frame-time", "15"}, .delays = repeat({5, 4}, 5)},
      // 15 a second is 0.3 a frame: frames 0, 4, 7, 10, 14... each shown until
      // the next, 4 or 3 frames of 20 ms; 60 in all, the run's 600 ms.
      {.name = "gif-fps", .args = {"--gif-fps", "15"}, .delays = repeat({8, 6, 6}, 3)},
      // Asked for: every frame shown 100 ms, whatever its scene time.
      {.name = "gif-delay", .args = {"--gif-every", "10", "--gif-delay", "100"}, .delays = {10, 10, 10}},
  };
  for (const GifRun& run : runs) {
    SCOPED_TRACE(run.name);
    TempDir dir;
    std::vector<std::string> args{"run",   ExamplePath("fx.json"), "--frames", "30", "--size", "64x36",
                                  "--gif", dir / "run.gif"};
    for (const std::string& a : run.args) args.push_back(a == "frames" ? dir / "frames" : a);
    const HyplayResult result = RunHyplay(args, dir, true);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadGif(dir / "run.gif").delays, run.delays);
  }
}

// The pictures are encoded on workers: however many, the files are the same
// bytes as one worker writes (frames in order, each GIF frame in its own
// palette); and whatever the PNG compression level, the same pixels.
TEST(PlayerPictures, WorkersAndLevelsChangeNoPixel) {
  TempDir dir;
  const auto run = [&](const std::string& name, std::vector<std::string> extra) {
    std::vector<std::string> args{"run",         ExamplePath("fx.json"),
                                  "--frames",    "12",
                                  "--size",      "96x54",
                                  "--out",       dir / name,
                                  "--png-every", "1",
                                  "--gif",       dir / (name + ".gif"),
                                  "--gif-every", "1"};
    args.insert(args.end(), extra.begin(), extra.end());
    const HyplayResult result = RunHyplay(args, dir, true);
    EXPECT_EQ(result.status, 0) << name << ": " << result.err;
  };
  run("one", {"--jobs", "1"});
  run("many", {"--jobs", "5"});
  run("stored", {"--png-level", "0"});
  run("smallest", {"--png-level", "9"});
  EXPECT_EQ(ReadFile(dir / "many.gif"), ReadFile(dir / "one.gif"));
  EXPECT_EQ(ReadGif(dir / "one.gif").frames.size(), 12u);
  for (int frame = 0; frame < 12; ++frame) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame_%06d.png", frame);
    SCOPED_TRACE(name);
    const std::string one = ReadFile(dir / ("one" + std::string(name)));
    EXPECT_EQ(ReadFile(dir / ("many" + std::string(name))), one);
    const RgbaImage picture = ReadPng(dir / ("one" + std::string(name)));
    EXPECT_EQ(ReadPng(dir / ("stored" + std::string(name))).pixels, picture.pixels);
    EXPECT_EQ(ReadPng(dir / ("smallest" + std::string(name))).pixels, picture.pixels);
    // Stored is larger than compressed: the level reached zlib.
    EXPECT_GT(ReadFile(dir / ("stored" + std::string(name))).size(), one.size());
  }
}

// A picture that fails on a worker ends the run as one written on the frame
// loop did: its one line, exit 2, and none of the run's other pictures left.
TEST(PlayerPictures, APictureFailingOnAWorkerLeavesNothing) {
  TempDir dir;
  const std::string out = dir / "frames";
  std::filesystem::create_directories(out);
  std::filesystem::create_symlink("/dev/full", out + "/frame_000004.png");  // written in place, and full
  const HyplayResult result =
      RunHyplay({"run", ExamplePath("fx.json"), "--frames", "30", "--size", "64x36", "--out", out, "--png-every", "1",
                 "--gif", dir / "run.gif", "--gif-every", "1", "--jobs", "3"},
                dir, true);
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "hyplay: " + out + "/frame_000004.png: cannot write (No space left on device)\n");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"frames"});
  EXPECT_EQ(std::filesystem::directory_iterator(out)->path().filename(), "frame_000004.png");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out), std::filesystem::directory_iterator()), 1);
}

TEST(PlayerPictures, JobsAndLevelOutOfRangeAreRefused) {
  TempDir dir;
  const std::string scene = ExamplePath("fx.json"), out = dir / "frames";
  const std::vector<std::string> refused[] = {
      {"run", scene, "--out", out, "--jobs", "0"},
      {"run", scene, "--out", out, "--png-level", "10"},
      {"run", scene, "--out", out, "--png-level", "-1"},
      {"run", scene, "--png-level", "1"},  // without --out
  };
  for (const auto& args : refused) {
    const std::string& option = args[args.size() - 2];
    const HyplayResult result = RunHyplay(args, dir);
    EXPECT_EQ(result.status, 2) << option << " " << args.back();
    EXPECT_NE(result.err.find(option), std::string::npos) << result.err;
  }
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{});
}

TEST(PlayerPictures, GifRateOptionsAreTheGifsOwn) {
  TempDir dir;
  const std::string scene = ExamplePath("fx.json"), gif = dir / "run.gif";
  const std::vector<std::string> refused[] = {
      {"run", scene, "--gif-every", "2"},                                   // without --gif
      {"run", scene, "--gif", gif, "--gif-every", "2", "--gif-fps", "10"},  // two rates
      {"run", scene, "--gif", gif, "--gif-every", "0"},
      {"run", scene, "--gif", gif, "--gif-fps", "0"},
  };
  for (const auto& args : refused) {
    const HyplayResult result = RunHyplay(args, dir);
    EXPECT_EQ(result.status, 2) << args[2] << " " << args[3];
    EXPECT_NE(result.err.find("--gif"), std::string::npos) << result.err;
  }
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{});
}

// Rates at the ends of their ranges: one GIF frame a frame at most, none
// after the first when no scene time passes, and no endless search for the
// next frame when it is out of reach.
TEST(PlayerPictures, GifScheduleAtTheEdges) {
  const GifSchedule fast = GifSchedule::PerSecond(1000.0, 20.0f);  // 20 a frame asked, 1 given
  EXPECT_TRUE(fast.Due(0) && fast.Due(1) && fast.Due(2));
  EXPECT_EQ(fast.DelayMs(1), 20.0);

  const GifSchedule timeless = GifSchedule::PerSecond(25.0, 0.0f);
  EXPECT_TRUE(timeless.Due(0));
  EXPECT_FALSE(timeless.Due(1) || timeless.Due(1000));
  EXPECT_EQ(timeless.DelayMs(0), 0.0);

  // One GIF frame in 1e30 seconds: the next is about 5e31 frames of 20 ms away.
  const GifSchedule slow = GifSchedule::PerSecond(1e-30, 20.0f);
  EXPECT_FALSE(slow.Due(1) || slow.Due(1 << 30));
  EXPECT_NEAR(slow.DelayMs(0), 1e33, 1e33 * 1e-6);
  EXPECT_EQ(GifSchedule::PerSecond(1e-30, 20.0f).ShownFor(70.0f).DelayMs(0), 70.0);

  // Whole multiples stay whole: 0.1 a frame is due every 10 frames, far into a run.
  const GifSchedule tenth = GifSchedule::PerSecond(5.0, 20.0f);
  for (const int frame : {10, 1000, 1000000, 2000000000}) {
    EXPECT_TRUE(tenth.Due(frame)) << frame;
    EXPECT_FALSE(tenth.Due(frame - 1)) << frame;
    EXPECT_EQ(tenth.DelayMs(frame - 1), 20.0) << frame;
  }
}

}  // namespace
