// End-to-end runs of the example scenes through the hyplay binary, with the
// trace checked against values derived from the blocks' rules.
#include <array>
#include <cmath>
#include <iostream>
#include <set>

#include "tests/player_support.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// One frame of turning at "Move Speed" 100 degrees per second and 20 ms a
// frame: 1.7453293 rad/s × 20 × 0.001, in single precision.
constexpr float kMoveStep = 0.034906588f;

class PlayerRun : public ::testing::Test {
 protected:
  TraceLines Run(const std::string& example, const std::vector<std::string>& extra = {}, bool openGl = false) {
    const std::string trace = dir / "trace.jsonl";
    std::vector<std::string> args{"run", ExamplePath(example), "--trace", trace};
    args.insert(args.end(), extra.begin(), extra.end());
    const HyplayResult result = RunHyplay(args, dir, openGl);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "") << "the host logged errors";
    EXPECT_NE(result.out.find("frames of 20 ms"), std::string::npos) << result.out;
    return ReadTrace(trace);
  }

  TempDir dir;
};

// A number in an object's trace line: field, or element index of an array field.
struct Expect {
  int frame;
  const char* object;
  const char* field;
  int index;  // -1: the field itself
  double value;
};

void CheckTable(const TraceLines& trace, const std::vector<Expect>& table, double tolerance) {
  for (const Expect& e : table) {
    const nlohmann::json line = ObjectAt(trace, e.frame, e.object);
    const nlohmann::json& field = e.index < 0 ? line[e.field] : line[e.field][static_cast<std::size_t>(e.index)];
    ASSERT_TRUE(field.is_number()) << e.object << "." << e.field << " in frame " << e.frame;
    EXPECT_NEAR(field.get<double>(), e.value, tolerance)
        << e.object << "." << e.field << (e.index < 0 ? "" : "[") << (e.index < 0 ? "" : std::to_string(e.index))
        << (e.index < 0 ? "" : "]") << " in frame " << e.frame;
  }
}

TEST_F(PlayerRun, BasicSettersChangeTheCameraInTheFramesTheyFire) {
  const TraceLines trace = Run("basic.json");
  const double fiftyDegrees = static_cast<float>(50.0 * kPi / 180.0);
  CheckTable(trace,
             {
                 {0, "Cam", "fov", -1, fiftyDegrees},                                     // Set FOV "0:50"
                 {10, "Cam", "fov", -1, static_cast<float>(2.0 * std::atan(18.0 / 50))},  // Set Zoom 50 mm
                 {19, "Cam", "near", -1, 0.1},                                            // the camera's own, before
                 {20, "Cam", "near", -1, 0.5},
                 {20, "Cam", "far", -1, 150.0},
                 {29, "Cam", "projection", -1, 1.0},
                 {30, "Cam", "projection", -1, 2.0},  // the declared default "Orthographic"
                 {30, "Cam", "ortho_zoom", -1, 0.1},  // "Zoom" 10 × 0.01: a view 10 units wide
                 {40, "Cam", "projection", -1, 1.0},  // set to "Perspective", fired again
                 {49, "Rig", "position", 2, -8.0},
                 {50, "Rig", "position", 2, -5.5},  // 2.5 along its own +Z, which faces Box
             },
             1e-7);
  EXPECT_EQ(ObjectAt(trace, 59, "Rig")["target"], "Box");
  EXPECT_EQ(ObjectAt(trace, 60, "Rig")["target"], "Ball");
  // Aimed at Ball (4, 0, 0) from (0, 0, -5.5) after the frame's behaviours.
  const double length = std::sqrt(4.0 * 4.0 + 5.5 * 5.5);
  CheckTable(trace, {{60, "Rig", "forward", 0, 4.0 / length}, {60, "Rig", "forward", 2, 5.5 / length}}, 1e-6);
}

TEST_F(PlayerRun, MontageReportsTheCameraEachCutMakesActive) {
  const TraceLines trace = Run("montage.json");
  const TraceLines reports = BehaviorLines(trace, "current", "param");
  ASSERT_EQ(reports.size(), 3u);
  const std::pair<int, const char*> expected[] = {{0, "Front"}, {20, "Side"}, {40, "Front"}};
  for (std::size_t i = 0; i < reports.size(); ++i) {
    EXPECT_EQ(reports[i]["frame"], expected[i].first);
    EXPECT_EQ(reports[i]["param"], "Current Camera");
    EXPECT_EQ(reports[i]["value"], expected[i].second);
  }
  const std::pair<int, const char*> active[] = {{19, "Front"}, {20, "Side"}, {39, "Side"}, {40, "Front"}};
  for (const auto& [frame, camera] : active) EXPECT_EQ(ActiveCameraAt(trace, frame), camera) << "frame " << frame;
}

