// Pieces of the player that runs cannot show exactly: float texts in the
// trace, recorded input replayed as scene events, outputs that appear whole.
#include <bit>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <set>
#include <sstream>

#include "hy2/Hy2.h"
#include "player/output/FdStream.h"
#include "player/output/JsonText.h"
#include "player/output/OutputFiles.h"
#include "player/output/ShortestFloat.h"
#include "player/output/Record.h"
#include "player/output/Trace.h"
#include "player/scene/Scene.h"
#include "tests/player_support.h"
#include "tests/support/HostFixture.h"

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

// The trace's float text is std::to_chars's, byte for byte: fixed or
// scientific by length, a fixed integer in its exact digits, at least two
// exponent digits, the sign of zero kept.
TEST(PlayerJsonFloat, WritesWhatToCharsWrites) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0.0f, "0"},
      {-0.0f, "-0"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
      {-std::numeric_limits<float>::denorm_min(), "-1e-45"},
      {1.1754942e-38f, "1.1754942e-38"},  // the largest denormal
      {std::numeric_limits<float>::min(), "1.1754944e-38"},
      {std::numeric_limits<float>::max(), "3.4028235e+38"},
      {1e-7f, "1e-07"},
      {1e-4f, "1e-04"},  // shorter than 0.0001
      {1e-3f, "0.001"},  // as long as 1e-03: fixed on a tie
      {1.5e-5f, "1.5e-05"},
      {5.9604645e-08f, "5.9604645e-08"},
      {0.1f, "0.1"},
      {0.5208217f, "0.5208217"},
      {-0.99999994f, "-0.99999994"},
      {123.456f, "123.456"},
      {100.0f, "100"},
      {1e5f, "1e+05"},
      {1e10f, "1e+10"},
      {1e21f, "1e+21"},
      {16777216.0f, "16777216"},
      {16777217.0f, "16777216"},
      {123456789.0f, "123456792"},       // the float's exact integer
      {1.2345679e+11f, "123456790528"},  // not the shortest digits padded with zeros
      {1.2345679e+13f, "1.2345679e+13"},
      {12345789.0f, "12345789"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JsonFloat(c.value), c.text);
    char expected[64];
    const auto end = std::to_chars(expected, expected + sizeof expected, c.value).ptr;
    EXPECT_EQ(JsonFloat(c.value), std::string(expected, end)) << c.text;
  }
  // Over every exponent and sign: a prime stride through the bit patterns.
  for (std::uint64_t bits = 0; bits < (std::uint64_t{1} << 32); bits += 4093) {
    const float v = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    if (!std::isfinite(v)) continue;
    char expected[64];
    const auto end = std::to_chars(expected, expected + sizeof expected, v).ptr;
    ASSERT_EQ(JsonFloat(v), std::string(expected, end)) << std::hex << bits;
  }
}

// Every finite float, against std::to_chars: minutes of work, run by hand
// after a change to the float text (--gtest_also_run_disabled_tests).
TEST(PlayerJsonFloat, DISABLED_WritesWhatToCharsWritesForEveryFloat) {
  std::uint64_t differ = 0;
  for (std::uint64_t bits = 0; bits < (std::uint64_t{1} << 32); ++bits) {
    const float v = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    if (!std::isfinite(v)) continue;
    char expected[64], ours[kShortestFloatChars];
    const auto end = std::to_chars(expected, expected + sizeof expected, v).ptr;
    const char* oursEnd = WriteShortestFloat(ours, v);
    if (std::string_view(expected, end) != std::string_view(ours, oursEnd) && ++differ < 10)
      ADD_FAILURE() << std::hex << bits << ": " << std::string_view(ours, oursEnd);
  }
  EXPECT_EQ(differ, 0u);
}

