// The summary line a run ends with: frames that could show nothing counted
// with their reason.
#include "tests/player_support.h"

namespace {

struct BlankCase {
  const char* name;
  const char* camera;  // the camera's keys besides its name and class
  const char* summary;  // what the summary ends with; empty: no frame drew nothing
};
void PrintTo(const BlankCase& c, std::ostream* os) { *os << c.name; }

const BlankCase kBlankCases[] = {
    {.name = "NearAndFarBothZero", .camera = R"("near": 0, "far": 0)",
     .summary = "; 4 frames drew nothing (4 near and far both 0)"},
    {.name = "NearBeyondFar", .camera = R"("near": 5, "far": 1)",
     .summary = "; 4 frames drew nothing (4 near beyond far)"},
    {.name = "OrthographicZoomZero", .camera = R"("projection": 2, "ortho_zoom": 0)",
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