TEST_F(PlayerRun, VertigoHalvesTheDepthAndKeepsTheFraming) {
  const TraceLines trace = Run("fx.json");
  // "In" at frame 0 fires Loop Out; the 1-frame link runs one step a frame, the 100th fires Out.
  EXPECT_EQ(FiredFrames(trace, "vertigo", "Out"), std::vector<int>{100});
  EXPECT_EQ(FiredFrames(trace, "vertigo", "Loop Out").size(), 100u);
  // Half-width tan(0.8726646 / 2) × 10 = 4.6630766 is kept: at depth 10 × (1 - 0.5) = 5
  // the field of view is 2 atan(4.6630766 / 5) = 1.5010904, up to float accumulation.
  CheckTable(trace, {{100, "Cam", "position", 2, -5.0}}, 1e-4);
  CheckTable(trace, {{100, "Cam", "fov", -1, 1.5010904}}, 1e-5);
  CheckTable(trace, {{119, "Cam", "position", 2, -5.0}}, 1e-4);  // no step after Out
}

TEST_F(PlayerRun, ColorFilterStaysOnFromOnUntilOff) {
  const TraceLines trace = Run("fx.json");
  EXPECT_EQ(FiredFrames(trace, "filter", "Exit On"), std::vector<int>{0});
  EXPECT_EQ(FiredFrames(trace, "filter", "Exit Off"), std::vector<int>{110});
  const TraceLines calls = BehaviorLines(trace, "filter", "result");
  ASSERT_EQ(calls.size(), 111u);  // frames 0 to 110, none after "Off"
  for (const auto& call : calls) EXPECT_EQ(call["result"], call["frame"] == 110 ? 0 : 1) << call;
}

TEST_F(PlayerRun, OrbitsFollowTheirDevices) {
  const TraceLines trace = Run("movement.json");
  const double keys = 25 * static_cast<double>(kMoveStep);    // Right Arrow held in frames 5 to 29
  const double mouse = -10 * static_cast<double>(kMoveStep);  // 10 pixels right lower the angle
  const double zoomed = 10.0 - 30 * 40 * 20 * 0.0001;         // wheel 30 at Zoom Speed 40: radius 7.6
  const double stick = kPi / 2 + 20 * 0.5 * kMoveStep;        // half deflection in frames 9 to 28, from +Z
  CheckTable(trace,
             {
                 // Keys starts at (0, 0, -10): H0 = -pi/2, so H = -pi/2 + a puts it at (10 sin a, 0, -10 cos a).
                 {29, "Keys", "position", 0, 10 * std::sin(keys)},
                 {29, "Keys", "position", 2, -10 * std::cos(keys)},
                 // Released at 30, it returns at 200 degrees a second: back at rest within 13 frames.
                 {45, "Keys", "position", 0, 0.0},
                 {45, "Keys", "position", 2, -10.0},
                 // Mouse starts at (10, 0, 0): H0 = 0.
                 {7, "Mouse", "position", 0, 10 * std::cos(mouse)},
                 {7, "Mouse", "position", 2, 10 * std::sin(mouse)},
                 {12, "Mouse", "position", 0, zoomed * std::cos(mouse)},
                 {12, "Mouse", "position", 2, zoomed * std::sin(mouse)},
                 // Without limits the stick turns the camera at half speed while deflected.
                 {28, "Stick", "position", 0, 10 * std::cos(stick)},
                 {28, "Stick", "position", 2, 10 * std::sin(stick)},
             },
             1e-4);
  // Camera Orbit measures the distance it keeps; before any key it is exactly 10.
  const TraceLines distances = BehaviorLines(trace, "free", "param");
  ASSERT_FALSE(distances.empty());
  EXPECT_EQ(distances.front()["frame"], 0);
  EXPECT_EQ(distances.front()["value"], 10.0);
  EXPECT_EQ(FiredFrames(trace, "free", "Out").size(), 100u);  // once a frame through its own link
}

