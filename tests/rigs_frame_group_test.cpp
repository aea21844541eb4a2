// Frame Group through the real rigs module and host: every child's box in
// view on every frame of a group that moves and spreads, the distance or the
// field of view that frames the group's sphere, the limits, the easing alike
// at any frame time, and what happens without a group or an owner.
#include <algorithm>
#include <cmath>
#include <string>

#include "blocks/rigs/View.h"
#include "HyEntityHost.h"
#include "tests/support/HostFixture.h"

namespace {

constexpr float kAspect = 640.0f / 360.0f;

class FrameGroup : public RigsFixture {
 protected:
  void SetUp() override {
    RigsFixture::SetUp();
    host.RenderContext().SetViewRect({0, 0, 640, 360});
    cam = host.Scene().CreateCamera("Cam");  // at the origin, facing +Z, 50 degrees across
    group = host.Scene().CreateEntity("Group");
    group->SetPosition({0, 0, 20});
    for (const char* name : {"Group/A", "Group/B", "Group/C"}) {
      Hy3dEntity* figure = host.Scene().CreateEntity(name);
      HyEntityHost::SetParent(*figure, group);
      figures.push_back(figure);
    }
  }

  HyBehavior& MakeFrameGroup(std::string_view adjust, std::string_view damping) {
    HyBehavior& frame = Make("Frame Group", cam);
    SetParam(frame, "Group", "Group");
    SetParam(frame, "Adjust", adjust);
    SetParam(frame, "Damping (s)", damping);
    Activate(frame, "On");
    return frame;
  }

  // The widest any corner of any child's world box stands from the picture's centre, screen units.
  float WidestCorner() const {
    const ViewFrame frame = FrameOf(*cam);
    const ViewSpread spread = SpreadOf(cam->GetFieldOfView(), kAspect);
    float widest = 0.0f;
    for (const Hy3dEntity* figure : figures) {
      LuVector lo, hi;
      EXPECT_TRUE(figure->GetWorldBox(&lo, &hi));
      for (int k = 0; k < 8; ++k) {
        const LuVector corner{k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z};
        ScreenPoint screen{9.0f, 9.0f};
        Project(frame, spread, corner, &screen);
        widest = std::max({widest, std::abs(screen.x), std::abs(screen.y)});
      }
    }
    return widest;
  }
  // From the centre of the box round the children of the cases below, (0, 0, 21).
  float DistanceToCentre() const { return Magnitude(LuVector(0, 0, 21) - cam->GetWorldPosition()); }

