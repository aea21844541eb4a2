// Camera Shake through the real rigs module and host: the shake's bounds as
// its strength decays, its exact removal at the end (alone and on top of
// another move), in the frame loop on top of the pose a block left, its
// determinism and frame-rate independence, a restart, and what happens
// without an owner or parameters.
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "tests/support/HostFixture.h"

namespace {

void ExpectNear(const LuVector& a, const LuVector& b, float tolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

bool SameBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }
bool SameBits(const HyQuat& a, const HyQuat& b) {
  return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z) && SameBits(a.w, b.w);
}

class CameraShake : public RigsFixture {
 protected:
  void SetUp() override {
    RigsFixture::SetUp();
    cam = host.Scene().CreateCamera("Cam");
    cam->SetPosition(kStart);
    cam->LookAt({2, 1, 5});
  }

  HyBehavior& MakeShake(HyCamera* owner, const char* decay) {
    HyBehavior& shake = Make("Camera Shake", owner);
    SetParam(shake, "Decay (s)", decay);
    Activate(shake, "In");
    return shake;
  }

  static LuVector Position(const Hy3dEntity& entity) {
    LuVector p;
    entity.GetPosition(&p);
    return p;
  }
  static LuVector Forward(const Hy3dEntity& entity) {
    LuVector forward;
    entity.GetAxes(&forward, nullptr, nullptr);
    return forward;
  }
  static LuVector Up(const Hy3dEntity& entity) {
    LuVector up;
    entity.GetAxes(nullptr, &up, nullptr);
    return up;
  }

  static constexpr LuVector kStart{0.001f, 1.7f, -3.3f};  // x near 0: (x + offset) - offset is not x
  HyCamera* cam = nullptr;
};

TEST_F(CameraShake, ShakesWithinTheDecayingStrengthAndEndsExactlyWhereItStarted) {
  const struct {
    const char* angleAmplitude;
    bool rotationBitExact;  // nothing turned: the rotation is never set
  } cases[] = {{"0:1", false}, {"0:0", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angleAmplitude);
    cam->SetPosition(kStart);
    const LuVector forward0 = Forward(*cam), up0 = Up(*cam);
    const HyQuat rotation0 = cam->GetWorldRotation();
    HyBehavior& shake = MakeShake(cam, "0.5");
    SetParam(shake, "Angle Amplitude", c.angleAmplitude);
    float largest = 0.0f, largestTurn = 0.0f;
    // The "In" frame is t = 0; 10 ms frames reach the 0.5 s decay on the 50th after it.
    for (int frame = 0; frame < 50; ++frame) {
      ASSERT_EQ(Call(shake, 10.0f), HYBR_ACTIVATENEXTFRAME) << frame;
      EXPECT_FALSE(Fired(shake, "Out"));
      // strength (1 - t / 0.5 s)^2 scales 0.2 world units per axis and 1 degree per turn
      const float left = 1.0f - static_cast<float>(frame) * 0.01f / 0.5f;
      const LuVector offset = Position(*cam) - kStart;
      for (float axis : {offset.x, offset.y, offset.z}) {
        EXPECT_LE(std::fabs(axis), 0.2f * left * left + 1e-6f) << frame;
        largest = std::max(largest, std::fabs(axis));
      }
      // yaw and pitch at most 1 degree each: the forward axis within sqrt(2) degrees
      const float turn = std::acos(std::min(1.0f, Dot(Forward(*cam), forward0)));
      EXPECT_LE(turn, std::sqrt(2.0f) * 0.01745329f * left * left + 1e-3f) << frame;
      largestTurn = std::max(largestTurn, turn);
    }
    EXPECT_GT(largest, 0.05f);  // it does shake
    EXPECT_EQ(largestTurn > 0.002f, !c.rotationBitExact);
    EXPECT_EQ(Call(shake, 10.0f), HYBR_OK);
    EXPECT_TRUE(Fired(shake, "Out"));
    EXPECT_EQ(Position(*cam), kStart);  // bit for bit
    ExpectNear(Forward(*cam), forward0, 1e-6f);
    ExpectNear(Up(*cam), up0, 1e-6f);
    EXPECT_EQ(SameBits(cam->GetWorldRotation(), rotation0), c.rotationBitExact);
  }
}

