// Blend To Camera through the real rigs module and host: the pose the picture
// is drawn from during a blend, the pace of the declared curve, its end on
// the owner, a cut, and a blend that takes over from another one.
#include "tests/support/HostFixture.h"

namespace {

class Blend : public RigsFixture {
 protected:
  void SetUp() override {
    RigsFixture::SetUp();
    a = host.Scene().CreateCamera("A");  // at the origin, facing +Z
    a->SetFieldOfView(0.5f);
    b = host.Scene().CreateCamera("B");
    b->SetPosition({10, 0, 0});
    b->LookAt({20, 0, 0});  // facing +X
    b->SetFieldOfView(1.0f);
    render().SetActiveCamera(a);
  }

  HyBehavior& MakeBlend(HyCamera* to, std::string_view duration, std::string_view curve = "0,0;1,1") {
    HyBehavior& blend = Make("Blend To Camera", to);
    SetParam(blend, "Duration (ms)", duration);
    SetParam(blend, "Blend Curve", curve);
    Activate(blend, "In");
    return blend;
  }
  // Calls the block every frame for ms milliseconds of scene time after "In".
  int Run(HyBehavior& blend, float ms, float frameMs) {
    int result = Step(blend, 0.0f);  // "In": the blend starts from where the picture is
    for (float t = 0.0f; t + frameMs / 2 < ms; t += frameMs) result = Step(blend, frameMs);
    return result;
  }
  int Step(HyBehavior& blend, float ms) { return CallWithRenderContext(blend, &render(), ms); }
  HyViewPose View() {
    HyViewPose pose;
    EXPECT_TRUE(render().GetView(&pose));
    return pose;
  }

