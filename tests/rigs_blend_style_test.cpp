// Blend To Camera's styles and its takeovers through the real rigs module and
// host: a spherical blend keeps the subject on screen and the horizon level,
// never passes through the subject, a blend back takes the time already spent
// and one started mid-blend carries on at the picture's speed.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/HostFixture.h"

namespace {

class BlendStyle : public RigsFixture {
 protected:
  void SetUp() override {
    RigsFixture::SetUp();
    subject = host.Scene().CreateEntity("Subject");  // at the origin
  }
  HyCamera* MakeCamera(const std::string& name, const LuVector& at, const LuVector& lookAt) {
    HyCamera* camera = host.Scene().CreateCamera(name);
    camera->SetPosition(at);
    camera->LookAt(lookAt);
    return camera;
  }
  HyBehavior& MakeBlend(HyCamera* to, const char* style, const char* duration = "1000") {
    HyBehavior& blend = Make("Blend To Camera", to);
    SetParam(blend, "Duration (ms)", duration);
    SetParam(blend, "Blend Style", style);
    Activate(blend, "In");
    return blend;
  }
  // One frame: the blend's call, then the picture drawn; the pose drawn.
  HyViewPose Frame(HyBehavior& blend, float ms) {
    CallWithRenderContext(blend, &render(), ms);
    render().Render(host.Scene());
    HyViewPose drawn;
    EXPECT_TRUE(render().GetLastView(&drawn));
    return drawn;
  }
  HyHostRenderContext& render() { return host.RenderContext(); }
  Hy3dEntity* subject = nullptr;
};

// The angle between the picture's line of sight and the line to the point.
float OffCentre(const HyViewPose& view, const LuVector& point) {
  LuVector to = point - view.position;
  Normalize(to);
  return std::acos(std::clamp(Dot(view.forward, to), -1.0f, 1.0f));
}
// The horizon's tilt: how far the picture's right leaves the horizontal.
float Roll(const HyViewPose& view) {
  return std::fabs(std::asin(std::clamp(Cross(view.up, view.forward).y, -1.0f, 1.0f)));
}

TEST_F(BlendStyle, TopDownToSideKeepsTheSubjectCentredAndTheHorizonLevel) {
  // Looking straight down from 10 above (top of the picture towards +Z), and
  // level from 10 along +X: both lines of sight meet at the subject, the pivot.
  HyCamera* top = host.Scene().CreateCamera("Top");
  top->SetPosition({0, 10, 0});
  top->SetOrientation({0, -1, 0}, {0, 0, 1});
  HyCamera* side = MakeCamera("Side", {10, 0, 0}, {0, 0, 0});
  const struct {
    const char* style;
    bool level;
  } cases[] = {{"Spherical", true}, {"Cylindrical", true}, {"Linear", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    render().SetActiveCamera(top);
    HyBehavior& blend = MakeBlend(side, c.style);
    float worstRoll = 0.0f, worstOffCentre = 0.0f;
    for (int frame = 0; frame <= 100; ++frame) {
      const HyViewPose view = Frame(blend, frame == 0 ? 0.0f : 10.0f);
      worstRoll = std::max(worstRoll, Roll(view));
      worstOffCentre = std::max(worstOffCentre, OffCentre(view, {0, 0, 0}));
    }
    EXPECT_EQ(render().GetActiveCamera(), side);
    if (c.level) {
      EXPECT_LT(worstRoll, 1e-4f);       // level on every frame
      EXPECT_LT(worstOffCentre, 1e-3f);  // the subject dead centre throughout
    } else {
      EXPECT_GT(worstRoll, 0.3f);  // the straight blend tilts the horizon (about 34 degrees)
    }
  }
}

TEST_F(BlendStyle, OppositeSidesGoRoundTheSubjectNotThroughIt) {
  // 10 in front of the subject and 10 behind, facing each other: the straight
  // blend crosses the subject; the curved ones keep 10 from the pivot, with a
  // pivot of the author's or the default (the middle of both lines of sight).
  HyCamera* front = MakeCamera("Front", {0, 0, -10}, {0, 0, 0});
  HyCamera* back = MakeCamera("Back", {0, 0, 10}, {0, 0, 0});
  const struct {
    const char* style;
    const char* pivot;  // none: the default
    float nearest;      // the nearest the picture comes to the subject
  } cases[] = {
      {"Spherical", nullptr, 10.0f},
      {"Spherical", "Subject", 10.0f},
      {"Cylindrical", nullptr, 10.0f},
      {"Linear", nullptr, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.style) + (c.pivot ? " about the subject" : ""));
    render().SetActiveCamera(front);
    HyBehavior& blend = MakeBlend(back, c.style);
    if (c.pivot) SetParam(blend, "Blend Pivot", c.pivot);
    float nearest = 1e9f, worstOffCentre = 0.0f;
    for (int frame = 0; frame <= 100; ++frame) {
      const HyViewPose view = Frame(blend, frame == 0 ? 0.0f : 10.0f);
      nearest = std::min(nearest, Magnitude(view.position));
      if (c.nearest > 0.0f) worstOffCentre = std::max(worstOffCentre, OffCentre(view, {0, 0, 0}));
    }
    EXPECT_NEAR(nearest, c.nearest, 1e-3f);
    EXPECT_LT(worstOffCentre, 1e-3f);
  }
}

TEST_F(BlendStyle, ABlendBackTakesTheTimeAlreadySpent) {
  HyCamera* a = MakeCamera("A", {0, 0, -10}, {0, 0, 0});
  HyCamera* b = MakeCamera("B", {10, 0, 0}, {0, 0, 0});
  render().SetActiveCamera(a);
  HyBehavior& there = MakeBlend(b, "Spherical");
  Frame(there, 0.0f);
  for (int frame = 0; frame < 30; ++frame) Frame(there, 10.0f);  // 300 ms of 1000
  HyBehavior& back = MakeBlend(a, "Spherical");                  // declared 1000 ms, reversing at 300
  Frame(back, 0.0f);
  int frames = 0;
  while (CallWithRenderContext(back, &render(), 10.0f) == HYBR_ACTIVATENEXTFRAME) ++frames;
  EXPECT_EQ(frames, 29);  // the 30th 10 ms frame reaches 300 ms and ends it
  EXPECT_TRUE(Fired(back, "Out"));
  EXPECT_EQ(render().GetActiveCamera(), a);
}

// The picture's x, y and z each 10 ms frame of a blend A to B taken over at
// 500 ms by a blend to C; and the same blend to B alone.
TEST_F(BlendStyle, ABlendStartedMidBlendCarriesOnAtThePicturesSpeed) {
  HyCamera* a = MakeCamera("A", {0, 0, -10}, {0, 0, 0});
  HyCamera* b = MakeCamera("B", {10, 0, 0}, {0, 0, 0});
  HyCamera* c = MakeCamera("C", {0, 8, -6}, {0, 0, 0});
  for (const char* style : {"Linear", "Spherical"}) {
    SCOPED_TRACE(style);
    render().SetActiveCamera(a);
    std::vector<LuVector> path;
    std::vector<float> fov;
    HyBehavior& first = MakeBlend(b, style);
    path.push_back(Frame(first, 0.0f).position);
    for (int frame = 0; frame < 50; ++frame) path.push_back(Frame(first, 10.0f).position);
    HyBehavior& second = MakeBlend(c, style);
    path.push_back(Frame(second, 10.0f).position);  // the frame it starts in: the picture where it stood
    for (int frame = 0; frame < 100; ++frame) path.push_back(Frame(second, 10.0f).position);
    // The largest change of speed a frame over the first blend's own frames,
    // and over the frames around the takeover (at index 51).
    const auto bend = [&](std::size_t i) { return Magnitude(path[i + 1] - path[i] * 2.0f + path[i - 1]); };
    float own = 0.0f, around = 0.0f;
    for (std::size_t i = 1; i < 50; ++i) own = std::max(own, bend(i));
    for (std::size_t i = 50; i < 54; ++i) around = std::max(around, bend(i));
    EXPECT_GT(own, 0.0f);
    EXPECT_LE(around, 2.0f * own) << own;
    // No stop: the speed over the takeover frame is the speed before it.
    const float before = Magnitude(path[50] - path[49]);
    for (std::size_t i : {51u, 52u}) EXPECT_NEAR(Magnitude(path[i] - path[i - 1]), before, 0.25f * before) << i;
    EXPECT_EQ(render().GetActiveCamera(), c);
  }
}

}  // namespace
