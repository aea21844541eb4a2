// --trace-detail locals through the hyplay binary: before each block call the
// trace shows the inputs that are on and the locals the block will read, and
// adds nothing else.
#include "tests/player_support.h"

namespace {

// Keyboard Camera Orbit started at frame 1 and stopped at 3; Vertigo, whose
// locals have no names, runs two steps through its own delayed link.
constexpr const char* kScene = R"({"frames": 5,
  "objects": [{"name": "Cam", "class": "camera", "position": [10, 0, 0]}, {"name": "Subject", "position": [0, 0, 5]}],
  "behaviors": [{"id": "orbit", "block": "Keyboard Camera Orbit", "owner": "Cam",
                 "params": {"Target Position": "0,0,0"}},
                {"id": "v", "block": "Vertigo", "owner": "Cam",
                 "params": {"Focal Point": "Subject", "Number of Frames": "2"}}],
  "links": [{"from": "v/Loop Out", "to": "v/Loop In", "delay": 1}],
  "events": [{"frame": 1, "activate": ["orbit/On", "v/In"]}, {"frame": 3, "activate": "orbit/Off"}]})";

class PlayerTraceDetail : public ::testing::Test {
 protected:
  void SetUp() override { WriteFile(dir / "scene.json", kScene); }

  std::string Run(const std::string& trace, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args{"run", dir / "scene.json", "--trace", dir / trace};
    args.insert(args.end(), extra.begin(), extra.end());
    const HyplayResult result = RunHyplay(args, dir);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    return ReadFile(dir / trace);
  }

  TempDir dir;
};

TEST_F(PlayerTraceDetail, LocalsLinesPrecedeEachCallAndAddNothingElse) {
  const std::string plain = Run("plain.jsonl");
  const std::string detailed = Run("detailed.jsonl", {"--trace-detail", "locals"});

  // Without the locals lines, the trace is the plain one byte for byte.
  std::istringstream lines(detailed);
  std::string without;
  for (std::string line; std::getline(lines, line);)
    if (line.find("\"active_inputs\"") == std::string::npos) without += line + "\n";
  EXPECT_EQ(without, plain);

  // Every locals line is followed by that call's result line.
  const TraceLines trace = ReadTrace(dir / "detailed.jsonl");
  std::size_t localsLines = 0;
  for (std::size_t i = 0; i < trace.size(); ++i) {
    if (!trace[i].contains("active_inputs")) continue;
    ++localsLines;
    ASSERT_LT(i + 1, trace.size());
    const nlohmann::json& next = trace[i + 1];
    EXPECT_TRUE(next.contains("result") && next["frame"] == trace[i]["frame"] &&
                next["behavior"] == trace[i]["behavior"])
        << trace[i] << " then " << next;
  }
  EXPECT_EQ(localsLines, BehaviorLines(trace, "orbit", "result").size() + BehaviorLines(trace, "v", "result").size());
}

TEST_F(PlayerTraceDetail, ShowsWhatTheBlockFinds) {
  Run("trace.jsonl", {"--trace-detail", "locals"});
  const TraceLines calls = [&] {
    TraceLines found;
    for (const auto& line : ReadTrace(dir / "trace.jsonl"))
      if (line.contains("active_inputs")) found.push_back(line);
    return found;
  }();
  const auto at = [&](int frame, const std::string& behavior) {
    for (const auto& line : calls)
      if (line["frame"] == frame && line["behavior"] == behavior) return line;
    ADD_FAILURE() << "no locals line for " << behavior << " in frame " << frame;
    return nlohmann::json::object();
  };
  const nlohmann::json marker = {12345789.0, 12345789.0, 12345789.0};  // messages 3 and 11: not started
  struct Row {
    int frame;
    const char* behavior;
    nlohmann::json activeInputs;
    const char* local;
    nlohmann::json value;
  };
  const Row rows[] = {
      {1, "orbit", {"On"}, "Initial Angles & Radius", marker},
      // "On" measured Cam at (10, 0, 0) about the origin: H0 = 0, V0 = pi/2, R0 = 10.
      {2, "orbit", nlohmann::json::array(), "Initial Angles & Radius", {0.0, 1.5707964, 10.0}},
      {3, "orbit", {"Off"}, "Stopping", 0},
      {3, "orbit", {"Off"}, "Returns", 1},  // a setting, by its name
      {1, "v", {"In"}, "#0", 0},            // no names: by position
      {2, "v", {"Loop In"}, "#0", 2},       // the steps left of "Number of Frames"
  };
  for (const Row& r : rows) {
    const nlohmann::json line = at(r.frame, r.behavior);
    EXPECT_EQ(line["active_inputs"], r.activeInputs) << line;
    EXPECT_EQ(line["locals"][r.local], r.value) << line;
  }
  EXPECT_EQ(at(1, "v")["locals"].size(), 5u);  // "#0" to "#4"
  for (const auto& line : calls) EXPECT_NE(line["frame"], 0) << "nothing is on in frame 0: " << line;
}

