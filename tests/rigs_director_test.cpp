// The Camera Director and its Camera Priority candidates through the real
// rigs module and host: the choice (priority, then the one switched on last),
// "Went Live" and "Went Standby", "Live Camera", a new choice during a blend
// carried on from the moving picture, and a return that takes only the time
// already spent.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "HyFrameObserver.h"
#include "HyBehaviorHost.h"
#include "tests/support/HostFixture.h"

namespace {

class Director : public RigsFixture {
 protected:
  void SetUp() override {
    RigsFixture::SetUp();
    host.SetObserver(&outputs);
    host.Scene().CreateEntity("Subject");  // at the origin
    a = MakeCamera("A", {0, 0, -10});
    b = MakeCamera("B", {10, 0, 0});
    c = MakeCamera("C", {0, 8, -6});
  }
  HyCamera* MakeCamera(const std::string& name, const LuVector& at) {
    HyCamera* camera = host.Scene().CreateCamera(name);
    camera->SetPosition(at);
    camera->LookAt({0, 0, 0});
    return camera;
  }
  HyBehavior& MakePriority(HyCamera* camera, const char* priority, const char* blendMs = "1000") {
    HyBehavior& candidate = Make("Camera Priority", camera);
    SetParam(candidate, "Priority", priority);
    SetParam(candidate, "Blend In (ms)", blendMs);
    return candidate;
  }
  HyBehavior& MakeDirector() {
    HyBehavior& director = Make("Camera Director", nullptr);
    Activate(director, "On");
    return director;
  }
  // One frame of the host's frame loop; the pose drawn.
  HyViewPose Frame(float ms) {
    host.RunFrame(ms);
    HyViewPose drawn;
    EXPECT_TRUE(render().GetLastView(&drawn));
    return drawn;
  }
  HyRenderContext& render() { return host.RenderContext(); }
  HyCamera *a = nullptr, *b = nullptr, *c = nullptr;
  // "<camera> <output>" for each output fired, in order.
  struct Outputs : HyFrameObserver {
    void OnBlockCall(int, const HyBehavior&, int) override {}
    void OnOutputFired(int, const HyBehavior& block, int output) override {
      fired.push_back((block.GetTarget() ? block.GetTarget()->GetName() : "Director") + " " +
                      HyBehaviorHost::GetOutputName(block, output));
    }
    void OnOutputParameter(int, const HyBehavior&, int) override {}
    void OnFrameEnd(int) override {}
    std::vector<std::string> fired;
  } outputs;
  std::vector<std::string>& fired = outputs.fired;
};

TEST_F(Director, TheHighestPriorityIsLiveAndTiesGoToTheLastSwitchedOn) {
  HyBehavior& pa = MakePriority(a, "10", "0");
  HyBehavior& pb = MakePriority(b, "20", "0");
  HyBehavior& pc = MakePriority(c, "20", "0");
  HyBehavior& director = MakeDirector();
  Activate(pa, "On");
  Frame(20.0f);  // A alone: a cut to it, since nothing was active
  EXPECT_EQ(render().GetActiveCamera(), a);
  EXPECT_EQ(OutputObject(director, "Live Camera"), a);
  Activate(pb, "On");
  Frame(20.0f);  // B outranks A; blends of 0 ms are cuts
  EXPECT_EQ(render().GetActiveCamera(), b);
  Activate(pc, "On");
  Frame(20.0f);  // C ties with B and came on later
  EXPECT_EQ(render().GetActiveCamera(), c);
  Activate(pc, "Off");
  Frame(20.0f);
  EXPECT_EQ(render().GetActiveCamera(), b);
  Frame(20.0f);
  // Each fires on its first call after the director's choice (here the
  // frame after, as the director runs last); C went off before it showed live.
  const std::vector<std::string> expected = {"A Exit On",      "Director Exit On", "A Went Live", "B Exit On",
                                             "A Went Standby", "B Went Live",      "C Exit On",   "B Went Standby",
                                             "C Exit Off",     "B Went Live"};
  EXPECT_EQ(fired, expected);
  Activate(director, "Off");
  Frame(20.0f);
  Frame(20.0f);
  EXPECT_EQ(fired.back(), "B Went Standby");  // no director, no live camera
}

TEST_F(Director, ANewChoiceMidBlendCarriesOnAndGoingBackTakesTheTimeSpent) {
  HyBehavior& pa = MakePriority(a, "10");
  HyBehavior& pb = MakePriority(b, "20");
  HyBehavior& pc = MakePriority(c, "30");
  b->SetFieldOfView(0.5f);  // A keeps its 50 degrees; the field widens towards C
  c->SetFieldOfView(1.4f);
  MakeDirector();
  Activate(pa, "On");
  Frame(10.0f);
  Activate(pb, "On");
  std::vector<LuVector> path, aim;
  std::vector<float> fov;
  const auto record = [&] {
    const HyViewPose view = Frame(10.0f);
    path.push_back(view.position);
    aim.push_back(view.forward);
    fov.push_back(view.fov);
  };
  for (int frame = 0; frame < 40; ++frame) record();  // 400 ms into A to B
  EXPECT_TRUE(render().ViewClaimed());
  Activate(pc, "On");
  for (int frame = 0; frame < 30; ++frame) record();  // 300 ms into the blend to C
  // Continuous at the new choice (frame 40): no jump in speed, no bend
  // sharper than twice the first blend's own sharpest.
  const auto bend = [&](std::size_t i) { return Magnitude(path[i + 1] - path[i] * 2.0f + path[i - 1]); };
  float own = 0.0f, around = 0.0f;
  for (std::size_t i = 1; i < 39; ++i) own = std::max(own, bend(i));
  for (std::size_t i = 39; i < 42; ++i) around = std::max(around, bend(i));
  EXPECT_GT(own, 0.0f);
  EXPECT_LE(around, 2.0f * own) << own;
  const float before = Magnitude(path[39] - path[38]);
  for (std::size_t i : {40u, 41u}) EXPECT_NEAR(Magnitude(path[i] - path[i - 1]), before, 0.25f * before) << i;
  // The aim turns on at the rate it turned, too.
  const auto turn = [&](std::size_t i) { return std::acos(std::min(1.0f, Dot(aim[i], aim[i - 1]))); };
  for (std::size_t i : {40u, 41u}) EXPECT_NEAR(turn(i), turn(39), 0.25f * turn(39)) << i;
  // And the field of view goes on narrowing as it was before it turns to widen.
  const auto zoom = [&](std::size_t i) { return fov[i] - fov[i - 1]; };
  EXPECT_LT(zoom(39), 0.0f);
  for (std::size_t i : {40u, 41u}) EXPECT_NEAR(zoom(i), zoom(39), 0.25f * std::abs(zoom(39))) << i;

  // C goes off: back to B, the camera this blend came from, in the 300 ms spent.
  Activate(pc, "Off");
  int frames = 0;
  for (; frames < 200 && (frames == 0 || render().ViewClaimed()); ++frames) Frame(10.0f);
  EXPECT_EQ(frames, 30);  // the 30th frame reaches 300 ms and draws B itself
  EXPECT_EQ(render().GetActiveCamera(), b);
}

TEST_F(Director, ASecondDirectorStandsByWhileTheFirstDirects) {
  HyBehavior& pa = MakePriority(a, "10", "0");
  HyBehavior& pb = MakePriority(b, "20", "0");
  HyBehavior& first = MakeDirector();
  HyBehavior& second = MakeDirector();
  Activate(pa, "On");
  Frame(20.0f);
  EXPECT_EQ(OutputObject(first, "Live Camera"), a);
  EXPECT_EQ(OutputObject(second, "Live Camera"), nullptr);  // it has chosen nothing
  Activate(first, "Off");
  Activate(pb, "On");
  Frame(20.0f);  // the second directs now
  EXPECT_EQ(OutputObject(second, "Live Camera"), b);
  EXPECT_EQ(render().GetActiveCamera(), b);
}

}  // namespace
