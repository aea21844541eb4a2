// Camera Shake's fade in, retrigger, persistence, noise and its life beside
// blocks that move the camera after it, through the real rigs module and host.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/HostFixture.h"
#include "HyEntityHost.h"

namespace {

class ShakeNoise : public RigsFixture {
 protected:
  void SetUp() override {
    RigsFixture::SetUp();
    cam = host.Scene().CreateCamera("Cam");
    cam->SetPosition(kStart);
  }
  HyBehavior& MakeShake(const char* decay, const char* profile = "Rumble") {
    HyBehavior& shake = Make("Camera Shake", cam);
    SetParam(shake, "Decay (s)", decay);
    SetParam(shake, "Noise Profile", profile);
    Activate(shake, "In");
    return shake;
  }
  LuVector Offset() const {
    LuVector p;
    cam->GetPosition(&p);
    return p - kStart;
  }
  static constexpr LuVector kStart{1, 2, 3};
  HyCamera* cam = nullptr;
};

TEST_F(ShakeNoise, StartsWithoutAJoltInEveryProfile) {
  // The "In" frame and the first 10 ms move the camera no more than the
  // shake's steadiest frames do: the largest change a frame over its second
  // half-second.
  for (const char* profile : {"Bump", "Handheld", "Rumble", "Earthquake"}) {
    SCOPED_TRACE(profile);
    cam->SetPosition(kStart);
    HyBehavior& shake = MakeShake("2", profile);
    std::vector<LuVector> offsets;
    for (int frame = 0; frame <= 100; ++frame) {
      Call(shake, 10.0f);
      offsets.push_back(Offset());
    }
    float steady = 0.0f;
    for (int frame = 51; frame <= 100; ++frame)
      steady = std::max(steady, Magnitude(offsets[frame] - offsets[frame - 1]));
    EXPECT_GT(steady, 0.0f);
    EXPECT_LE(Magnitude(offsets[0]), steady);
    EXPECT_LE(Magnitude(offsets[1] - offsets[0]), steady);
    Activate(shake, "Off");
    while (Call(shake, 10.0f) == HYBR_ACTIVATENEXTFRAME) {
    }
  }
}

TEST_F(ShakeNoise, ARetriggerCarriesOnFromTheOffsetItFinds) {
  HyBehavior& shake = MakeShake("0.5");
  LuVector last;
  float largestStep = 0.0f, retriggerStep = 0.0f, stepBefore = 0.0f;
  for (int frame = 0; frame < 80; ++frame) {
    if (frame == 30) Activate(shake, "In");  // at 0.3 s, strength (1 - 0.6)^2 = 0.16 under way
    ASSERT_EQ(Call(shake, 10.0f), HYBR_ACTIVATENEXTFRAME) << frame;
    const LuVector offset = Offset();
    const float step = Magnitude(offset - last);
    if (frame > 0 && frame != 30) largestStep = std::max(largestStep, step);
    if (frame == 29) stepBefore = step;
    if (frame == 30) retriggerStep = step;
    last = offset;
  }
  EXPECT_LE(retriggerStep, largestStep);  // no jump where it restarts
  // Nor a drop: the weak shake under way (0.01 units) is where it goes on
  // from, not 0, so the frame it restarts moves no more than the one before.
  EXPECT_LE(retriggerStep, stepBefore);
}

TEST_F(ShakeNoise, APersistentShakeGoesOnUntilOffThenFadesOut) {
  HyBehavior& shake = MakeShake("0.5");
  SetParam(shake, "Persistent", "TRUE");
  float late = 0.0f;
  for (int frame = 0; frame <= 300; ++frame) {
    ASSERT_EQ(Call(shake, 10.0f), HYBR_ACTIVATENEXTFRAME) << frame;  // well past the 0.5 s decay
    if (frame > 250) late = std::max(late, Magnitude(Offset()));
  }
  EXPECT_GT(late, 0.02f);  // as strong at 2.5 s as ever
  Activate(shake, "Off");  // fades out over the 0.5 s decay: the "Off" frame and 50 more
  int frames = 0;
  while (Call(shake, 10.0f) == HYBR_ACTIVATENEXTFRAME) ++frames;
  EXPECT_EQ(frames, 50);
  EXPECT_TRUE(Fired(shake, "Out"));
  EXPECT_EQ(Offset(), LuVector());
}

TEST_F(ShakeNoise, TheChannelsNeverStallTogether) {
  // Value noise eased between lattice values halts every channel at once at
  // each lattice point: 8 times a second at 8 Hz. Here, over 3 s at 1 ms,
  // the three position channels' speeds fall below a tenth of their typical
  // speed together less than once a second (only where their own rhythms
  // happen to meet).
  HyBehavior& shake = MakeShake("1", "Bump");  // one octave: the starkest case
  SetParam(shake, "Persistent", "TRUE");
  std::vector<LuVector> offsets;
  for (int frame = 0; frame <= 4000; ++frame) {
    Call(shake, 1.0f);
    offsets.push_back(Offset());
  }
  LuVector mean;
  for (std::size_t i = 1001; i < offsets.size(); ++i) {
    const LuVector d = offsets[i] - offsets[i - 1];
    mean = mean + LuVector(std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)) * (1.0f / 3000.0f);
  }
  int stalls = 0;  // runs of frames where all three are that slow
  bool stalled = false;
  for (std::size_t i = 1001; i < offsets.size(); ++i) {
    const LuVector d = offsets[i] - offsets[i - 1];
    const bool slow =
        std::fabs(d.x) < 0.1f * mean.x && std::fabs(d.y) < 0.1f * mean.y && std::fabs(d.z) < 0.1f * mean.z;
    if (slow && !stalled) ++stalls;
    stalled = slow;
  }
  EXPECT_LT(stalls, 3);
}

