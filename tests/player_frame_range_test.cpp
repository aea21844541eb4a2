// --frames A:B: a run plays frames 0 to B and writes only A to B (B not
// included), so ranges of one render made apart (on many machines) join into
// the whole run's outputs: the PNGs by their names, the traces end to end.
#include <filesystem>
#include <map>

#include "tests/player_support.h"
#include "tests/video_probe.h"

namespace {

namespace fs = std::filesystem;

// Every file of a picture directory, by name.
std::map<std::string, std::string> Pictures(const std::string& dir) {
  std::map<std::string, std::string> pictures;
  for (const auto& entry : fs::directory_iterator(dir)) pictures[entry.path().filename()] = ReadFile(entry.path());
  return pictures;
}

// The tour (its cuts, orbits, dolly-zoom, colour filter and model) in three
// ranges that split it anywhere, run out of order into one picture
// directory, the pictures every 7 frames counted from frame 0 of the whole
// run: the same PNGs and the same trace, byte for byte. A range replaces only
// its own frames' older pictures, so the ranges keep each other's.
TEST(PlayerFrameRange, RangesJoinIntoTheWholeRun) {
  TempDir dir;
  const auto run = [&](const std::string& out, const std::string& name, const std::string& frames) {
    const HyplayResult result =
        RunHyplay({"run", ExamplePath("tour.json"), "--frames", frames, "--size", "96x54", "--out", dir / out,
                   "--png-every", "7", "--trace", dir / (name + ".jsonl"), "--video", dir / (name + ".webm")},
                  dir, true);
    EXPECT_EQ(result.status, 0) << name << ": " << result.err;
    return result.out;
  };
  run("whole", "whole", "590");
  EXPECT_NE(run("joined", "c", "401:590").find("590 frames of 20 ms (11.80 s of scene time), written from frame 401"),
            std::string::npos);
  run("joined", "a", "0:200");
  run("joined", "b", "200:401");
  const std::string trace = ReadFile(dir / "a.jsonl") + ReadFile(dir / "b.jsonl") + ReadFile(dir / "c.jsonl");
  const std::map<std::string, std::string> whole = Pictures(dir / "whole"), joined = Pictures(dir / "joined");
  EXPECT_EQ(whole.size(), 85u);  // frames 0, 7, ... 588
  EXPECT_EQ(joined.size(), whole.size());
  for (const auto& [name, bytes] : whole) EXPECT_TRUE(joined.count(name) && joined.at(name) == bytes) << name;
  EXPECT_FALSE(trace.empty());
  EXPECT_TRUE(trace == ReadFile(dir / "whole.jsonl")) << "the ranges' traces differ from the whole run's";
  EXPECT_EQ(ReadTrace(dir / "b.jsonl").front()["frame"], 200);
  // Each range's video holds its own frames.
  if (HaveFfprobe()) {
    EXPECT_EQ(ProbeVideo(dir / "a.webm").frames, 200);
    EXPECT_EQ(ProbeVideo(dir / "b.webm").frames, 201);
    EXPECT_EQ(ProbeVideo(dir / "c.webm").frames, 189);
  }
  // A whole run replaces every older picture: a shorter one leaves only its own.
  run("joined", "short", "20");
  EXPECT_EQ(Pictures(dir / "joined").size(), 3u);  // frames 0, 7, 14
}

// A range's picture without --png-every is its last frame's, as a whole run's
// is; an empty range writes none; 0:N is N.
TEST(PlayerFrameRange, LastPictureAndEmptyRanges) {
  TempDir dir;
  const auto pictures = [&](const std::string& frames) {
    const std::string out = dir / ("out" + std::to_string(std::hash<std::string>()(frames)));
    const HyplayResult result =
        RunHyplay({"run", ExamplePath("basic.json"), "--frames", frames, "--size", "32x18", "--out", out}, dir, true);
    EXPECT_EQ(result.status, 0) << frames << ": " << result.err;
    std::vector<std::string> names;
    for (const auto& [name, bytes] : Pictures(out)) names.push_back(name);
    return names;
  };
  EXPECT_EQ(pictures("10:20"), std::vector<std::string>{"frame_000019.png"});
  EXPECT_EQ(pictures("20"), std::vector<std::string>{"frame_000019.png"});
  EXPECT_EQ(pictures("0:20"), std::vector<std::string>{"frame_000019.png"});
  EXPECT_EQ(pictures("20:20"), std::vector<std::string>{});
}

}  // namespace