TEST_F(CameraShake, ComesOffWhatElseMovesTheCamera) {
  // Before each shake call another move carries the camera 1 cm along +X.
  const LuVector forward0 = Forward(*cam);
  HyBehavior& shake = MakeShake(cam, "0.5");
  int frames = 0;
  do {
    cam->Translate({0.01f, 0, 0});
    ++frames;
  } while (Call(shake, 10.0f) == HYBR_ACTIVATENEXTFRAME);
  EXPECT_EQ(frames, 51);  // the "In" frame and 50 more
  ExpectNear(Position(*cam), kStart + LuVector(0.01f, 0, 0) * 51.0f, 1e-5f);
  ExpectNear(Forward(*cam), forward0, 1e-6f);
}

// The picture's pose seen from a camera's own pose: the move along the world
// axes and the picture's forward and up in the camera's right, up and forward.
struct SeenFrom {
  LuVector move, forward, up;
};
SeenFrom Seen(const HyViewPose& view, const LuVector& position, const LuVector& forward, const LuVector& up) {
  const LuVector right = Cross(up, forward);
  const auto in = [&](const LuVector& v) { return LuVector(Dot(v, right), Dot(v, up), Dot(v, forward)); };
  return {view.position - position, in(view.forward), in(view.up)};
}

TEST_F(CameraShake, InTheFrameLoopItAddsToThePoseTheBlocksBeforeItLeft) {
  // The shake on a still camera: the picture moved and turned from its pose.
  HyHostRenderContext& render = host.RenderContext();
  render.SetActiveCamera(cam);
  const LuVector forward0 = Forward(*cam), up0 = Up(*cam);
  MakeShake(cam, "0.5");
  constexpr int kShaken = 25;  // 0.5 s of 20 ms frames; the 26th takes the offset off
  SeenFrom still[kShaken];
  for (SeenFrom& seen : still) {
    host.RunFrame(20.0f);
    HyViewPose view;
    ASSERT_TRUE(render.GetLastView(&view));
    seen = Seen(view, kStart, forward0, up0);
  }

  // A Follow on a moving ball places the camera before the shake, its twin
  // alone: the twin stands where the shaken camera would without the shake,
  // and the picture is the twin's pose shaken as the still camera was. With
  // damping 0 the Follow sets the position outright; with damping it moves
  // the camera from where it stands. Either way it aims outright.
  Hy3dEntity* ball = host.Scene().CreateEntity("Ball");
  for (const char* damping : {"0", "0.3"}) {
    SCOPED_TRACE(damping);
    HyCamera* shaken = host.Scene().CreateCamera(std::string("Shaken ") + damping);
    HyCamera* twin = host.Scene().CreateCamera(std::string("Twin ") + damping);
    for (HyCamera* camera : {shaken, twin}) {
      camera->SetPosition(kStart);
      HyBehavior& follow = Make("Follow", camera);
      SetParam(follow, "Target", "Ball");
      SetParam(follow, "Damping (s)", damping);
      Activate(follow, "On");
      if (camera == shaken) MakeShake(shaken, "0.5");
    }
    render.SetActiveCamera(shaken);
    for (int frame = 0; frame < kShaken + 5; ++frame) {
      ball->SetPosition({0.1f * static_cast<float>(frame), 0, 0});  // 5 units a second along +X
      host.RunFrame(20.0f);
      if (frame >= kShaken) continue;
      HyViewPose view;
      ASSERT_TRUE(render.GetLastView(&view));
      const SeenFrom seen = Seen(view, Position(*twin), Forward(*twin), Up(*twin));
      ExpectNear(seen.move, still[frame].move, 1e-4f);
      ExpectNear(seen.forward, still[frame].forward, 1e-4f);
      ExpectNear(seen.up, still[frame].up, 1e-4f);
    }
    // Over: no trace of the shake is left.
    ExpectNear(Position(*shaken), Position(*twin), 1e-5f);
    ExpectNear(Forward(*shaken), Forward(*twin), 1e-5f);
    ExpectNear(Up(*shaken), Up(*twin), 1e-5f);
  }
}