// The shake beside a block after it that moves the camera before the picture
// (in the host's frame loop): while it shakes the picture stays within the
// shake's reach of the camera's twin that has the same blocks and no shake,
// and so does the camera between frames, where the blocks that place it
// start from; once it is over the two stand in the same place. A Camera
// Collision after the shake holds both in before a wall; once the picture is
// drawn the shake's offset and the collision's move both come off (the
// collision's put-back, run after the shake's, once found the camera no
// longer where it held it and left it moved in, where a damped Follow went
// on from).
TEST_F(ShakeNoise, ABlockAfterTheShakeMovesTheCamera) {
  HyRenderContext& render = host.RenderContext();
  Hy3dEntity* ball = host.Scene().CreateEntity("Ball");
  const struct {
    const char* name;
    const char* before;  // the block placing the camera before the shake ("": none)
    const char* after;   // the block after it
  } cases[] = {
      {"follow then look", "Follow", "Smooth Look At"},
      {"set outright then followed", "", "Follow"},
      {"damped follow then look", "Follow 0.3", "Smooth Look At"},
      {"follow then held in by a wall", "Follow", "Camera Collision"},
      {"damped follow then held in by a wall", "Follow 0.3", "Camera Collision"},
  };
  Hy3dEntity* wall = host.Scene().CreateEntity("Wall");  // across the sight lines from the ball to the cameras
  HyEntityHost::SetLocalBox(*wall, {-20, -20, -0.5f}, {20, 20, 0.5f});
  wall->SetPosition({0, 0, -3});
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HyCamera* shaken = host.Scene().CreateCamera("Shaken " + std::to_string(n));
    HyCamera* twin = host.Scene().CreateCamera("Twin " + std::to_string(n++));
    const auto place = [&](HyCamera* camera, std::string block) {
      const bool damped = block == "Follow 0.3";
      if (damped) block = "Follow";
      HyBehavior& b = Make(block, camera);
      SetParam(b, "Target", "Ball");
      if (block == "Follow") SetParam(b, "Damping (s)", damped ? "0.3" : "0");
      Activate(b, "On");
    };
    for (HyCamera* camera : {shaken, twin}) {
      camera->SetPosition({0, 1, -5});
      if (*c.before) place(camera, c.before);
      if (camera == shaken) {
        HyBehavior& shake = Make("Camera Shake", shaken);
        SetParam(shake, "Angle Amplitude", "0:0");
        Activate(shake, "In");
      }
      place(camera, c.after);
    }
    render.SetActiveCamera(shaken);
    for (int frame = 0; frame < 40; ++frame) {
      ball->SetPosition({0.1f * static_cast<float>(frame), 0, 0});
      host.RunFrame(20.0f);
      LuVector s, t;
      shaken->GetPosition(&s);
      twin->GetPosition(&t);
      const LuVector between = s - t;
      for (float axis : {between.x, between.y, between.z}) EXPECT_LE(std::fabs(axis), 0.2f + 1e-4f) << frame;
      HyViewPose view;
      ASSERT_TRUE(render.GetLastView(&view));
      if (std::string_view(c.after) == "Camera Collision") {
        EXPECT_GT(view.position.z, -2.5f) << frame;  // drawn from before the wall's near face
        continue;
      }
      const LuVector apart = view.position - t;
      for (float axis : {apart.x, apart.y, apart.z}) EXPECT_LE(std::fabs(axis), 0.2f + 1e-4f) << frame;
    }
    LuVector s, t;
    shaken->GetPosition(&s);
    twin->GetPosition(&t);
    EXPECT_LT(Magnitude(s - t), 1e-4f);  // over after 0.5 s: no trace of it
  }
}

}  // namespace
