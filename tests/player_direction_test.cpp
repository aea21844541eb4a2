// The direction example played through the hyplay binary, its trace checked
// in the rigs' own terms: the Camera Director's choices land on the cameras
// the priorities name, mid-blend included; the chase camera's Compose keeps
// the blue runner inside its soft zone; the crane's Frame Group keeps every
// runner in the picture; and the picture never jumps.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

#include "tests/player_support.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

using Vec = std::array<double, 3>;

Vec operator-(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double Dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double Length(const Vec& a) { return std::sqrt(Dot(a, a)); }
// Right from up and forward: the host is left-handed.
Vec Cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
Vec VecOf(const nlohmann::json& v) { return {v[0].get<double>(), v[1].get<double>(), v[2].get<double>()}; }

struct Pose {
  Vec position, forward, up;
  double fov = 0.0;  // horizontal, radians
};
Pose PoseOf(const nlohmann::json& line) {
  return {VecOf(line["position"]), VecOf(line["forward"]), VecOf(line["up"]), line["fov"].get<double>()};
}

// A point on the picture drawn from a pose: from the centre, -0.5 to 0.5
// across the width (right) and the height (up) of the scene's 640 x 360.
struct OnScreen {
  double x, y, depth;
};
OnScreen Project(const Pose& pose, const Vec& point) {
  const Vec way = point - pose.position;
  const double depth = Dot(way, pose.forward);
  const double halfWidth = std::tan(pose.fov / 2.0), halfHeight = halfWidth * 360.0 / 640.0;
  return {Dot(way, Cross(pose.up, pose.forward)) / depth / (2.0 * halfWidth),
          Dot(way, pose.up) / depth / (2.0 * halfHeight), depth};
}

// One run of the example, kept for every test of the suite.
// NOLINTNEXTLINE(bugprone-exception-escape): made once with new in the suite's set-up, where a throw fails it
struct Played {
  nlohmann::json scene;
  TraceLines trace;
  std::map<std::pair<int, std::string>, nlohmann::json> objects;  // by frame and name
  std::map<int, Pose> views;
  std::map<int, std::string> active;
  int frames = 0;
  int blastOut = 0;  // the frame the impulse ends in

  const nlohmann::json& Object(int frame, const std::string& name) const { return objects.at({frame, name}); }
  Pose CameraAt(int frame, const std::string& name) const { return PoseOf(Object(frame, name)); }
  const nlohmann::json& Behavior(const std::string& id) const {
    for (const auto& b : scene["behaviors"])
      if (b["id"] == id) return b;
    throw std::out_of_range("no behaviour " + id);
  }
  double Param(const std::string& id, const std::string& name) const {
    return std::stod(Behavior(id)["params"][name].get<std::string>());
  }
  double Size(const std::string& name) const {
    for (const auto& o : scene["objects"])
      if (o["name"] == name) return o["size"].get<double>();
    throw std::out_of_range("no object " + name);
  }
};

class Direction : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    TempDir dir;
    played = new Played;
    played->scene = nlohmann::json::parse(ReadFile(ExamplePath("direction.json")));
    played->frames = played->scene["frames"].get<int>();
    const std::string trace = dir / "trace.jsonl";
    const HyplayResult result = RunHyplay({"run", ExamplePath("direction.json"), "--trace", trace}, dir);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "") << "no warnings, no host errors";
    played->trace = ReadTrace(trace);
    const std::vector<int> out = FiredFrames(played->trace, "blast", "Out");
    played->blastOut = out.empty() ? played->frames : out.front();
    for (const auto& line : played->trace) {
      const int frame = line["frame"].get<int>();
      if (line.contains("object")) played->objects[{frame, line["object"].get<std::string>()}] = line;
      if (line.contains("view") && !line["view"].is_null()) played->views[frame] = PoseOf(line["view"]);
      if (line.contains("active_camera")) played->active[frame] = line["active_camera"].get<std::string>();
    }
  }
  static void TearDownTestSuite() {
    delete played;
    played = nullptr;
  }
  static inline Played* played = nullptr;

  // The frames in which the impulse shakes the cameras: from "Fire" to "Out".
  static bool Shaken(int frame) { return frame >= 220 && frame <= played->blastOut; }
};

