// The director's blend, an impulse on a listening camera and a shake reach
// the same picture at the same scene time whatever the frame time: 10, 16.6,
// 33 and 50 ms frames through the host's frame loop, the last frame of each
// run cut short to land on the time compared.
#include <string>
#include <vector>

#include "HyPlugin.h"
#include "HyBehaviorHost.h"
#include "tests/support/HostFixture.h"
#include "HyHostContext.h"

namespace {

constexpr float kFrameTimes[] = {10.0f, 16.6f, 33.0f, 50.0f};

class NewBlocksFrameRate : public RigsFixture {
 protected:
  // Runs frames of ms until the scene time reaches until exactly.
  void RunTo(float until, float ms) {
    while (now + ms <= until + 1e-3f) {
      host.RunFrame(ms);
      now += ms;
    }
    if (now < until - 1e-4f) {
      host.RunFrame(until - now);
      now = until;
    }
  }
  HyViewPose Drawn() {
    HyViewPose drawn;
    EXPECT_TRUE(host.RenderContext().GetLastView(&drawn));
    return drawn;
  }
  HyCamera* MakeCamera(const std::string& name, const LuVector& at, const LuVector& lookAt) {
    HyCamera* camera = host.Scene().CreateCamera(name);
    camera->SetPosition(at);
    camera->LookAt(lookAt);
    return camera;
  }
  float now = 0.0f;
};

void ExpectSamePose(const HyViewPose& a, const HyViewPose& b, float tolerance) {
  EXPECT_NEAR(a.position.x, b.position.x, tolerance);
  EXPECT_NEAR(a.position.y, b.position.y, tolerance);
  EXPECT_NEAR(a.position.z, b.position.z, tolerance);
  EXPECT_NEAR(Dot(a.forward, b.forward), 1.0f, tolerance);
  EXPECT_NEAR(Dot(a.up, b.up), 1.0f, tolerance);
}

TEST_F(NewBlocksFrameRate, EachReachesTheSamePictureAtTheSameTime) {
  // Every run builds its own scene in the one host, away from the others
  // (1000 units along X each), after switching the last run's blocks off.
  const struct {
    const char* block;
    float time;  // ms from the frame it starts in
  } cases[] = {
      {"Camera Director", 500.0f},  // half way through its blend from A to B
      {"Camera Shake", 300.0f},     // fading in and decaying
  };
  int run = 0;
  std::vector<HyBehavior*> switchOff;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.block);
    HyViewPose reference;
    for (const float ms : kFrameTimes) {
      SCOPED_TRACE(ms);
      for (HyBehavior* block : switchOff) Activate(*block, "Off");
      switchOff.clear();
      host.RunFrame(10.0f);
      host.RenderContext().SetActiveCamera(nullptr);
      const std::string n = std::to_string(run);
      const LuVector origin{1000.0f * static_cast<float>(run++), 0, 0};
      now = 0.0f;
      HyCamera* cam = MakeCamera("Cam " + n, origin + LuVector(0, 0, -5), origin);
      if (std::string(c.block) == "Camera Director") {
        HyCamera* b = MakeCamera("B " + n, origin + LuVector(10, 2, 0), origin);
        HyBehavior& pa = Make("Camera Priority", cam);
        HyBehavior& pb = Make("Camera Priority", b);
        SetParam(pb, "Priority", "20");
        HyBehavior& director = Make("Camera Director", nullptr);
        Activate(pa, "On");
        Activate(director, "On");
        switchOff = {&pa, &pb, &director};
        RunTo(100.0f, ms);   // A live
        Activate(pb, "On");  // B outranks it: the blend starts
      } else {
        host.RenderContext().SetActiveCamera(cam);
        Activate(Make("Camera Shake", cam), "In");
      }
      host.RunFrame(ms);  // the frame the blend, impulse or shake starts in: its time 0
      now = 0.0f;
      RunTo(c.time, ms);
      HyViewPose drawn = Drawn();
      drawn.position = drawn.position - origin;
      if (ms == kFrameTimes[0]) reference = drawn;
      else ExpectSamePose(drawn, reference, 1e-3f);
    }
  }
}

// An impulse's noise is its source's own (seeded by the entity's name), so
// each run has a host of its own, with the same names.
HyViewPose ImpulseAt(float ms, float until) {
  HyHostContext host;
  HyPlugin rigs;
  std::string error;
  EXPECT_TRUE(rigs.Load(RigsPluginPath(), host, error)) << error;
  Hy3dEntity* blast = host.Scene().CreateEntity("Blast");
  HyCamera* cam = host.Scene().CreateCamera("Cam");
  cam->SetPosition({0, 0, -5});
  HyBehavior* source = host.CreateBehavior(*host.FindDeclaration("Impulse Source"), blast, 0x10000, &error);
  HyBehavior* listener = host.CreateBehavior(*host.FindDeclaration("Impulse Listener"), cam, 0x10000, &error);
  EXPECT_TRUE(source && listener) << error;
  if (!source || !listener) return {};
  source->ActivateInput(HyBehaviorHost::FindInput(*source, "Fire"));
  listener->ActivateInput(HyBehaviorHost::FindInput(*listener, "On"));
  host.RenderContext().SetActiveCamera(cam);
  host.RunFrame(ms);  // the "Fire" frame: the impulse's time 0
  float now = 0.0f;
  for (; now + ms <= until + 1e-3f; now += ms) host.RunFrame(ms);
  if (now < until - 1e-4f) host.RunFrame(until - now);
  HyViewPose drawn;
  EXPECT_TRUE(host.RenderContext().GetLastView(&drawn));
  return drawn;
}

TEST(NewBlocksFrameRateImpulse, AListenerIsShakenTheSameAtTheSameTime) {
  const HyViewPose reference = ImpulseAt(kFrameTimes[0], 200.0f);
  EXPECT_GT(Magnitude(reference.position - LuVector(0, 0, -5)), 1e-3f);  // it does shake
  for (const float ms : kFrameTimes) {
    SCOPED_TRACE(ms);
    ExpectSamePose(ImpulseAt(ms, 200.0f), reference, 1e-3f);
  }
}

}  // namespace