TEST_F(CameraShake, TheSameSeedShakesTheSameAndTheFrameTimeDoesNotMatter) {
  struct Run {
    const char* seed;
    int frames;
    float ms;
  } runs[] = {
      {.seed = "1", .frames = 100, .ms = 10.0f},
      {.seed = "1", .frames = 50, .ms = 20.0f},
      {.seed = "2", .frames = 100, .ms = 10.0f},
  };
  LuVector positions[3], forwards[3];
  for (int r = 0; r < 3; ++r) {
    HyCamera* camera = host.Scene().CreateCamera("Cam " + std::to_string(r));
    camera->SetPosition(kStart);
    HyBehavior& shake = MakeShake(camera, "2");  // halfway through its decay after 1 s
    SetParam(shake, "Seed", runs[r].seed);
    Call(shake, runs[r].ms);  // the "In" frame, t = 0
    for (int frame = 0; frame < runs[r].frames; ++frame) Call(shake, runs[r].ms);
    positions[r] = Position(*camera);
    forwards[r] = Forward(*camera);
  }
  ExpectNear(positions[0], positions[1], 1e-5f);
  ExpectNear(forwards[0], forwards[1], 1e-5f);
  EXPECT_GT(Magnitude(positions[0] - positions[2]), 1e-3f);  // another seed, another shake
}

TEST_F(CameraShake, AnotherInRestartsTheDecay) {
  HyBehavior& shake = MakeShake(cam, "0.5");
  for (int frame = 0; frame <= 40; ++frame) EXPECT_EQ(Call(shake, 10.0f), HYBR_ACTIVATENEXTFRAME);
  Activate(shake, "In");  // at 0.4 s: the strength is 1 again and 0.5 s more to go
  for (int frame = 0; frame < 50; ++frame) EXPECT_EQ(Call(shake, 10.0f), HYBR_ACTIVATENEXTFRAME) << frame;
  EXPECT_EQ(Call(shake, 10.0f), HYBR_OK);
  EXPECT_TRUE(Fired(shake, "Out"));
  EXPECT_EQ(Position(*cam), kStart);
}

TEST_F(CameraShake, NoDecayEndsAtOnceAndMissingValuesFallBackToTheDefaults) {
  HyBehavior& instant = MakeShake(cam, "0");
  EXPECT_EQ(Call(instant), HYBR_OK);
  EXPECT_TRUE(Fired(instant, "Out"));
  EXPECT_EQ(Position(*cam), kStart);
  EXPECT_EQ(Call(instant), HYBR_OK);  // no "In", nothing under way: nothing done
  EXPECT_FALSE(Fired(instant, "Out"));

  // A shake with every parameter left without a value moves as one with the declared defaults.
  HyCamera* other = host.Scene().CreateCamera("Other");
  other->SetPosition(kStart);
  other->LookAt({2, 1, 5});
  HyBehavior& defaults = Make("Camera Shake", cam);
  HyBehavior& unset = Make("Camera Shake", other);
  for (const char* name : {"Amplitude", "Angle Amplitude", "Frequency (Hz)", "Decay (s)", "Seed"}) Unset(unset, name);
  Activate(defaults, "In");
  Activate(unset, "In");
  for (int frame = 0; frame < 20; ++frame) {
    Call(defaults, 10.0f);
    Call(unset, 10.0f);
  }
  EXPECT_EQ(Position(*other), Position(*cam));
  EXPECT_EQ(Forward(*other), Forward(*cam));

  HyBehavior& ownerless = Make("Camera Shake", nullptr);
  Activate(ownerless, "In");
  EXPECT_EQ(Call(ownerless), HYERR_NOTARGET);
  EXPECT_TRUE(IsOn(ownerless, "In"));  // nothing done before the owner check
}

}  // namespace
