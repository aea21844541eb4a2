// The OpenGL device: where boxes land through a camera's field of view,
// orthographic views, clip planes, and pre-transformed primitives under the
// host's render states.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <utility>

#include "hy2/Hy2.h"
#include "HyEntityHost.h"
#include "tests/support/RenderRig.h"
#include "HyHostContext.h"

namespace {

constexpr int kWidth = 320, kHeight = 160;  // aspect 2

class RenderDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string error = rig.Start(kWidth, kHeight);
    ASSERT_TRUE(error.empty()) << error;
    host.RenderContext().SetDevice(rig.device.get());
    host.RenderContext().SetViewRect({0.0f, 0.0f, kWidth, kHeight});
    // The camera stands one unit above the grid, so the grid stays below the boxes.
    camera = host.Scene().CreateCamera("Cam");
    camera->SetPosition({0.0f, 1.0f, 0.0f});
    host.RenderContext().SetActiveCamera(camera);
  }

  Hy3dEntity* Box(const char* name, LuVector position, LuColor color = {0.1f, 1.0f, 0.1f, 1.0f}) {
    Hy3dEntity* box = host.Scene().CreateEntity(name);
    box->SetPosition(position);
    HyEntityHost::SetColor(*box, color);
    return box;
  }

  RgbaImage Render() {
    host.RenderContext().Render(host.Scene());
    return rig.device->ReadPixels();
  }

  HyHostContext host;
  RenderRig rig;
  HyCamera* camera = nullptr;
};

void ExpectEdges(const PixelBox& box, double left, double top, double right, double bottom) {
  // A pixel is drawn when its centre is covered, so an edge is off by less than one pixel.
  EXPECT_NEAR(box.left, left, 1.0);
  EXPECT_NEAR(box.top, top, 1.0);
  EXPECT_NEAR(box.right, right, 1.0);
  EXPECT_NEAR(box.bottom, bottom, 1.0);
}

bool IsRed(const Rgb& p) { return p.r > p.g + 40 && p.r > p.b + 40; }

constexpr float kDegrees = 3.14159265f / 180.0f;

// A unit box 10 units ahead of the camera; at fov 90 degrees tan(45) = 1, so a
// point at lateral offset a and depth d lands a / d * 160 pixels from the
// centre (160 = half the width; the vertical scale is the same, pixels being
// square). The nearest face is at depth 9.5, the farthest at 10.5.
struct PlacementCase {
  const char* name;
  float fovDegrees;
  LuVector lookAt;  // from the camera at (0, 1, 0)
  LuVector box;
  double left, top, right, bottom;
};

const PlacementCase kPlacements[] = {
    // Front face +-0.5 at depth 9.5: 0.5 / 9.5 * 160 = 8.42 around (160, 80).
    {"centred", 90, {0, 1, 10}, {0, 1, 10}, 151.58, 71.58, 168.42, 88.42},
    // tan(30) = 0.5774: 0.5 / 9.5 / 0.5774 * 160 = 14.58 around the centre.
    {"narrower field of view", 60, {0, 1, 10}, {0, 1, 10}, 145.42, 65.42, 174.58, 94.58},
    // Right: the front face's right edge, 3.5 / 9.5 * 160 = 58.95; left: the
    // left face's far edge, 2.5 / 10.5 * 160 = 38.10. +X is to the right.
    {"to the right", 90, {0, 1, 10}, {3, 1, 10}, 198.10, 71.58, 218.95, 88.42},
    // 1.5 above the eye: top 2.0 / 9.5 * 160 = 33.68 above the centre; the
    // bottom face's far edge 1.0 / 10.5 * 160 = 15.24 above it. +Y is up.
    {"above", 90, {0, 1, 10}, {0, 2.5f, 10}, 151.58, 46.32, 168.42, 64.76},
    // Looking along +X in a left-handed frame, the camera's right is -Z, so a
    // box at z = -3 stands 3 to the right, 10 ahead: as "to the right".
    {"looking along +X", 90, {10, 1, 0}, {10, 1, -3}, 198.10, 71.58, 218.95, 88.42},
};

