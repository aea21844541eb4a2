// The one-shot camera setters: what each puts into the camera, the fallbacks
// they use when the host has no value, and what a block without a target has
// done before it gives up.
#include <cmath>

#include "tests/support/HostFixture.h"
#include "HyParameterSlotHost.h"
#include "HyBehaviorHost.h"

namespace {

class Setters : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    camera = host.Scene().CreateCamera("Cam");
    // Distinct from every value a block sets below, so a block that leaves
    // the camera alone shows.
    camera->SetFieldOfView(1.2f);
    camera->SetProjectionMode(HY_PROJECTION_ORTHOGRAPHIC);
  }

  // Fires "In" once; expects the block done with "In" off and "Out" fired.
  void RunOnce(HyBehavior& block) {
    Activate(block, "In");
    EXPECT_EQ(Call(block), HYBR_OK);
    EXPECT_FALSE(IsOn(block, "In"));
    EXPECT_TRUE(Fired(block, "Out"));
  }

  HyCamera* camera = nullptr;
};

struct ZoomCase {
  const char* focal;  // mm
  float fov;          // radians
};

TEST_F(Setters, SetZoomTurnsTheFocalLengthIntoAFieldOfView) {
  const ZoomCase cases[] = {
      {"50", 0.69111116f},   // 2 atan(18 / 50) = 2 atan(0.36): 39.6 degrees
      {"18", 1.5707964f},    // 2 atan(1) = pi / 2
      {"0", 3.1415927f},     // 18 / 0 = +inf, 2 atan(+inf) = pi
      {"-50", -0.69111116f}  // atan is odd: the negative of the 50 mm case
  };
  for (const ZoomCase& c : cases) {
    SCOPED_TRACE(c.focal);
    HyBehavior& block = Make("Set Zoom", camera);
    SetParam(block, "Focal Length (mm)", c.focal);
    RunOnce(block);
    EXPECT_FLOAT_EQ(camera->GetFieldOfView(), c.fov);
  }
}

TEST_F(Setters, SetFovPassesTheAngle) {
  HyBehavior& block = Make("Set FOV", camera);  // declared default "0:50"
  RunOnce(block);
  EXPECT_FLOAT_EQ(camera->GetFieldOfView(), 0.87266463f);  // 50 degrees * pi / 180
}

TEST_F(Setters, FieldOfViewSettersWithoutAValueKeepTheCamerasFieldOfView) {
  for (const char* block : {"Set FOV", "Set Zoom"}) {
    SCOPED_TRACE(block);
    HyBehavior& b = Make(block, camera);
    Unset(b, HyParameterSlotHost::Name(HyBehaviorHost::InParameters(b)[0]));
    RunOnce(b);
    EXPECT_EQ(camera->GetFieldOfView(), 1.2f);
  }
}

TEST_F(Setters, OrthographicZoomScalesByOneHundredth) {
  struct Case {
    const char* zoom;  // null: no value from the host
    float factor;
  };
  const Case cases[] = {
      {"1", 0.01f},      // declared default: 1 * 0.01
      {"100", 1.0f},     // 100 * 0.01
      {nullptr, 0.01f},  // fallback 1, * 0.01
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoom ? c.zoom : "no value");
    HyBehavior& block = Make("Orthographic Zoom", camera);
    if (c.zoom) SetParam(block, "Zoom", c.zoom);
    else Unset(block, "Zoom");
    RunOnce(block);
    EXPECT_FLOAT_EQ(camera->GetOrthographicZoom(), c.factor);
  }
}

TEST_F(Setters, SetClippingPlanesPassesBothDistancesUnchecked) {
  HyBehavior& block = Make("Set Clipping Planes", camera);
  SetParam(block, "Near Clip", "300");
  SetParam(block, "Far Clip", "200");
  RunOnce(block);
  EXPECT_EQ(camera->GetNearClip(), 300.0f);  // beyond the far one: passed on as given
  EXPECT_EQ(camera->GetFarClip(), 200.0f);
}

TEST_F(Setters, SetClippingPlanesWithoutValuesUsesItsFallbacks) {
  camera->SetFarClip(50.0f);
  HyBehavior& block = Make("Set Clipping Planes", camera);
  Unset(block, "Near Clip");
  Unset(block, "Far Clip");
  RunOnce(block);
  EXPECT_EQ(camera->GetNearClip(), 0.5f);  // not the declared "0.1"
  EXPECT_EQ(camera->GetFarClip(), 200.0f);
}

TEST_F(Setters, SetProjectionFallsBackToPerspectiveAgainstItsDefault) {
  HyBehavior& fallback = Make("Set Projection", camera);
  Unset(fallback, "Projection Type");
  RunOnce(fallback);
  EXPECT_EQ(camera->GetProjectionMode(), HY_PROJECTION_PERSPECTIVE);

  HyBehavior& declared = Make("Set Projection", camera);  // "Orthographic"
  RunOnce(declared);
  EXPECT_EQ(camera->GetProjectionMode(), HY_PROJECTION_ORTHOGRAPHIC);
}

// Without a target every setter answers 0xA004; only Orthographic Zoom has
// switched "In" off and fired "Out" by then, because it does so first.
TEST_F(Setters, WithoutATargetOnlyOrthographicZoomHasFired) {
  struct Case {
    const char* block;
    bool fired;
  };
  const Case cases[] = {{"Set FOV", false},
                        {"Set Zoom", false},
                        {"Set Clipping Planes", false},
                        {"Set Projection", false},
                        {"Orthographic Zoom", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    HyBehavior& block = Make(c.block, nullptr);
    Activate(block, "In");
    EXPECT_EQ(Call(block), HYERR_NOTARGET);
    EXPECT_EQ(IsOn(block, "In"), !c.fired);
    EXPECT_EQ(Fired(block, "Out"), c.fired);
  }
}

}  // namespace
