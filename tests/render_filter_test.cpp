// Camera Color Filter through the loaded plug-in, the real frame loop and the
// OpenGL device: what the overlay does to every pixel of the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "tests/support/HostFixture.h"
#include "HyEntityHost.h"
#include "tests/support/RenderRig.h"

namespace {

constexpr int kWidth = 160, kHeight = 90;

class RenderFilter : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    if (HasFatalFailure()) return;
    const std::string error = rig.Start(kWidth, kHeight);
    ASSERT_TRUE(error.empty()) << error;
    host.RenderContext().SetDevice(rig.device.get());
    host.RenderContext().SetViewRect({0.0f, 0.0f, kWidth, kHeight});
    // A grey ground, a white box that saturates under the additive filter and
    // a coloured one, seen by two cameras.
    Hy3dEntity* white = host.Scene().CreateEntity("White");
    white->SetPosition({-1.0f, 0.5f, 0.0f});
    HyEntityHost::SetColor(*white, {1.0f, 1.0f, 1.0f, 1.0f});
    Hy3dEntity* teal = host.Scene().CreateEntity("Teal");
    teal->SetPosition({1.0f, 0.5f, 0.5f});
    HyEntityHost::SetColor(*teal, {0.1f, 0.6f, 0.5f, 1.0f});
    own = host.Scene().CreateCamera("Own");
    own->SetPosition({0.0f, 2.0f, -5.0f});
    own->LookAt({0.0f, 0.5f, 0.0f});
    other = host.Scene().CreateCamera("Other");
    other->SetPosition({4.0f, 3.0f, -3.0f});
    other->LookAt({0.0f, 0.5f, 0.0f});
  }

  RgbaImage Frame(HyCamera* active) {
    host.RenderContext().SetActiveCamera(active);
    host.RunFrame(20.0f);
    return rig.device->ReadPixels();
  }

  RenderRig rig;
  HyCamera* own = nullptr;
  HyCamera* other = nullptr;
};

// Every pixel of image is expected(the same pixel of base), within the
// rounding of 8-bit blending.
void ExpectEveryPixel(const RgbaImage& image, const RgbaImage& base, const std::function<Rgb(const Rgb&)>& expected) {
  int wrong = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const Rgb want = expected(PixelAt(base, x, y));
      const Rgb got = PixelAt(image, x, y);
      if (std::abs(got.r - want.r) <= 1 && std::abs(got.g - want.g) <= 1 && std::abs(got.b - want.b) <= 1) continue;
      if (wrong++ == 0)
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << got.r << "," << got.g << "," << got.b
                      << ", expected " << want.r << "," << want.g << "," << want.b;
    }
  }
  EXPECT_EQ(wrong, 0) << "pixels off";
}

int Add(int channel, int amount) { return std::min(255, channel + amount); }
// Blends value over channel at alpha / 255 (the packed alpha).
int Over(int value, int alpha, int channel) {
  return static_cast<int>(std::lround((value * alpha + channel * (255 - alpha)) / 255.0));
}

TEST_F(RenderFilter, OverlayChangesEveryPixelAsItsModeSays) {
  const RgbaImage ownBase = Frame(own);
  const RgbaImage otherBase = Frame(other);
  HyBehavior& filter = Make("Camera Color Filter", own);
  Activate(filter, "On");

  const struct {
    const char* name;
    const char* color;      // null: the declared default, "255,0,0,0"
    const char* density;    // null: the declared default, "20"
    const char* hardLight;  // null: no value (the additive mode)
    bool ownCameraActive;
    std::function<Rgb(const Rgb&)> expected;
  } cases[] = {
      // Red 1 at density 0.2: (0.2, 0, 0) = 51 added to red, clamped at 255.
      {"defaults", nullptr, nullptr, nullptr, true,
       [](const Rgb& p) {
         return Rgb{Add(p.r, 51), p.g, p.b};
       }},
      // Pure red over the picture at alpha 0.2 (51 / 255).
      {"hard light at the default density", nullptr, nullptr, "TRUE", true,
       [](const Rgb& p) {
         return Rgb{Over(255, 51, p.r), Over(0, 51, p.g), Over(0, 51, p.b)};
       }},
      // Density 0.5 packs as alpha 128; the filter's own alpha (255) is not used.
      {"hard light at half density", "0,255,0,255", "50", "TRUE", true,
       [](const Rgb& p) {
         return Rgb{Over(0, 128, p.r), Over(255, 128, p.g), Over(0, 128, p.b)};
       }},
      // Blue 1 at density 1: 255 added to blue saturates it.
      {"additive at full density", "0,0,255,0", "100", "FALSE", true,
       [](const Rgb& p) {
         return Rgb{p.r, p.g, 255};
       }},
      // Density 0: black added, nothing changes.
      {"additive at zero density", nullptr, "0", "FALSE", true, [](const Rgb& p) { return p; }},
      // The overlay belongs to the owning camera's view only.
      {"another camera active", nullptr, nullptr, nullptr, false, [](const Rgb& p) { return p; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetParam(filter, "Filter Color", c.color ? c.color : "255,0,0,0");
    SetParam(filter, "Density", c.density ? c.density : "20");
    if (c.hardLight) SetParam(filter, "Hard Light", c.hardLight);
    else Unset(filter, "Hard Light");
    const RgbaImage image = Frame(c.ownCameraActive ? own : other);
    ExpectEveryPixel(image, c.ownCameraActive ? ownBase : otherBase, c.expected);
  }

  // "Off": the frame that handles it already has no overlay, and the
  // overlay's states (depth off, blending) did not leak into the scene pass.
  SetParam(filter, "Hard Light", "FALSE");
  Activate(filter, "Off");
  ExpectEveryPixel(Frame(own), ownBase, [](const Rgb& p) { return p; });
}

}  // namespace