TEST_F(RenderDevice, BoxLandsWhereTheFieldOfViewSays) {
  for (const PlacementCase& c : kPlacements) {
    SCOPED_TRACE(c.name);
    Hy3dEntity* box = Box(c.name, c.box);
    camera->SetFieldOfView(c.fovDegrees * kDegrees);
    camera->LookAt(c.lookAt);
    ExpectEdges(FindPixels(Render(), IsGreen), c.left, c.top, c.right, c.bottom);
    box->SetPosition({0, -100, 0});  // out of sight for the next case
  }
}

TEST_F(RenderDevice, OrthographicViewHasNoPerspective) {
  // Two unit boxes, one 8 times farther than the other, two units left and right.
  Box("Near", {-2, 1, 5});
  Box("Far", {2, 1, 40}, {1.0f, 0.1f, 0.1f, 1.0f});
  camera->LookAt({0, 1, 10});
  camera->SetProjectionMode(HY_PROJECTION_ORTHOGRAPHIC);
  const struct {
    float zoom;
    double pixelsPerUnit;  // 320 pixels across 1 / zoom units
  } cases[] = {{0.1f, 32.0}, {0.05f, 16.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zoom);
    camera->SetOrthographicZoom(c.zoom);
    const RgbaImage image = Render();
    const double u = c.pixelsPerUnit;
    // Both boxes are one unit wide whatever their depth, centred at x = -+2 and row 80.
    ExpectEdges(FindPixels(image, IsGreen), 160 - 2.5 * u, 80 - 0.5 * u, 160 - 1.5 * u, 80 + 0.5 * u);
    ExpectEdges(FindPixels(image, IsRed), 160 + 1.5 * u, 80 - 0.5 * u, 160 + 2.5 * u, 80 + 0.5 * u);
  }
}

TEST_F(RenderDevice, ClipPlanesCutTheView) {
  Box("Box", {0, 1, 10});  // spans depths 9.5 to 10.5
  camera->LookAt({0, 1, 10});
  const struct {
    float nearClip, farClip;
    bool visible;
  } cases[] = {{0.1f, 200.0f, true}, {11.0f, 200.0f, false}, {0.1f, 9.0f, false}, {5.0f, 20.0f, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nearClip << ".." << c.farClip);
    camera->SetNearClip(c.nearClip);
    camera->SetFarClip(c.farClip);
    EXPECT_EQ(FindPixels(Render(), IsGreen).count > 0, c.visible);
  }
}

TEST_F(RenderDevice, UnusableProjectionValuesDrawAsTheNearestUsableOnes) {
  // A field of view is kept inside (0, 180) degrees, a perspective near plane
  // above 0, the far plane beyond the near one, an orthographic zoom above 0.
  Box("Box", {0, 1, 10});
  camera->LookAt({0, 1, 10});
  enum Expect { kFills, kHidden, kAsCentred };
  const struct {
    const char* name;
    float fov, nearClip, farClip, zoom;
    int projection;
    Expect expect;
  } cases[] = {
      // Nearly 0 degrees: the box fills the whole view.
      {"zero field of view", 0.0f, 0.1f, 200.0f, 0.05f, 1, kFills},
      // Nearly 180 degrees: the box shrinks below a pixel.
      {"field of view beyond 180 degrees", 4.0f, 0.1f, 200.0f, 0.05f, 1, kHidden},
      // The depth range collapses just beyond the near plane.
      {"far before near", 90 * kDegrees, 0.1f, 0.05f, 0.05f, 1, kHidden},
      {"negative near plane", 90 * kDegrees, -1.0f, 200.0f, 0.05f, 1, kAsCentred},
      // A view a million units wide: the box shrinks below a pixel.
      {"zero orthographic zoom", 90 * kDegrees, 0.1f, 200.0f, 0.0f, 2, kHidden},
      {"unknown projection mode draws as perspective", 90 * kDegrees, 0.1f, 200.0f, 0.05f, 7, kAsCentred},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    camera->SetFieldOfView(c.fov);
    camera->SetNearClip(c.nearClip);
    camera->SetFarClip(c.farClip);
    camera->SetOrthographicZoom(c.zoom);
    camera->SetProjectionMode(c.projection);
    const PixelBox box = FindPixels(Render(), IsGreen);
    switch (c.expect) {
      case kFills: EXPECT_EQ(box.count, kWidth * kHeight); break;
      case kHidden: EXPECT_EQ(box.count, 0); break;
      case kAsCentred: ExpectEdges(box, 151.58, 71.58, 168.42, 88.42); break;  // the first placement case
    }
  }
}