TEST_F(PlayerRun, TourCutsBetweenItsCamerasOnCue) {
  const TraceLines trace = Run("tour.json");
  const std::pair<int, const char*> active[] = {{199, "Orbiter"}, {200, "Zoomer"}, {329, "Zoomer"},
                                                {330, "Crane"},   {499, "Crane"},  {500, "Orbiter"}};
  for (const auto& [frame, camera] : active) EXPECT_EQ(ActiveCameraAt(trace, frame), camera) << "frame " << frame;
  EXPECT_EQ(FiredFrames(trace, "vertigo", "Out"), std::vector<int>{300});
  EXPECT_EQ(FiredFrames(trace, "lens", "Out"), std::vector<int>{310});  // 10 frames after the dolly-zoom
  EXPECT_EQ(FiredFrames(trace, "filter", "Exit On"), std::vector<int>{330});
  EXPECT_EQ(FiredFrames(trace, "filter", "Exit Off"), std::vector<int>{480});
  EXPECT_EQ(FiredFrames(trace, "back", "Out"), (std::vector<int>{350, 370, 390}));
  // Crane faces Tower, so three dollies of -1.5 take it 4.5 farther from
  // sqrt(12² + 8² + 12²) away; then its jib swings it on until the cut, so
  // the picture never stands still.
  EXPECT_NE(ObjectAt(trace, 499, "Crane")["position"], ObjectAt(trace, 420, "Crane")["position"]);
  EXPECT_EQ(FiredFrames(trace, "jib", "Out"), std::vector<int>{392 + 108});
  const nlohmann::json crane = ObjectAt(trace, 391, "Crane");
  const double dx = crane["position"][0].get<double>(), dy = crane["position"][1].get<double>() - 1.0,
               dz = crane["position"][2].get<double>();
  EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), std::sqrt(352.0) + 4.5, 1e-3);
}

// The showcase's shot list on the engine model: an orbit, a cut to the
// dolly on its rail, a blend to the chase camera, and the director's blend
// to the hero camera.
TEST_F(PlayerRun, ShowcasePlaysItsShotList) {
  const TraceLines trace = Run("showcase.json");
  const std::pair<int, const char*> active[] = {
      {149, "Establish"}, {150, "Dolly"}, {299, "Dolly"}, {400, "Chase"}, {599, "Hero"}};
  for (const auto& [frame, camera] : active) EXPECT_EQ(ActiveCameraAt(trace, frame), camera) << "frame " << frame;
  EXPECT_EQ(FiredFrames(trace, "blend-chase", "Out"), std::vector<int>{360});  // 1.2 s after its start
  EXPECT_EQ(FiredFrames(trace, "hero", "Went Live"), std::vector<int>{431});   // the frame after its "On"
  // The dolly rides its rail from the left across the engine's front.
  EXPECT_NEAR(ObjectAt(trace, 150, "Dolly")["position"][0].get<double>(), -6.5, 0.05);
  EXPECT_GT(ObjectAt(trace, 299, "Dolly")["position"][0].get<double>(), 4.0);
}

// Every shot of the tour and the showcase moves: no stretch of a second or
// more shows the same view (the tour's crane once held still for 108 frames).
TEST_F(PlayerRun, TheTourAndTheShowcaseNeverStandStill) {
  for (const char* example : {"tour.json", "showcase.json"}) {
    SCOPED_TRACE(example);
    nlohmann::json last;
    int still = 0, longest = 0;
    for (const nlohmann::json& line : Run(example)) {
      if (!line.contains("view")) continue;
      still = line["view"] == last ? still + 1 : 0;
      longest = std::max(longest, still);
      last = line["view"];
    }
    EXPECT_LT(longest, 50);
  }
}

TEST_F(PlayerRun, PicturesAndPlotAppearWholeUnderTheirNames) {
  const std::string out = dir / "frames";
  // The plot goes into the picture directory, which the run makes.
  Run("montage.json", {"--out", out, "--png-every", "25", "--gif", dir / "run.gif", "--plot", out + "/run.svg"}, true);
  std::vector<std::string> frames;
  for (const auto& entry : std::filesystem::directory_iterator(out)) frames.push_back(entry.path().filename());
  std::sort(frames.begin(), frames.end());
  // Frames 0, 25 and 50 of 60.
  EXPECT_EQ(frames, (std::vector<std::string>{"frame_000000.png", "frame_000025.png", "frame_000050.png", "run.svg"}));
  EXPECT_EQ(ReadFile(out + "/frame_000000.png").substr(1, 3), "PNG");
  EXPECT_EQ(ReadFile(dir / "run.gif").substr(0, 6), "GIF89a");
  const std::string svg = ReadFile(out + "/run.svg");
  EXPECT_EQ(svg.rfind("<svg", 0), 0u);
  EXPECT_NE(svg.find(">Front</text>"), std::string::npos);
  EXPECT_NE(svg.find(">Statue</text>"), std::string::npos);
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"frames", "run.gif", "trace.jsonl"}));
}

TEST(PlayerCommandLine, VersionNamesTheProgramAndItsVersion) {
  TempDir dir;
  const HyplayResult result = RunHyplay({"--version"}, dir);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "hyplay " HY_PROJECT_VERSION "\n");
  EXPECT_EQ(result.err, "");
}

}  // namespace

