// The overlays as a user asks for them on the command line: the director's
// view, the guides and the caption change the pictures and nothing else,
// the caption lies at the bottom left, and the same run gives the same bytes.
#include <png.h>

#include "player/output/Image.h"
#include "tests/player_support.h"
#include "tests/support/PngRead.h"

namespace {

// Compares red, green and blue only, so a difference in the fourth byte, alpha, goes unseen. The
// point must lie inside both pictures.
bool Same(const RgbaImage& a, const RgbaImage& b, int x, int y) {
  const std::uint8_t *p = a.At(x, y), *q = b.At(x, y);
  return p[0] == q[0] && p[1] == q[1] && p[2] == q[2];
}

TEST(PlayerOverlay, TheTraceIsTheSameWithTheOverlaysAndThePicturesTheSameBytes) {
  TempDir dir;
  const std::string scene = ExamplePath("rigs.json");
  // Through the blend that starts at frame 200, small to be quick.
  const std::vector<std::string> common = {"run", scene, "--frames", "240", "--size", "320x180"};
  // The reference run writes a trace and asks for no pictures or overlays, so a difference in the
  // later traces comes from drawing.
  auto plain = common;
  plain.insert(plain.end(), {"--trace", dir / "plain.jsonl"});
  ASSERT_EQ(RunHyplay(plain, dir).status, 0);
  // Two runs with the same options, apart from where they write, show whether the output repeats
  // byte for byte.
  for (const char* name : {"one", "two"}) {
    auto drawn = common;
    drawn.insert(drawn.end(), {"--trace", dir / (std::string(name) + ".jsonl"), "--out", dir / name, "--png-every",
                               "60", "--view", "director", "--guides", "--caption"});
    const HyplayResult run = RunHyplay(drawn, dir, true);
    ASSERT_EQ(run.status, 0) << run.err;
  }
  const std::string trace = ReadFile(dir / "plain.jsonl");
  // Two empty strings would compare equal, so the reference must have content for the comparisons
  // below to mean something.
  EXPECT_FALSE(trace.empty());
  EXPECT_EQ(ReadFile(dir / "one.jsonl"), trace);
  EXPECT_EQ(ReadFile(dir / "two.jsonl"), trace);
  // With a picture every 60 frames, these are multiples of 60 below 240.
  for (const char* frame : {"/frame_000000.png", "/frame_000120.png", "/frame_000180.png"}) {
    const std::string picture = ReadFile(dir / "one" + frame);
    EXPECT_FALSE(picture.empty()) << frame;
    EXPECT_EQ(ReadFile(dir / "two" + frame), picture) << frame;
  }
}

// The overlays depend on the frame drawn alone, not on the frames drawn
// before it: a render split into ranges gives the whole run's pictures.
TEST(PlayerOverlay, RangesOfFramesGiveTheWholeRunsPictures) {
  TempDir dir;
  const auto run = [&](const std::string& frames, const std::string& out) {
    const HyplayResult result =
        RunHyplay({"run", ExamplePath("rigs.json"), "--frames", frames, "--size", "320x180", "--out", dir / out,
                   "--png-every", "40", "--view", "director", "--guides", "--caption"},
                  dir, true);
    EXPECT_EQ(result.status, 0) << result.err;
  };
  run("160", "whole");
  // Both ranges write into one directory, so the second must keep the first's pictures and number
  // its own from the scene's start: frame 120 keeps that name though its range begins at 80.
  run("0:80", "parts");
  run("80:160", "parts");
  for (const char* frame : {"/frame_000000.png", "/frame_000040.png", "/frame_000080.png", "/frame_000120.png"}) {
    const std::string picture = ReadFile(dir / "whole" + frame);
    EXPECT_FALSE(picture.empty()) << frame;
    EXPECT_EQ(ReadFile(dir / "parts" + frame), picture) << frame;
  }
}

TEST(PlayerOverlay, TheCaptionIsTextOnADarkBoxAtTheBottomLeftAndNothingElseChanges) {
  TempDir dir;
  for (const bool caption : {false, true}) {
    std::vector<std::string> args = {
        "run", ExamplePath("basic.json"), "--frames", "10", "--out", dir / (caption ? "caption" : "plain")};
    if (caption) args.push_back("--caption");
    const HyplayResult run = RunHyplay(args, dir, true);
    ASSERT_EQ(run.status, 0) << run.err;
  }
  const RgbaImage plain = ReadPng(dir / "plain/frame_000009.png");
  const RgbaImage captioned = ReadPng(dir / "caption/frame_000009.png");
  // The loop reads both pictures at the same coordinates, so a size mismatch has to stop the test
  // here.
  ASSERT_EQ(plain.width, captioned.width);
  ASSERT_EQ(plain.height, captioned.height);
  const int w = plain.width, h = plain.height;
  int outside = 0, text = 0, box = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // The left three quarters of the bottom fifth, in whole numbers: at 320x180, x runs from 0
      // to 239 and y from 145 to 179.
      const bool region = x < w * 3 / 4 && y > h * 4 / 5;
      if (!region) {
        outside += !Same(plain, captioned, x, y);
        continue;
      }
      const std::uint8_t* p = captioned.At(x, y);
      const std::uint8_t* q = plain.At(x, y);
      // Near-white counts as text only where the caption changed the pixel, which keeps bright
      // parts of the scene out.
      if (p[0] > 230 && p[1] > 230 && p[2] > 230 && !Same(plain, captioned, x, y)) ++text;
      // Darkness is judged against the same pixel without the caption: a sum of 300 must fall
      // below 150. A pixel already black can't count, as 0 is not below 0.
      if (p[0] + p[1] + p[2] < (q[0] + q[1] + q[2]) / 2) ++box;
    }
  }
  EXPECT_EQ(outside, 0) << "pixels changed away from the caption";
  EXPECT_GT(text, 50) << "the caption's letters";
  EXPECT_GT(box, 1000) << "its dark box";
}

TEST(PlayerOverlay, AViewThatIsNoneOfTheTwoIsRefused) {
  TempDir dir;
  const HyplayResult run = RunHyplay({"run", ExamplePath("basic.json"), "--view", "top"}, dir);
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("--view"), std::string::npos) << run.err;
}

}  // namespace
