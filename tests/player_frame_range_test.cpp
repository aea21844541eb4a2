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
// ranges that split it anywhere, the pictures every 7 frames counted from
// frame 0 of the whole run: the same PNGs and the same trace, byte for byte.
TEST(PlayerFrameRange, RangesJoinIntoTheWholeRun) {
  TempDir dir;
  const auto run = [&](const std::string& name, const std::string& frames) {
    const HyplayResult result =
        RunHyplay({"run", ExamplePath("tour.json"), "--frames", frames, "--size", "96x54", "--out", dir / name,
                   "--png-every", "7", "--trace", dir / (name + ".jsonl"), "--video", dir / (name + ".webm")},
                  dir, true);
    EXPECT_EQ(result.status, 0) << name << ": " << result.err;
  };
  run("whole", "590");
  const char* ranges[][2] = {{"a", "0:200"}, {"b", "200:401"}, {"c", "401:590"}};
  std::map<std::string, std::string> joined;
  std::string trace;
  for (const auto& [name, frames] : ranges) {
    run(name, frames);
    joined.merge(Pictures(dir / name));
    trace += ReadFile(dir / (std::string(name) + ".jsonl"));
  }
  const std::map<std::string, std::string> whole = Pictures(dir / "whole");
  EXPECT_EQ(whole.size(), 85u);  // frames 0, 7, ... 588
  EXPECT_EQ(joined.size(), whole.size());
  for (const auto& [name, bytes] : whole) EXPECT_TRUE(joined.count(name) && joined[name] == bytes) << name;
  EXPECT_FALSE(trace.empty());
  EXPECT_TRUE(trace == ReadFile(dir / "whole.jsonl")) << "the ranges' traces differ from the whole run's";
  // Frame 200's picture is the second range's first: frame_000203.png is its first PNG.
  EXPECT_EQ(Pictures(dir / "b").begin()->first, "frame_000203.png");
  // Each range's video holds its own frames.
  if (HaveFfprobe()) {
    EXPECT_EQ(ProbeVideo(dir / "a.webm").frames, 200);
    EXPECT_EQ(ProbeVideo(dir / "b.webm").frames, 201);
    EXPECT_EQ(ProbeVideo(dir / "c.webm").frames, 189);
  }
}

// A range's picture without --png-every is its last frame's, as a whole run's
// is; an empty range writes none; 0:N is N.
TEST(PlayerFrameRange, LastPictureAndEmptyRanges) {
  TempDir dir;
  const auto pictures = [&](const std::string& frames) {
    const std::string out = dir / ("out" + std::to_string(std::hash<std::string>()(frames)));
    const HyplayResult result = RunHyplay(
        {"run", ExamplePath("basic.json"), "--frames", frames, "--size", "32x18", "--out", out}, dir, true);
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