// Pre-transformed primitives, drawn through the render context as blocks draw.
class RenderPrimitives : public RenderDevice {
 protected:
  void SetUp() override {
    RenderDevice::SetUp();
    host.RenderContext().SetActiveCamera(nullptr);  // the clear colour only, under the primitives
  }

  // Draws a list of vertices (x, y pixels, top-left origin) with their depth
  // and one ARGB colour as the given primitive type, indices 0..n-1.
  void Draw(int type, std::initializer_list<std::array<float, 2>> points, float z, std::uint32_t argb) {
    HyHostRenderContext& rc = host.RenderContext();
    const int n = static_cast<int>(points.size());
    HyDrawPrimitiveData* data = rc.GetDrawPrimitiveData(HYDP_TRANSFORMED | HYDP_DIFFUSE, n);
    std::uint16_t* indices = rc.GetDrawPrimitiveIndices(n);
    ASSERT_TRUE(data && indices);
    int i = 0;
    for (const auto& p : points) {
      float* v = data->Positions + std::ptrdiff_t{4} * i;
      v[0] = p[0], v[1] = p[1], v[2] = z, v[3] = 1.0f;
      data->Colors[i] = argb;
      indices[i] = static_cast<std::uint16_t>(i);
      ++i;
    }
    ASSERT_TRUE(rc.DrawPrimitive(type, indices, n, data));
  }
  void Quad(const HyViewRect& r, float z, std::uint32_t argb) {
    Draw(HYPRIM_TRIANGLEFAN, {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}}, z, argb);
  }
  // Starts a frame and draws what draw() draws; returns the picture.
  template <class F>
  RgbaImage Frame(F draw) {
    rig.device->BeginFrame({0, 0, kWidth, kHeight});
    draw();
    rig.device->EndFrame();
    return rig.device->ReadPixels();
  }
  void States(std::initializer_list<std::pair<int, std::uint32_t>> states) {
    for (const auto& [code, value] : states) host.RenderContext().SetRenderState(code, value);
  }
};

// The same value within the rounding of 8-bit blending.
void ExpectPixel(const Rgb& actual, const Rgb& expected) {
  EXPECT_NEAR(actual.r, expected.r, 1);
  EXPECT_NEAR(actual.g, expected.g, 1);
  EXPECT_NEAR(actual.b, expected.b, 1);
}

