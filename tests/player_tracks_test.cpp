// Objects that move on their own, through the hyplay binary: keyframe tracks
// and "move" events, checked in the trace against values worked by hand.
#include <cmath>

#include "tests/player_support.h"

namespace {

class PlayerTracks : public ::testing::Test {
 protected:
  TraceLines Run(const std::string& scene) {
    WriteFile(dir / "scene.json", scene);
    const HyplayResult result = RunHyplay({"run", dir / "scene.json", "--trace", dir / "trace.jsonl"}, dir);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "") << "the host logged errors";
    return ReadTrace(dir / "trace.jsonl");
  }

  TempDir dir;
};

// A vector in an object's trace line.
struct Expect {
  int frame;
  const char* object;
  const char* field;  // "position" or "forward"
  double x, y, z;
};

void CheckTable(const TraceLines& trace, const std::vector<Expect>& table) {
  for (const Expect& e : table) {
    const nlohmann::json v = ObjectAt(trace, e.frame, e.object)[e.field];
    const std::string where = std::string(e.object) + "." + e.field + " in frame " + std::to_string(e.frame);
    ASSERT_TRUE(v.is_array()) << where;
    EXPECT_NEAR(v[0].get<double>(), e.x, 1e-5) << where;
    EXPECT_NEAR(v[1].get<double>(), e.y, 1e-5) << where;
    EXPECT_NEAR(v[2].get<double>(), e.z, 1e-5) << where;
  }
}

TEST_F(PlayerTracks, KeysAreInterpolatedAndHeldBeforeAndAfter) {
  const TraceLines trace = Run(R"({"frames": 41,
    "objects": [{"name": "Lin"}, {"name": "Smooth"}, {"name": "Ease"}, {"name": "Eye"}, {"name": "Ball"},
                {"name": "Arm", "position": [0, 0, 5], "look_at": [10, 0, 5]}, {"name": "Hand", "parent": "Arm"}],
    "tracks": [{"object": "Lin", "keys": [[10, [0, 0, 0]], [20, [10, -5, 0]]]},
               {"object": "Smooth", "interpolation": "smooth",
                "keys": [[0, [0, 0, 0]], [10, [10, 0, 0]], [30, [10, 0, 0]]]},
               {"object": "Ease", "interpolation": "smooth", "keys": [[0, [0, 0, 0]], [8, [0, 4, 0]]]},
               {"object": "Eye", "look_at": [[0, [1, 0, 0]], [10, [0, 0, 1]], [20, "Ball"]]},
               {"object": "Ball", "keys": [[0, [0, 0, 3]], [40, [4, 0, 3]]]},
               {"object": "Hand", "keys": [[0, [0, 0, 2]]]}]})");
  // Smooth at key 1 (frame 10): speed (10 - 0) / (30 - 0) a frame, times the
  // segment's span: tangent 10/3 on [0, 10], 20/3 on [10, 30]. At the middle of
  // a segment the Hermite weights are 1/2, 1/8, 1/2, -1/8.
  const double before = 5.0 - 10.0 / 3 / 8;  // 0/2 + 0/8 + 10/2 - (10/3)/8
  const double after = 10.0 + 20.0 / 3 / 8;  // 10/2 + (20/3)/8 + 10/2 - 0/8: it overshoots the held value
  CheckTable(trace, {
                        {5, "Lin", "position", 0, 0, 0},  // before the first key: its value
                        {15, "Lin", "position", 5, -2.5, 0},
                        {20, "Lin", "position", 10, -5, 0},
                        {40, "Lin", "position", 10, -5, 0},  // after the last: its value
                        {5, "Smooth", "position", before, 0, 0},
                        {10, "Smooth", "position", 10, 0, 0},  // through the key exactly
                        {20, "Smooth", "position", after, 0, 0},
                        {40, "Smooth", "position", 10, 0, 0},
                        {2, "Ease", "position", 0, 4 * 0.15625, 0},  // two keys: 3s² - 2s³ at s = 1/4
                        {4, "Ease", "position", 0, 2, 0},
                        // Aim points interpolate too: halfway from (1, 0, 0) to (0, 0, 1).
                        {0, "Eye", "forward", 1, 0, 0},
                        {5, "Eye", "forward", std::sqrt(0.5), 0, std::sqrt(0.5)},
                        // A named object is aimed at where it stands in that frame, though its
                        // track comes later in the file: Ball at (3, 0, 3) in frame 30.
                        {30, "Eye", "forward", std::sqrt(0.5), 0, std::sqrt(0.5)},
                        {40, "Eye", "forward", 0.8, 0, 0.6},  // Ball at (4, 0, 3)
                        // In the parent's frame: Arm faces +X, so its +Z is the world's +X.
                        {0, "Hand", "position", 2, 0, 5},
                    });
}

// Keyboard Camera Orbit about a tracked Ball in Ball's frame: with no key held
// the camera keeps its start offset (0, 0, -10) from Ball and faces it, while
// a target camera turns to Ball from where it stands.
TEST_F(PlayerTracks, OrbitAndTargetCameraFollowATrackedEntity) {
  const TraceLines trace = Run(R"({"frames": 120,
    "objects": [{"name": "Cam", "class": "camera", "position": [0, 0, -10], "look_at": [0, 0, 0]},
                {"name": "Watcher", "class": "target_camera", "position": [0, 5, 0], "target": "Ball"},
                {"name": "Ball"}, {"name": "Post"}],
    "tracks": [{"object": "Ball", "keys": [[0, [0, 0, 0]], [100, [10, 0, 0]]]}],
    "behaviors": [{"id": "orbit", "block": "Keyboard Camera Orbit", "owner": "Cam",
                   "params": {"Target Position": "0,0,0", "Target Referential": "Ball"}}],
    "events": [{"frame": 0, "activate": "orbit/On"},
               {"frame": 30, "move": {"object": "Post", "position": [2.9, 4, 0], "look_at": "Ball"}}]})");
  const double diagonal = std::sqrt(0.5);
  CheckTable(trace, {
                        {50, "Ball", "position", 5, 0, 0},
                        {50, "Cam", "position", 5, 0, -10},
                        {50, "Cam", "forward", 0, 0, 1},
                        {50, "Watcher", "forward", diagonal, -diagonal, 0},  // (5, -5, 0) from (0, 5, 0)
                        {110, "Cam", "position", 10, 0, -10},                // Ball holds its last key
                        {110, "Watcher", "forward", 2 / std::sqrt(5.0), -1 / std::sqrt(5.0), 0},
                        {29, "Post", "position", 0, 0, 0},
                        {30, "Post", "position", 2.9, 4, 0},
                        // Events come before the tracks: the move aims at Ball
                        // where frame 29 left it, (2.9, 0, 0): straight down.
                        {30, "Post", "forward", 0, -1, 0},
                        {31, "Post", "position", 2.9, 4, 0},  // placed once, then left there
                    });
}

}  // namespace