  HyCamera* cam = nullptr;
  Hy3dEntity* group = nullptr;
  std::vector<Hy3dEntity*> figures;
};

TEST_F(FrameGroup, EveryMembersBoxStaysInViewAsTheGroupMovesAndSpreads) {
  // Three unit boxes that run apart from the group's centre and back while
  // the group goes sideways and up: a damping of 0.5 s lags, the picture's
  // edge holds them all; one of 5 s lags so far that the edge alone does.
  const struct {
    const char* adjust;
    const char* damping;
  } cases[] = {{"Dolly", "0.5"}, {"Zoom", "0.5"}, {"Dolly Then Zoom", "0.5"}, {"Dolly", "5"}, {"Zoom", "5"}};
  for (const auto& [adjust, damping] : cases) {
    SCOPED_TRACE(std::string(adjust) + ", damping " + damping);
    cam->SetPosition({0, 0, 0});
    cam->SetOrientation({0, 0, 1}, {0, 1, 0});
    cam->SetFieldOfView(0.8726646f);
    HyBehavior& frame = MakeFrameGroup(adjust, damping);
    SetParam(frame, "Max Field Of View", "0:120");
    for (int step = 0; step < 150; ++step) {
      const float t = 0.02f * static_cast<float>(step);
      const float spread = 1.0f + 11.0f * std::sin(2.0f * t) * std::sin(2.0f * t);
      group->SetPosition({4 * t, t, 20});
      figures[0]->SetPosition({-spread, 0, 0}, group);
      figures[1]->SetPosition({spread, 0.5f * spread, 0}, group);
      figures[2]->SetPosition({0, -0.5f * spread, spread}, group);
      ASSERT_EQ(Call(frame, 20.0f), HYBR_ACTIVATENEXTFRAME);
      ASSERT_LE(WidestCorner(), 0.5f) << t;
      LuVector up, right;
      cam->GetAxes(nullptr, &up, &right);
      ASSERT_NEAR(right.y, 0.0f, 1e-5f);
      ASSERT_GT(up.y, 0.0f);
    }
  }
}

TEST_F(FrameGroup, TheSphereFillsTheFramingSizeAlikeAtAnyFrameTime) {
  // Three unit boxes at (-2, 0, 0), (2, 0, 0) and (0, 0, 2) about the group:
  // the box round them is 5 x 1 x 3, the sphere's radius sqrt(35) / 2 = 2.958
  // about (0, 0, 21). In a 16:9 picture 50 degrees across the narrower
  // half tangent is tan 25° / (16 / 9) = 0.2623: 80 % of it is the sphere's
  // at d = r / sin(atan(0.8 x 0.2623)) = 14.40 (Dolly). From 21 away,
  // 1 s at 0.5 s leaves e^-2 of the gap: 14.40 + 6.60 e^-2 = 15.30. Zoom
  // keeps 21 and widens to the field that frames it there:
  // tan(asin(r / 21)) / 0.8 x 16 / 9 = 0.3162, 2 atan = 35.1 degrees;
  // 1 s leaves e^-2 of the 14.9 degrees to go: 37.1 degrees.
  figures[0]->SetPosition({-2, 0, 0}, group);
  figures[1]->SetPosition({2, 0, 0}, group);
  figures[2]->SetPosition({0, 0, 2}, group);
  const float r = std::sqrt(35.0f) / 2.0f;
  const float narrow = std::tan(0.4363323f) / kAspect;
  const float framed = r / std::sin(std::atan(0.8f * narrow));
  const float goalFov = 2.0f * std::atan(std::tan(std::asin(r / 21.0f)) / 0.8f * kAspect);
  const float e2 = std::exp(-2.0f);
  const struct Case {
    const char* adjust;
    float distance, fov;
  } cases[] = {
      {"Dolly", framed + (21.0f - framed) * e2, 0.8726646f},
      {"Zoom", 21.0f, goalFov + (0.8726646f - goalFov) * e2},
  };
  for (const Case& c : cases) {
    for (const float ms : {10.0f, 16.6f, 33.0f, 50.0f}) {
      SCOPED_TRACE(testing::Message() << c.adjust << " " << ms);
      cam->SetPosition({0, 0, 0});
      cam->SetOrientation({0, 0, 1}, {0, 1, 0});
      cam->SetFieldOfView(0.8726646f);
      HyBehavior& frame = MakeFrameGroup(c.adjust, "0.5");
      Call(frame, 1000.0f);  // "On": time 0
      float t = 0.0f;
      for (; t + ms <= 1000.0f + 1e-3f; t += ms) Call(frame, ms);
      if (t < 1000.0f - 1e-3f) Call(frame, 1000.0f - t);
      EXPECT_NEAR(Magnitude(LuVector(0, 0, 21) - cam->GetWorldPosition()), c.distance, 1e-3f);
      EXPECT_NEAR(cam->GetFieldOfView(), c.fov, 1e-4f);
      LuVector forward;
      cam->GetAxes(&forward, nullptr, nullptr);
      EXPECT_NEAR(forward.z, 1.0f, 1e-6f);  // aimed at the centre all along
    }
  }
}

TEST_F(FrameGroup, TheLimitsHoldAndDollyThenZoomZoomsPastThem) {
  // Max Distance 10 is short of the 14.40 that frames the group: Dolly stops
  // there; Dolly Then Zoom stops there too and widens the field to frame it
  // from 10 away, 69.1 degrees (rigid, so both at once).
  figures[0]->SetPosition({-2, 0, 0}, group);
  figures[1]->SetPosition({2, 0, 0}, group);
  figures[2]->SetPosition({0, 0, 2}, group);
  const float r = std::sqrt(35.0f) / 2.0f;
  for (const char* adjust : {"Dolly", "Dolly Then Zoom"}) {
    SCOPED_TRACE(adjust);
    cam->SetPosition({0, 0, 0});
    cam->SetFieldOfView(0.8726646f);
    HyBehavior& frame = MakeFrameGroup(adjust, "0");
    SetParam(frame, "Max Distance", "10");
    Call(frame, 20.0f);
    EXPECT_NEAR(DistanceToCentre(), 10.0f, 1e-4f);
    const float expected = std::string_view(adjust) == "Dolly"
                               ? 0.8726646f
                               : 2.0f * std::atan(std::tan(std::asin(r / 10.0f)) / 0.8f * kAspect);
    EXPECT_NEAR(cam->GetFieldOfView(), expected, 1e-4f);
  }
}

TEST_F(FrameGroup, AnOrthographicCameraZooms) {
  // The sphere of radius sqrt(35) / 2 fills 80 % of the narrower span, the
  // height in 16:9: zoom 0.8 / (2 r x 16 / 9) = 0.0761, whatever "Adjust"
  // says, and the camera stays where it is, aimed at the centre.
  figures[0]->SetPosition({-2, 0, 0}, group);
  figures[1]->SetPosition({2, 0, 0}, group);
  figures[2]->SetPosition({0, 0, 2}, group);
  cam->SetProjectionMode(HY_PROJECTION_ORTHOGRAPHIC);
  cam->SetPosition({3, 0, 0});
  HyBehavior& frame = MakeFrameGroup("Dolly", "0");
  Call(frame, 20.0f);
  EXPECT_NEAR(cam->GetOrthographicZoom(), 0.8f / (std::sqrt(35.0f) * kAspect), 1e-5f);
  EXPECT_EQ(cam->GetWorldPosition(), LuVector(3, 0, 0));
  LuVector forward;
  cam->GetAxes(&forward, nullptr, nullptr);
  EXPECT_NEAR(forward.x / forward.z, -3.0f / 21.0f, 1e-5f);
}

TEST_F(FrameGroup, MissingObjectsAndEmptyGroups) {
  HyBehavior& ungrouped = MakeFrameGroup("Dolly", "0.5");
  Unset(ungrouped, "Group");
  EXPECT_EQ(Call(ungrouped), HYERR_NOINPUTOBJECT);

  HyBehavior& ownerless = Make("Frame Group", nullptr);
  Activate(ownerless, "On");
  EXPECT_EQ(Call(ownerless), HYERR_NOTARGET);
  EXPECT_TRUE(IsOn(ownerless, "On"));

  // A group with no children has nothing to frame: the camera stays.
  host.Scene().CreateEntity("Empty");
  HyBehavior& empty = MakeFrameGroup("Dolly", "0");
  SetParam(empty, "Group", "Empty");
  EXPECT_EQ(Call(empty), HYBR_ACTIVATENEXTFRAME);
  EXPECT_EQ(cam->GetWorldPosition(), LuVector(0, 0, 0));
  Activate(empty, "Off");
  EXPECT_EQ(Call(empty), HYBR_OK);
  EXPECT_TRUE(Fired(empty, "Exit Off"));
}

}  // namespace