TEST_F(RenderPrimitives, BlendStatesMapToTheirBlending) {
  const RgbaImage cleared = Frame([] {});
  const Rgb base = PixelAt(cleared, 10, 10);
  const struct {
    const char* name;
    std::initializer_list<std::pair<int, std::uint32_t>> states;
    std::uint32_t argb;
    Rgb expected;
  } cases[] = {
      // Opaque by default: the quad's colour replaces the picture.
      {"defaults", {}, 0xFF336699u, {0x33, 0x66, 0x99}},
      // One + one adds: 0x33 = 51 on red.
      {"one, one",
       {{HYRS_ALPHABLENDENABLE, 1}, {HYRS_SRCBLEND, HYBLEND_ONE}, {HYRS_DESTBLEND, HYBLEND_ONE}},
       0xFF330000u,
       {base.r + 51, base.g, base.b}},
      // Source alpha 0x33 = 0.2: 0.2 * 255 + 0.8 * base on red, 0.8 * base elsewhere.
      {"source alpha, inverse source alpha",
       {{HYRS_ALPHABLENDENABLE, 1}, {HYRS_SRCBLEND, HYBLEND_SRCALPHA}, {HYRS_DESTBLEND, HYBLEND_INVSRCALPHA}},
       0x33FF0000u,
       {static_cast<int>(std::lround(51 + 0.8 * base.r)), static_cast<int>(std::lround(0.8 * base.g)),
        static_cast<int>(std::lround(0.8 * base.b))}},
      // Blend factors without blending switched on change nothing: opaque.
      {"factors set, blending off",
       {{HYRS_ALPHABLENDENABLE, 0}, {HYRS_SRCBLEND, HYBLEND_ONE}, {HYRS_DESTBLEND, HYBLEND_ONE}},
       0xFF330000u,
       {0x33, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rig.device = std::make_unique<GlDevice>(kWidth, kHeight);  // a fresh device: default states
    host.RenderContext().SetDevice(rig.device.get());
    States(c.states);
    const RgbaImage image = Frame([&] { Quad({0, 0, kWidth, kHeight}, 0.0f, c.argb); });
    ExpectPixel(PixelAt(image, 10, 10), c.expected);
    ExpectPixel(PixelAt(image, kWidth - 1, kHeight - 1), c.expected);
  }
}

TEST_F(RenderPrimitives, DepthStatesDecideWhatStaysInFront) {
  // A green quad at depth 0.2, then a red one behind it at 0.6.
  const struct {
    const char* name;
    std::uint32_t zEnable, zWriteFirst;
    bool redShows;
  } cases[] = {
      {"depth test on: the nearer quad stays", 1, 1, false},
      {"depth test off: the last quad drawn shows", 0, 1, true},
      {"first quad wrote no depth: the second passes", 1, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RgbaImage image = Frame([&] {
      States({{HYRS_ZENABLE, c.zEnable}, {HYRS_ZWRITEENABLE, c.zWriteFirst}});
      Quad({0, 0, kWidth, kHeight}, 0.2f, 0xFF00FF00u);
      States({{HYRS_ZWRITEENABLE, 1}});
      Quad({0, 0, kWidth, kHeight}, 0.6f, 0xFFFF0000u);
    });
    EXPECT_EQ(IsRed(PixelAt(image, 100, 50)), c.redShows);
    EXPECT_EQ(IsGreen(PixelAt(image, 100, 50)), !c.redShows);
  }
}

TEST_F(RenderPrimitives, CullModeRemovesTheNamedWinding) {
  // On screen (y down), top-left, top-right, bottom-right turns clockwise.
  const std::array<float, 2> a{0, 0}, b{kWidth, 0}, c{kWidth, kHeight};
  const struct {
    std::uint32_t cull;
    bool clockwise, drawn;
  } cases[] = {{HYCULL_CCW, true, true}, {HYCULL_CCW, false, false}, {HYCULL_CW, true, false},
               {HYCULL_CW, false, true}, {HYCULL_NONE, true, true},  {HYCULL_NONE, false, true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << "cull " << k.cull << (k.clockwise ? " clockwise" : " counter-clockwise"));
    const RgbaImage image = Frame([&] {
      States({{HYRS_CULLMODE, k.cull}});
      if (k.clockwise) Draw(HYPRIM_TRIANGLELIST, {a, b, c}, 0.0f, 0xFF00FF00u);
      else Draw(HYPRIM_TRIANGLELIST, {a, c, b}, 0.0f, 0xFF00FF00u);
    });
    EXPECT_EQ(IsGreen(PixelAt(image, kWidth - 20, 20)), k.drawn);  // inside the triangle, top right
  }
}

TEST_F(RenderPrimitives, PositionsArePixelsFromTheTopLeft) {
  // A quad over columns 40..199 and rows 20..119 covers exactly those pixels.
  const RgbaImage image = Frame([&] { Quad({40, 20, 200, 120}, 0.0f, 0xFF00FF00u); });
  const PixelBox box = FindPixels(image, IsGreen);
  EXPECT_EQ(box.left, 40);
  EXPECT_EQ(box.top, 20);
  EXPECT_EQ(box.right, 200);
  EXPECT_EQ(box.bottom, 120);
  EXPECT_EQ(box.count, 160 * 100);
}

TEST_F(RenderPrimitives, ReadingIntoAUsedImageGivesTheSamePicture) {
  // An image that held another picture, of another size, is read into again.
  const RgbaImage fresh = Frame([&] { Quad({40, 20, 200, 120}, 0.0f, 0xFF00FF00u); });
  RgbaImage reused;
  reused.width = 3;
  reused.height = 1;
  reused.pixels.assign(12, 0xAB);
  rig.device->ReadPixels(reused);
  EXPECT_EQ(reused.width, fresh.width);
  EXPECT_EQ(reused.height, fresh.height);
  EXPECT_TRUE(reused.pixels == fresh.pixels);
}

TEST_F(RenderPrimitives, SceneAndOverlayStayInsideTheViewport) {
  // A viewport in the middle of the target: the scene fills only it, and an
  // overlay over the view rectangle covers exactly it.
  const HyViewRect view{40, 20, 200, 120};
  host.RenderContext().SetViewRect(view);
  host.RenderContext().SetActiveCamera(camera);
  camera->SetFieldOfView(0.0f);  // the box fills the view (see above)
  Box("Box", {0, 1, 10});
  camera->LookAt({0, 1, 10});
  const PixelBox scene = FindPixels(Render(), IsGreen);
  EXPECT_EQ(scene.left, 40);
  EXPECT_EQ(scene.top, 20);
  EXPECT_EQ(scene.right, 200);
  EXPECT_EQ(scene.bottom, 120);

  camera->SetPosition({0, -100, 0});  // the box out of sight
  host.RenderContext().AddPostRenderCallback(
      [](HyRenderContext* rc, void*) {
        HyViewRect r;
        rc->GetViewRect(r);
        HyDrawPrimitiveData* data = rc->GetDrawPrimitiveData(HYDP_TRANSFORMED | HYDP_DIFFUSE, 4);
        const float corners[4][2] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
        std::uint16_t* indices = rc->GetDrawPrimitiveIndices(4);
        for (int i = 0; i < 4; ++i) {
          float* v = data->Positions + std::ptrdiff_t{4} * i;
          v[0] = corners[i][0], v[1] = corners[i][1], v[2] = 0.0f, v[3] = 1.0f;
          data->Colors[i] = 0xFFFF0000u;
          indices[i] = static_cast<std::uint16_t>(i);
        }
        rc->DrawPrimitive(HYPRIM_TRIANGLEFAN, indices, 4, data);
      },
      nullptr, 1);
  const PixelBox overlay = FindPixels(Render(), IsRed);
  EXPECT_EQ(overlay.left, 40);
  EXPECT_EQ(overlay.top, 20);
  EXPECT_EQ(overlay.right, 200);
  EXPECT_EQ(overlay.bottom, 120);
  EXPECT_EQ(overlay.count, 160 * 100);
}

// A green 2 x 2 quad in world coordinates, 10 ahead of the origin, from y 0 to 2.
void DrawWorldQuad(HyRenderContext* rc, void*) {
  HyDrawPrimitiveData* data = rc->GetDrawPrimitiveData(HYDP_DIFFUSE, 4);
  std::uint16_t* indices = rc->GetDrawPrimitiveIndices(4);
  const float corners[4][2] = {{-1, 0}, {1, 0}, {1, 2}, {-1, 2}};
  for (int i = 0; i < 4; ++i) {
    float* v = data->Positions + std::ptrdiff_t{4} * i;
    v[0] = corners[i][0], v[1] = corners[i][1], v[2] = 10.0f, v[3] = 1.0f;
    data->Colors[i] = 0xFF00FF00u;
    indices[i] = static_cast<std::uint16_t>(i);
  }
  rc->SetRenderState(HYRS_CULLMODE, HYCULL_NONE);
  rc->DrawPrimitive(HYPRIM_TRIANGLEFAN, indices, 4, data);
}

TEST_F(RenderPrimitives, WorldPositionsAreSeenThroughTheFramesCamera) {
  // Without the transformed flag, positions are world coordinates seen through
  // the camera of the frame's scene: a 2 x 2 quad 10 ahead at fov 90 degrees
  // spans 1 / 10 * 160 = 16 pixels each side of the centre.
  host.RenderContext().SetActiveCamera(camera);
  camera->SetFieldOfView(90 * kDegrees);
  camera->LookAt({0, 1, 10});
  host.RenderContext().AddPostRenderCallback(DrawWorldQuad, nullptr, 1);
  ExpectEdges(FindPixels(Render(), IsGreen), 144, 64, 176, 96);

  // Without a camera there is no view to place them in: nothing is drawn.
  host.RenderContext().SetActiveCamera(nullptr);
  host.RenderContext().AddPostRenderCallback(DrawWorldQuad, nullptr, 1);
  EXPECT_EQ(FindPixels(Render(), IsGreen).count, 0);
}

}  // namespace