// The exact bytes of one frame, locals lines included: negative zeros, a
// float that needs its exponent, locals by name and by position, and the
// lines' order within the frame.
TEST_F(PlayerTraceDetail, WritesTheFrameByteForByte) {
  const std::string trace = Run("trace.jsonl", {"--trace-detail", "locals"});
  std::istringstream lines(trace);
  std::string frame2;
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("{\"frame\":2,")) frame2 += line + "\n";
  EXPECT_EQ(
      frame2,
      R"({"frame":2,"behavior":"orbit","active_inputs":[],"enabled_params":["Target Position",)"
      R"("Target Referential","Move Speed","Return Speed","Min Horizontal","Max Horizontal","Min Vertical",)"
      R"("Max Vertical","Zoom Speed","Zoom Min","Zoom Max"],"locals":{"Initial Angles & Radius":[0,1.5707964,10],)"
      R"("Rotation Angles & Radius":[0,0,0],"Stopping":0,"Limits":1,"Returns":1,"Key Rotate Left":203,)"
      R"("Key Rotate Right":205,"Key Rotate Up":200,"Key Rotate Down":208,"Key Zoom In":201,"Key Zoom Out":209}})"
      "\n"
      R"({"frame":2,"behavior":"orbit","result":1})"
      "\n"
      R"({"frame":2,"behavior":"v","active_inputs":["Loop In"],"enabled_params":["Focal Point",)"
      R"("Number of Frames","Forward","Distortion Amount","Progression Curve"],)"
      R"("locals":{"#0":2,"#1":2.3315382,"#2":0,"#3":0.5,"#4":[0,0,2.5]}})"
      "\n"
      R"({"frame":2,"behavior":"v","result":0})"
      "\n"
      R"({"frame":2,"behavior":"v","output":"Loop Out"})"
      "\n"
      R"({"frame":2,"object":"Cam","class":"camera","position":[8.749999,0,0],)"
      R"("forward":[-0.99999994,-0,5.9604645e-08],"up":[-0,1,0],"fov":0.5208217,"near":0.1,"far":200,)"
      R"("projection":1,"ortho_zoom":0.05,"target":null})"
      "\n"
      R"({"frame":2,"object":"Subject","class":"entity","position":[0,0,5],"forward":[0,0,1],"up":[0,1,0]})"
      "\n"
      R"({"frame":2,"view":{"position":[8.749999,0,0],"forward":[-0.99999994,-0,5.9604645e-08],"up":[-0,1,0],)"
      R"("fov":0.5208217}})"
      "\n"
      R"({"frame":2,"active_camera":"Cam"})"
      "\n");
}

// A settings message (the scene gives the second orbit settings) greys out
// the parameters the settings turn off; the trace shows each instance's
// enabled input parameters before each call.
TEST_F(PlayerTraceDetail, ShowsTheInputParametersTheSettingsLeaveEnabled) {
  WriteFile(dir / "settings.json", R"({"frames": 2,
    "objects": [{"name": "Cam", "class": "camera", "position": [10, 0, 0]},
                {"name": "Cam2", "class": "camera", "position": [0, 0, 10]}],
    "behaviors": [{"id": "plain", "block": "Keyboard Camera Orbit", "owner": "Cam"},
                  {"id": "free", "block": "Keyboard Camera Orbit", "owner": "Cam2",
                   "settings": {"Limits": "FALSE", "Returns": "FALSE"}}],
    "events": [{"frame": 1, "activate": ["plain/On", "free/On"]}]})");
  const HyplayResult result =
      RunHyplay({"run", dir / "settings.json", "--trace", dir / "trace.jsonl", "--trace-detail", "locals"}, dir);
  ASSERT_EQ(result.status, 0) << result.err;
  const nlohmann::json all = {"Target Position", "Target Referential", "Move Speed",   "Return Speed",
                              "Min Horizontal",  "Max Horizontal",     "Min Vertical", "Max Vertical",
                              "Zoom Speed",      "Zoom Min",           "Zoom Max"};
  const struct {
    const char* behavior;
    nlohmann::json enabled;
  } rows[] = {
      {"plain", all},
      {"free", {"Target Position", "Target Referential", "Move Speed", "Zoom Speed"}},
  };
  for (const auto& row : rows) {
    int lines = 0;
    for (const auto& line : ReadTrace(dir / "trace.jsonl")) {
      if (!line.contains("enabled_params") || line["behavior"] != row.behavior) continue;
      EXPECT_EQ(line["enabled_params"], row.enabled) << line;
      ++lines;
    }
    EXPECT_EQ(lines, 1) << row.behavior;  // frame 1, its one call
  }
}

}  // namespace