  HyHostRenderContext& render() { return host.RenderContext(); }
  HyCamera* a = nullptr;
  HyCamera* b = nullptr;
};

void ExpectNear(const LuVector& v, const LuVector& expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(v.x, expected.x, tolerance);
  EXPECT_NEAR(v.y, expected.y, tolerance);
  EXPECT_NEAR(v.z, expected.z, tolerance);
}

TEST_F(Blend, HalfWayThePictureIsBetweenTheTwoCamerasWhateverTheFrameTime) {
  for (const float frameMs : {10.0f, 20.0f}) {
    SCOPED_TRACE(frameMs);
    render().SetActiveCamera(a);
    HyBehavior& blend = MakeBlend(b, "1000");
    EXPECT_EQ(Run(blend, 500.0f, frameMs), HYBR_ACTIVATENEXTFRAME);
    // A straight curve: weight 0.5. Position halfway from (0,0,0) to (10,0,0);
    // forward halfway round from +Z to +X, (sin 45, 0, cos 45); fov (0.5 + 1) / 2.
    const HyViewPose view = View();
    ExpectNear(view.position, {5, 0, 0});
    ExpectNear(view.forward, {0.70710678f, 0, 0.70710678f});
    ExpectNear(view.up, {0, 1, 0});
    EXPECT_NEAR(view.fov, 0.75f, 1e-5f);
    EXPECT_EQ(render().GetActiveCamera(), a);  // A stays active until the end
    while (Step(blend, frameMs) == HYBR_ACTIVATENEXTFRAME) {
    }  // over, so the next case starts a blend of its own rather than taking this one over
  }
}

TEST_F(Blend, TheCurveShapesTheWeightAndTheFieldOfViewCanStay) {
  HyBehavior& blend = MakeBlend(b, "1000", "0,0;0.5,0.2;1,1");
  SetParam(blend, "Blend Field Of View", "FALSE");
  Run(blend, 500.0f, 10.0f);
  const HyViewPose view = View();
  ExpectNear(view.position, {2, 0, 0});  // weight y(0.5) = 0.2 of the way to (10,0,0)
  EXPECT_FLOAT_EQ(view.fov, 1.0f);       // the owner's field of view throughout
}

TEST_F(Blend, TheDefaultCurveStartsAtRestSpeedsUpToHalfwayAndComesToRest) {
  HyBehavior& blend = Make("Blend To Camera", b);  // the declared curve
  SetParam(blend, "Duration (ms)", "1000");
  Activate(blend, "In");
  // The picture's x each 10 ms frame, drawn, from A at 0 to B at 10.
  float x[101];
  for (int frame = 0; frame <= 100; ++frame) {
    Step(blend, frame == 0 ? 0.0f : 10.0f);
    render().Render(host.Scene());
    HyViewPose drawn;
    ASSERT_TRUE(render().GetLastView(&drawn));
    x[frame] = drawn.position.x;
  }
  // Eased as 3t^2 - 2t^3: the first and last 10 ms go 3 (0.01)^2 of the way,
  // 0.003 units; a quarter of the time 3/16 - 2/64 = 0.15625 of it.
  EXPECT_LT(x[1] - x[0], 0.005f);
  EXPECT_LT(x[100] - x[99], 0.005f);
  EXPECT_NEAR(x[25], 1.5625f, 1e-4f);
  EXPECT_FLOAT_EQ(x[100], 10.0f);
  for (int frame = 1; frame < 50; ++frame) {
    EXPECT_GE(x[frame + 1] - x[frame], x[frame] - x[frame - 1]) << frame;  // faster every frame to halfway
    EXPECT_LE(x[101 - frame] - x[100 - frame], x[100 - frame] - x[99 - frame]) << frame;  // then slower
  }
}

TEST_F(Blend, AtTheEndTheOwnerIsActiveAndOutFires) {
  HyBehavior& blend = MakeBlend(b, "200");
  EXPECT_EQ(Run(blend, 200.0f, 20.0f), HYBR_OK);
  EXPECT_TRUE(Fired(blend, "Out"));
  EXPECT_EQ(render().GetActiveCamera(), b);
  EXPECT_FALSE(render().ViewClaimed());
  render().Render(host.Scene());
  ExpectNear(View().position, {10, 0, 0});  // drawn from B itself again
}

TEST_F(Blend, DurationZeroIsACutAndNoRenderContextOnlyFiresOut) {
  HyBehavior& cut = MakeBlend(b, "0");
  EXPECT_EQ(Step(cut, 20.0f), HYBR_OK);
  EXPECT_TRUE(Fired(cut, "Out"));
  EXPECT_EQ(render().GetActiveCamera(), b);

  HyBehavior& blind = MakeBlend(a, "1000");
  EXPECT_EQ(CallWithRenderContext(blind, nullptr, 20.0f), HYBR_OK);
  EXPECT_TRUE(Fired(blind, "Out"));
  EXPECT_EQ(render().GetActiveCamera(), b);

  HyBehavior& ownerless = MakeBlend(nullptr, "1000");
  EXPECT_EQ(Step(ownerless, 20.0f), HYERR_NOTARGET);
  EXPECT_TRUE(IsOn(ownerless, "In"));
}

TEST_F(Blend, ALaterBlendStartsFromThePictureAsItStandsAndTheEarlierEnds) {
  HyCamera* c = host.Scene().CreateCamera("C");
  c->SetPosition({0, 10, 0});
  HyBehavior& first = MakeBlend(b, "1000");
  Run(first, 500.0f, 10.0f);
  render().Render(host.Scene());  // the picture now stands halfway, at (5,0,0)

  HyBehavior& second = MakeBlend(c, "1000");
  EXPECT_EQ(Step(second, 0.0f), HYBR_ACTIVATENEXTFRAME);
  ExpectNear(View().position, {5, 0, 0});  // no jump
  EXPECT_EQ(Step(first, 10.0f), HYBR_OK);  // taken over: it ends without making B active
  EXPECT_TRUE(Fired(first, "Out"));
  EXPECT_EQ(render().GetActiveCamera(), a);
  for (int frame = 0; frame < 100; ++frame) Step(second, 10.0f);
  EXPECT_EQ(render().GetActiveCamera(), c);
}

}  // namespace