TEST_F(Direction, TheDirectorsChoicesLandMidBlendIncluded) {
  const Played& run = *played;
  // Each choice a frame after its event (the candidates are listed after the
  // director), the one on since the blend to the crane began included.
  EXPECT_EQ(FiredFrames(run.trace, "chase", "Went Live"), (std::vector<int>{1, 281}));
  EXPECT_EQ(FiredFrames(run.trace, "crane", "Went Live"), (std::vector<int>{71, 151}));
  EXPECT_EQ(FiredFrames(run.trace, "side", "Went Live"), std::vector<int>{111});
  EXPECT_EQ(FiredFrames(run.trace, "chase", "Went Standby"), std::vector<int>{71});
  EXPECT_EQ(FiredFrames(run.trace, "side", "Went Standby"), std::vector<int>{150});  // went off while live
  EXPECT_EQ(FiredFrames(run.trace, "crane", "Went Standby"), (std::vector<int>{111, 280}));
  EXPECT_EQ(FiredFrames(run.trace, "blast", "Out"), std::vector<int>{220 + 800 / 20});
  const std::vector<std::pair<int, std::string>> choices{
      {1, "Chase"}, {71, "Crane"}, {111, "Side"}, {151, "Crane"}, {281, "Chase"}};
  std::vector<std::pair<int, std::string>> named;
  for (const auto& line : BehaviorLines(run.trace, "director", "param"))
    if (line["param"] == "Live Camera") named.emplace_back(line["frame"].get<int>(), line["value"].get<std::string>());
  EXPECT_EQ(named, choices) << "the director's Live Camera";
  std::string before = "Chase";  // the scene's own active camera
  for (const auto& [frame, camera] : choices) {
    EXPECT_EQ(run.active.at(frame - 1), before) << "frame " << frame;
    EXPECT_EQ(run.active.at(frame), camera) << "frame " << frame;
    before = camera;
  }

  // The picture lands on the chosen camera when its blend ends: the crane's
  // return from the side camera takes the 800 ms the blend to the side had
  // run (to frame 190), the chase camera's blend its own 1200 ms.
  const auto onCamera = [&](int frame) {
    const Pose view = run.views.at(frame), own = run.CameraAt(frame, run.active.at(frame));
    return Length(view.position - own.position) < 1e-5 && Length(view.forward - own.forward) < 1e-5 &&
           std::abs(view.fov - own.fov) < 1e-6;
  };
  for (const auto& [from, to] : std::vector<std::pair<int, int>>{{0, 70}, {190, 280}, {341, run.frames - 1}})
    for (int frame = from; frame <= to; ++frame) EXPECT_TRUE(onCamera(frame)) << "frame " << frame;
  for (const int frame : {72, 110, 112, 150, 152, 189, 282, 340}) EXPECT_FALSE(onCamera(frame)) << "frame " << frame;
}

TEST_F(Direction, TheChaseKeepsTheRunnerInComposesSoftZone) {
  const Played& run = *played;
  const double goalX = run.Param("compose", "Screen X"), goalY = run.Param("compose", "Screen Y");
  const double softX = run.Param("compose", "Soft Zone Width") / 200.0;
  const double softY = run.Param("compose", "Soft Zone Height") / 200.0;
  const double deadX = run.Param("compose", "Dead Zone Width") / 200.0;
  double widest = 0.0;
  for (int frame = 0; frame < run.frames; ++frame) {
    const Pose chase = run.CameraAt(frame, "Chase");
    const OnScreen runner = Project(chase, VecOf(run.Object(frame, "Runners/Blue")["position"]));
    ASSERT_GT(runner.depth, 0.0) << "frame " << frame;
    EXPECT_LE(std::abs(runner.x - goalX), softX + 1e-4) << "frame " << frame;
    EXPECT_LE(std::abs(runner.y - goalY), softY + 1e-4) << "frame " << frame;
    widest = std::max(widest, std::abs(runner.x - goalX));
    if (!Shaken(frame)) {
      EXPECT_NEAR(Cross(chase.up, chase.forward)[1], 0.0, 1e-5) << "level, frame " << frame;
    }
  }
  // The runner's dodge takes it past the dead zone to the soft zone's edge:
  // there the camera turned as fast as it ran.
  EXPECT_GT(widest, deadX);
  EXPECT_GT(widest, softX - 1e-3);
}