// A text copied from the recent ones is the one made afresh, for a value seen
// again, for values that share a slot and for the zeros.
TEST(PlayerRecentFloats, CopyTheTextTheyWouldMake) {
  RecentFloats recent;
  std::string out, fresh;
  const float values[] = {0.87266463f, 0.1f, 200.0f, 0.87266463f, -0.0f, 0.0f, 1e-45f, 0.1f};
  for (int round = 0; round < 2; ++round)
    for (const float v : values) {
      recent.Append(out, v);
      fresh += JsonFloat(v);
    }
  // Enough values that many land in a slot another holds.
  for (int i = 0; i < 5000; ++i) {
    const float v = static_cast<float>(i % 1500) * 0.37f;
    recent.Append(out, v);
    fresh += JsonFloat(v);
  }
  EXPECT_EQ(out, fresh);
}

// The player builds a scene again (--watch, the frame slider) in the same
// context and scene objects, whose new instances may sit where the old ones
// did: from its frame 0 on, the trace names the new scene's ids.
TEST(PlayerTrace, NamesTheInstancesOfASceneBuiltAgainInPlace) {
  HyHostContext context;
  Scene scene;
  auto plugin = std::make_unique<HyPlugin>();
  std::ostringstream out;
  TraceWriter trace(out, context, scene);
  const auto play = [&](const std::string& prefix) {
    std::string error;
    ASSERT_TRUE(plugin->Load(PluginPath(), context, error)) << error;
    const std::string text = R"({"objects": [{"name": "Cam", "class": "camera", "position": [10, 0, 0]}],
      "behaviors": [{"id": ")" +
                             prefix + R"(1", "block": "Keyboard Camera Orbit", "owner": "Cam"},
                    {"id": ")" +
                             prefix + R"(2", "block": "Keyboard Camera Orbit", "owner": "Cam"}],
      "events": [{"frame": 0, "activate": [")" +
                             prefix + R"(1/On", ")" + prefix + R"(2/On"]}]})";
    ASSERT_TRUE(LoadSceneText("scene.json", text, context, scene, error)) << error;
    context.SetObserver(&trace);
    for (const SceneEvent& event : scene.events) ApplySceneEvent(event, scene, context);
    for (int frame = 0; frame < 3; ++frame) context.RunFrame(20.0f);
  };
  play("first");
  const std::size_t firstRun = out.str().size();
  // As the player rebuilds: the scene, the module, then the context in place.
  context.SetObserver(nullptr);
  scene = Scene{};
  plugin = std::make_unique<HyPlugin>();
  std::destroy_at(&context);
  std::construct_at(&context);
  play("second");
  context.SetObserver(nullptr);

  std::set<std::string> named;
  std::istringstream lines(out.str().substr(firstRun));
  for (std::string line; std::getline(lines, line);)
    if (const auto json = nlohmann::json::parse(line); json.contains("behavior")) named.insert(json["behavior"]);
  EXPECT_EQ(named, (std::set<std::string>{"second1", "second2"}));
  EXPECT_NE(out.str().find(R"({"frame":0,"behavior":"first1","result":1})"), std::string::npos);
}

// A trace's frame goes to its stream in one piece, often larger than the
// stream's buffer: small pieces around it, a block larger than the buffer and
// one that just fits all arrive whole and in order.
TEST(PlayerFdStream, WritesPiecesOfEverySizeInOrder) {
  TempDir dir;
  const int fd = ::open((dir / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  std::string expected;
  {
    FdStream out(fd);
    const auto put = [&](std::size_t size, char c) {
      const std::string piece(size, c);
      out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
      expected += piece;
    };
    put(10, 'a');
    put(300000, 'b');  // larger than the buffer, with bytes waiting before it
    put(65536, 'c');   // the buffer's size, into an empty buffer
    put(65535, 'd');
    put(2, 'e');  // overflows the buffer by one
    out << "end\n";
    expected += "end\n";
    EXPECT_TRUE(out.Drain());
  }
  ::close(fd);
  EXPECT_TRUE(ReadFile(dir / "out.txt") == expected);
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
