// The summary line a run ends with, and the host's errors as the run shows
// them: units kept at any scale, repeats collapsed, frames that could show
// nothing counted with their reason.
#include "tests/player_support.h"

namespace {

class PlayerSummary : public ::testing::Test {
 protected:
  HyplayResult Run(const std::string& scene, const std::vector<std::string>& extra = {}) {
    WriteFile(dir / "scene.json", scene);
    std::vector<std::string> args{"run", dir / "scene.json"};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunHyplay(args, dir);
  }

  TempDir dir;
};

TEST_F(PlayerSummary, KeepsItsUnitsForAnyFrameTime) {
  // 3 frames of 1e30 ms are 3e27 s of scene time.
  const HyplayResult result =
      Run(R"({"objects": [{"name": "Cam", "class": "camera"}], "frames": 3})", {"--frame-time", "1e30"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find(": 3 frames of 1e+30 ms (3e+27 s of scene time) in "), std::string::npos) << result.out;
}

TEST_F(PlayerSummary, CollapsesRepeatedHostErrorsIntoOneLine) {
  // A dolly of 3e38 every frame: the first move lands on 3e38, each of the
  // other five would pass the largest float and is refused.
  const HyplayResult result = Run(R"({"objects": [{"name": "Cam", "class": "target_camera"}], "frames": 6,
      "behaviors": [{"id": "d", "block": "Dolly", "owner": "Cam", "params": {"Translation Value": "3e38"}}],
      "links": [{"from": "d/Out", "to": "d/In", "delay": 1}],
      "events": [{"frame": 0, "activate": "d/In"}]})");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err,
            "hyplay: Cam: Translate refused: the value is not finite; the last good one is kept (5 times)\n");
  EXPECT_NE(result.out.find("; 5 host errors"), std::string::npos) << result.out;
}

struct BlankCase {
  const char* name;
  const char* camera;   // the camera's keys besides its name and class
  const char* summary;  // what the summary ends with; empty: no frame drew nothing
};
void PrintTo(const BlankCase& c, std::ostream* os) { *os << c.name; }

const BlankCase kBlankCases[] = {
    {.name = "NearAndFarBothZero",
     .camera = R"("near": 0, "far": 0)",
     .summary = "; 4 frames drew nothing (4 near and far both 0)"},
    {.name = "NearBeyondFar",
     .camera = R"("near": 5, "far": 1)",
     .summary = "; 4 frames drew nothing (4 near beyond far)"},
    {.name = "OrthographicZoomZero",
     .camera = R"("projection": 2, "ortho_zoom": 0)",
     .summary = "; 4 frames drew nothing (4 orthographic zoom 0)"},
    // Near 0 with a far plane beyond it still shows what lies in between.
    {.name = "NearZeroFarBeyond", .camera = R"("near": 0, "far": 10)", .summary = ""},
};

class PlayerBlankFrames : public ::testing::TestWithParam<BlankCase> {};

TEST_P(PlayerBlankFrames, AreAllowedAndCountedWithTheirReason) {
  TempDir dir;
  WriteFile(dir / "scene.json", std::string(R"({"frames": 4, "objects": [{"name": "Cam", "class": "camera", )") +
                                    GetParam().camera + "}]}");
  const HyplayResult result = RunHyplay({"run", dir / "scene.json"}, dir);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const std::string tail = std::string("0 host errors") + GetParam().summary + "\n";
  ASSERT_GE(result.out.size(), tail.size()) << result.out;
  EXPECT_EQ(result.out.substr(result.out.size() - tail.size()), tail) << result.out;
}

INSTANTIATE_TEST_SUITE_P(Cameras, PlayerBlankFrames, ::testing::ValuesIn(kBlankCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