TEST_F(Direction, TheCraneKeepsEveryRunnerInThePicture) {
  const Played& run = *played;
  // From the end of the blend back to the crane to its going off, every
  // corner of each runner's body and head is on the picture, the impulse's
  // shake included; the group fills a fair part of it.
  double widest = 0.0;
  for (int frame = 190; frame < 280; ++frame) {
    ASSERT_EQ(run.active.at(frame), "Crane");
    const Pose view = run.views.at(frame);
    for (const char* runner : {"Runners/Blue", "Runners/Green", "Runners/Yellow"})
      for (const std::string& part : {std::string(runner), std::string(runner) + "/Head"}) {
        const Vec centre = VecOf(run.Object(frame, part)["position"]);
        const double half = run.Size(part) / 2.0;
        for (int corner = 0; corner < 8; ++corner) {
          const Vec point{centre[0] + (corner & 1 ? half : -half), centre[1] + (corner & 2 ? half : -half),
                          centre[2] + (corner & 4 ? half : -half)};
          const OnScreen on = Project(view, point);
          EXPECT_GT(on.depth, 0.0) << part << ", frame " << frame;
          EXPECT_LT(std::abs(on.x), 0.5) << part << ", frame " << frame;
          EXPECT_LT(std::abs(on.y), 0.5) << part << ", frame " << frame;
          widest = std::max({widest, std::abs(on.x), std::abs(on.y)});
        }
      }
  }
  EXPECT_GT(widest, 0.2);
  // Frame Group zooms the crane: its field of view is not the one it started with.
  EXPECT_GT(std::abs(run.CameraAt(250, "Crane").fov - run.CameraAt(0, "Crane").fov), 0.05);
}

TEST_F(Direction, ThePictureNeverJumpsNorStopsDead) {
  const Played& run = *played;
  // The blends go round the blue runner (their pivot): it stays in the
  // middle half of the picture on every frame, blends and cuts back included.
  for (int frame = 0; frame < run.frames; ++frame) {
    const OnScreen runner = Project(run.views.at(frame), VecOf(run.Object(frame, "Runners/Blue")["position"]));
    EXPECT_GT(runner.depth, 0.0) << "frame " << frame;
    EXPECT_LT(std::max(std::abs(runner.x), std::abs(runner.y)), 0.25) << "frame " << frame;
  }
  // The fastest the picture moves (the return from the side camera, about
  // 20 units in 800 ms) stays under 1.2 units a frame and 7 degrees a frame,
  // where a cut would jump 10 units or more; its speed changes by less than
  // 0.2 units a frame from one frame to the next, where stopping dead as the
  // side camera goes off would change it by 0.5.
  for (int frame = 2; frame < run.frames; ++frame) {
    const Pose& a = run.views.at(frame - 2);
    const Pose& b = run.views.at(frame - 1);
    const Pose& c = run.views.at(frame);
    EXPECT_LT(Length(c.position - b.position), 1.2) << "frame " << frame;
    const Vec second{c.position[0] - 2 * b.position[0] + a.position[0],
                     c.position[1] - 2 * b.position[1] + a.position[1],
                     c.position[2] - 2 * b.position[2] + a.position[2]};
    EXPECT_LT(Length(second), 0.2) << "frame " << frame;
    EXPECT_LT(std::acos(std::min(1.0, Dot(c.forward, b.forward))), 7.0 * kPi / 180.0) << "frame " << frame;
    EXPECT_LT(std::abs(c.fov - b.fov), 0.02) << "frame " << frame;
  }
}

}  // namespace
