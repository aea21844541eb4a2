// Pieces of the player that runs cannot show exactly: float texts in the
// trace, recorded input replayed as scene events, outputs that appear whole.
#include <bit>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "hy2/Hy2.h"
#include "player/output/JsonText.h"
#include "player/output/OutputFiles.h"
#include "player/output/Record.h"
#include "player/scene/Scene.h"
#include "tests/player_support.h"

namespace {

TEST(PlayerJsonFloat, ReadsBackToTheSameFloat) {
  const float values[] = {0.1f,
                          1.0f / 3.0f,
                          0.87266463f,
                          -4.371139e-08f,
                          std::numeric_limits<float>::min(),
                          std::numeric_limits<float>::denorm_min(),
                          std::numeric_limits<float>::max(),
                          -0.0f,
                          12345789.0f};
  for (const float v : values) {
    const std::string text = JsonFloat(v);
    const float back = std::strtof(text.c_str(), nullptr);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(v)) << text;  // the same bits
    EXPECT_TRUE(nlohmann::json::accept(text)) << text;  // valid JSON, "1e-05" style included
  }
  // Shortest form: no digits beyond what the float needs.
  EXPECT_EQ(JsonFloat(0.1f), "0.1");
  EXPECT_EQ(JsonFloat(-5.5f), "-5.5");
  EXPECT_EQ(JsonFloat(std::numeric_limits<float>::infinity()), "null");
  EXPECT_EQ(JsonFloat(std::nanf("")), "null");
}

TEST(PlayerOutputFiles, AppearOnlyOnCommitAndVanishOnDiscard) {
  TempDir dir;
  {
    OutputFiles files;
    std::string error;
    const int fd = files.Add(dir / "kept.txt", error);
    ASSERT_GE(fd, 0) << error;
    ASSERT_EQ(::write(fd, "whole", 5), 5);
    EXPECT_FALSE(std::filesystem::exists(dir / "kept.txt"));
    ASSERT_TRUE(files.Commit(error)) << error;
  }
  EXPECT_EQ(ReadFile(dir / "kept.txt"), "whole");
  {
    OutputFiles files;
    std::string error;
    ASSERT_EQ(::write(files.Add(dir / "dropped.txt", error), "half", 4), 4);
  }  // never committed
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"kept.txt"});
}

// What the window's pump applied in a frame, replayed from the recorded
// events, leaves the input manager exactly as the pump left it: order
// matters when a key goes up and down again within one frame.
TEST(PlayerRecord, RecordedEventsReplayTheWindowsInput) {
  using Kind = InputChange::Kind;
  const auto key = [](Kind kind, int code) {
    InputChange c;
    c.kind = kind;
    c.key = code;
    return c;
  };
  InputChange mouse;
  mouse.kind = Kind::Mouse;
  mouse.motion = {3.0f, -7.0f, 120.0f};
  InputChange pad;
  pad.kind = Kind::Joystick;
  pad.joystick = 1;
  pad.axes = {0.25f, -0.5000153f, 0.0f};  // an SDL axis step: not a short decimal
  pad.buttons = (1u << 2) | (1u << 31);
  const std::vector<std::vector<InputChange>> frames = {
      {key(Kind::KeyDown, 205), key(Kind::KeyDown, 0x9D), mouse},
      {key(Kind::KeyUp, 205), key(Kind::KeyDown, 205), pad},  // released and pressed again
      {key(Kind::KeyDown, 200), key(Kind::KeyUp, 0x9D)},
      {key(Kind::KeyDown, 0x7F)},  // a code without a host name is written as a number
  };

  HyHostInput live;
  nlohmann::ordered_json events = nlohmann::ordered_json::array();
  for (std::size_t f = 0; f < frames.size(); ++f) {
    for (const InputChange& c : frames[f]) {
      if (c.kind == Kind::KeyDown || c.kind == Kind::KeyUp) live.SetKeyDown(c.key, c.kind == Kind::KeyDown);
      if (c.kind == Kind::Mouse) live.AddMouseMotion(c.motion.x, c.motion.y, c.motion.z);
      if (c.kind == Kind::Joystick) {
        live.SetJoystickAxes(c.joystick, c.axes);
        for (int b = 0; b < HyInputManager::kJoystickButtons; ++b)
          live.SetJoystickButton(c.joystick, b, (c.buttons >> b) & 1u);
      }
    }
    AppendInputEvents(static_cast<int>(f), frames[f], events);
  }
  // The replay goes through the scene loader, as a recorded file would.
  const std::string text =
      nlohmann::ordered_json{{"objects", nlohmann::ordered_json::array()}, {"events", events}}.dump();
  HyHostContext host;
  Scene scene;
  std::string error;
  ASSERT_TRUE(LoadSceneText("recorded.json", text, host, scene, error)) << error << "\n" << text;
  for (const SceneEvent& e : scene.events) ApplySceneEvent(e, scene, host);

  HyHostInput& replayed = host.Input();
  for (int code = 0; code < HyInputManager::kKeyCount; ++code)
    EXPECT_EQ(replayed.IsKeyDown(code) != 0, live.IsKeyDown(code) != 0) << "key " << code;
  EXPECT_TRUE(replayed.IsKeyDown(205));  // up then down in frame 1: held
  LuVector a, b;
  replayed.GetMouseRelativePosition(a);
  live.GetMouseRelativePosition(b);
  EXPECT_EQ(a, b);
  replayed.GetJoystickPosition(1, &a);
  live.GetJoystickPosition(1, &b);
  EXPECT_EQ(a, b);  // exactly: the float survives the text
  for (int button = 0; button < HyInputManager::kJoystickButtons; ++button)
    EXPECT_EQ(replayed.IsJoystickButtonDown(1, button), live.IsJoystickButtonDown(1, button)) << "button " << button;
}

}  // namespace