namespace {

// The rig blocks the built modules declare, by name.
std::set<std::string> DeclaredBlocks(const TempDir& dir) {
  const HyplayResult listed = RunHyplay({"blocks", "--format", "json"}, dir);
  const nlohmann::json listing = nlohmann::json::parse(listed.out);
  std::set<std::string> names;
  for (const auto& plugin : listing["plugins"])
    for (const auto& block : plugin["blocks"]) names.insert(block["name"].get<std::string>());
  return names;
}

// The scene without the behaviours of blocks no module declares, and the
// events' triggers of those; the names of the blocks left out.
std::vector<std::string> KeepDeclared(nlohmann::ordered_json& scene, const std::set<std::string>& declared) {
  std::vector<std::string> leftOut;
  std::set<std::string> ids;
  auto& behaviors = scene["behaviors"];
  for (auto b = behaviors.begin(); b != behaviors.end();) {
    if (declared.count((*b)["block"].get<std::string>())) {
      ++b;
      continue;
    }
    leftOut.push_back((*b)["block"]);
    ids.insert((*b)["id"].get<std::string>());
    b = behaviors.erase(b);
  }
  for (auto& event : scene["events"]) {
    nlohmann::ordered_json kept = nlohmann::ordered_json::array();
    for (const auto& trigger :
         event["activate"].is_array() ? event["activate"] : nlohmann::ordered_json::array({event["activate"]}))
      if (!ids.count(trigger.get<std::string>().substr(0, trigger.get<std::string>().find('/'))))
        kept.push_back(trigger);
    event["activate"] = kept;
  }
  return leftOut;
}

}  // namespace

// The rigs example plays headless with every rig block, or, before all seven
// are built, with those that are (the others' behaviours and triggers left
// out, and their checks with them).
TEST_F(PlayerRun, RigsFollowsCollidesFramesAndBlends) {
  nlohmann::ordered_json scene = nlohmann::ordered_json::parse(ReadFile(ExamplePath("rigs.json")));
  const std::vector<std::string> leftOut = KeepDeclared(scene, DeclaredBlocks(dir));
  const bool all = leftOut.empty();
  if (!all) std::cout << "[   NOTE   ] rigs.json played without " << nlohmann::json(leftOut).dump() << "\n";
  WriteFile(dir / "rigs.json", scene.dump());
  const std::string tracePath = dir / "trace.jsonl";
  const HyplayResult result = RunHyplay({"run", dir / "rigs.json", "--frames", "300", "--trace", tracePath}, dir);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "") << "no warnings, no host errors";
  const TraceLines trace = ReadTrace(tracePath);

  // Before the Wall the chase camera stands at the follow's height 2.5; with
  // the Ball under the Wall (bottom at 3.5 - 4 / 2 = 1.5) it is kept below it,
  // nearer the Ball than the follow put it.
  const auto position = [&](int frame, const char* object) {
    const nlohmann::json p = ObjectAt(trace, frame, object)["position"];
    return std::array<double, 3>{p[0].get<double>(), p[1].get<double>(), p[2].get<double>()};
  };
  const auto distance = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
  };
  if (!all) {  // the shake moves it on top; without it, exactly the follow's height
    EXPECT_NEAR(position(100, "Chase")[1], 2.5, 1e-4);
  }
  EXPECT_LT(position(130, "Chase")[1], 1.5);
  EXPECT_LT(distance(position(130, "Chase"), position(130, "Ball")),
            distance(position(100, "Chase"), position(100, "Ball")));

  // Framer ends framing the Gate: its box with its posts spans x 4 to 8, y
  // -0.25 to 2, z 21.5 to 22.5, so the sphere's radius is sqrt(4^2 + 2.25^2 +
  // 1^2) / 2; 20% margin; fov 50 degrees in 16:9, so v = 2 atan(tan 25 * 9 / 16) binds.
  const double radius = std::sqrt(16.0 + 2.25 * 2.25 + 1.0) / 2.0;
  const double vertical = 2.0 * std::atan(std::tan(25.0 * kPi / 180.0) * 9.0 / 16.0);
  EXPECT_NEAR(distance(position(255, "Framer"), {6, 0.875, 22}), radius * 1.2 / std::sin(vertical / 2.0), 1e-3);
  EXPECT_EQ(FiredFrames(trace, "frame", "Out").size(), 1u);
  // The blend to it ends 1 s after it starts: Framer is active from then on.
  EXPECT_EQ(ActiveCameraAt(trace, 255), "Framer");
  if (all) {
    EXPECT_EQ(ActiveCameraAt(trace, 299), "Rider");
    EXPECT_EQ(FiredFrames(trace, "shake", "Out").size(), 1u);
  }
}
