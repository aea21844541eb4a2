// Camera Color Filter: its triggers, and the overlay its post-render callback
// draws through the host's recording device: render states in order, the
// quad's corners, its packed colour in both blend modes, and the frames and
// contexts in which nothing may be drawn.
#include <utility>
#include <vector>

#include "tests/support/HostFixture.h"
#include "HyPrototypeHost.h"
#include "HyTestSwitches.h"

namespace {

// A render-state change as (code, value).
using StateChange = std::pair<int, std::uint32_t>;

class ColorFilter : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    camera = host.Scene().CreateCamera("A");
    other = host.Scene().CreateCamera("B");
    host.RenderContext().SetActiveCamera(camera);
  }

  // A filter on the camera that has handled "On" (and registered for the next frame).
  HyBehavior& Started(HyBeObject* owner) {
    HyBehavior& block = Make("Camera Color Filter", owner);
    Activate(block, "On");
    EXPECT_EQ(Call(block), HYBR_ACTIVATENEXTFRAME);
    return block;
  }
  // Draws one frame: the scene, then this frame's post-render callbacks.
  void Render() { host.RenderContext().Render(host.Scene()); }
  const HyRecordingDevice& device() { return host.RecordingDevice(); }
  // This frame's render-state changes, in order.
  std::vector<StateChange> Changes() {
    std::vector<StateChange> changes;
    for (const auto& c : device().StateChanges()) changes.emplace_back(c.code, c.value);
    return changes;
  }

  HyCamera* camera = nullptr;
  HyCamera* other = nullptr;
};

TEST_F(ColorFilter, TriggersDecideResultOutputsAndRegistration) {
  struct Case {
    const char* name;
    bool on, off;
    int result;
    bool exitOn, exitOff;
    bool onLeft;  // "On" still active afterwards
    bool draws;   // a callback was registered for the frame
  };
  const Case cases[] = {
      {"On", true, false, HYBR_ACTIVATENEXTFRAME, true, false, false, true},
      {"Off", false, true, HYBR_OK, false, true, false, false},
      {"Off wins over On", true, true, HYBR_OK, false, true, true, false},
      {"running", false, false, HYBR_ACTIVATENEXTFRAME, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HyBehavior& block = Make("Camera Color Filter", camera);
    if (c.on) Activate(block, "On");
    if (c.off) Activate(block, "Off");
    EXPECT_EQ(Call(block), c.result);
    EXPECT_EQ(Fired(block, "Exit On"), c.exitOn);
    EXPECT_EQ(Fired(block, "Exit Off"), c.exitOff);
    EXPECT_EQ(IsOn(block, "On"), c.onLeft);
    EXPECT_FALSE(IsOn(block, "Off"));
    Render();
    EXPECT_EQ(device().Primitives().size(), c.draws ? 1u : 0u);
  }
}

TEST_F(ColorFilter, DrawsEveryFrameUntilOffAndNotInTheFrameOfOff) {
  HyBehavior& block = Make("Camera Color Filter", camera);
  Activate(block, "On");
  for (int frame = 0; frame < 3; ++frame) {
    host.RunFrame(20.0f);
    EXPECT_EQ(device().Primitives().size(), 1u) << "frame " << frame;
  }
  Activate(block, "Off");
  host.RunFrame(20.0f);
  EXPECT_EQ(device().Primitives().size(), 0u);
  host.RunFrame(20.0f);
  EXPECT_EQ(device().Primitives().size(), 0u);
  EXPECT_EQ(host.LastResult(block), HYBR_OK);
}

TEST_F(ColorFilter, SetsRenderStatesInOrderAndLeavesDepthOn) {
  struct Case {
    const char* hard;
    std::uint32_t source, destination;
  };
  const Case cases[] = {{"FALSE", 2, 2},  // one, one: added
                        {"TRUE", 5, 6}};  // source alpha, inverse source alpha: blended
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hard);
    // Depth off before the frame: the filter switches it on afterwards anyway.
    host.RenderContext().SetRenderState(HYRS_ZENABLE, 0);
    host.RenderContext().SetRenderState(HYRS_ZWRITEENABLE, 0);
    HyBehavior& block = Started(camera);
    SetParam(block, "Hard Light", c.hard);
    Render();
    const std::vector<StateChange> expected{
        {19, c.source}, {20, c.destination}, {22, 1}, {27, 1}, {7, 0}, {14, 0}, {14, 1}, {7, 1}};
    EXPECT_EQ(Changes(), expected);
    EXPECT_EQ(device().TextureCalls(), 1);
    EXPECT_EQ(device().State(HYRS_ZENABLE), 1u);
    EXPECT_EQ(device().State(HYRS_ZWRITEENABLE), 1u);
    Activate(block, "Off");
    Call(block);
  }
}

TEST_F(ColorFilter, QuadCoversTheViewRectangleAsOneFan) {
  host.RenderContext().SetViewRect({10.0f, 20.0f, 330.0f, 260.0f});
  Started(camera);
  Render();
  ASSERT_EQ(device().Primitives().size(), 1u);
  const HyRecordingDevice::Primitive& quad = device().Primitives()[0];
  EXPECT_EQ(quad.type, 6);
  EXPECT_EQ(quad.indices, (std::vector<std::uint16_t>{0, 1, 2, 3}));
  const float corners[4][2] = {{10, 20}, {330, 20}, {330, 260}, {10, 260}};  // left top, right top, ...
  ASSERT_EQ(quad.vertices.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(quad.vertices[i].x, corners[i][0]);
    EXPECT_EQ(quad.vertices[i].y, corners[i][1]);
    EXPECT_EQ(quad.vertices[i].z, 0.0f);
    EXPECT_EQ(quad.vertices[i].w, 1.0f);
  }
}

TEST_F(ColorFilter, PacksTheColourForEachBlendMode) {
  struct Case {
    const char* color;
    const char* density;
    const char* hard;
    std::uint32_t packed;  // ARGB, each channel round(value * 255)
  };
  const Case cases[] = {
      {"255,0,0,0", "20", "FALSE", 0xFF330000},     // red 1 * 0.2 = 51; alpha 1
      {"255,0,0,0", "20", "TRUE", 0x33FF0000},      // red 255; alpha 0.2 = 51
      {"0,128,255,77", "40", "FALSE", 0xFF003366},  // green 128 * 0.4 = 51.2 -> 51, blue 255 * 0.4 = 102
      {"0,128,255,77", "40", "TRUE", 0x660080FF},   // alpha 0.4 = 102; the filter's own 77 is never used
      {"255,0,0,0", "0", "FALSE", 0xFF000000},      // black added: no visible change
      {"255,0,0,0", "0", "TRUE", 0x00FF0000},       // opacity 0: no visible change
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.color << " / " << c.density << " / " << c.hard);
    HyBehavior& block = Started(camera);
    SetParam(block, "Filter Color", c.color);
    SetParam(block, "Density", c.density);
    SetParam(block, "Hard Light", c.hard);
    Render();
    ASSERT_EQ(device().Primitives().size(), 1u);
    for (const auto& vertex : device().Primitives()[0].vertices) EXPECT_EQ(vertex.color, c.packed);
    Activate(block, "Off");
    Call(block);
  }
}

TEST_F(ColorFilter, UsesDeclaredDefaultsWhenTheHostHasNoValue) {
  HyBehavior& block = Started(camera);
  Unset(block, "Density");
  Unset(block, "Hard Light");
  Render();
  ASSERT_EQ(device().Primitives().size(), 1u);
  EXPECT_EQ(device().Primitives()[0].vertices[0].color, 0xFF330000u);  // red * 0.2, added
}

TEST_F(ColorFilter, AnotherActiveCameraLeavesTheRenderContextUntouched) {
  Started(camera);
  host.RenderContext().SetActiveCamera(other);
  Render();
  EXPECT_TRUE(device().Primitives().empty());
  EXPECT_TRUE(device().StateChanges().empty());
  EXPECT_EQ(device().TextureCalls(), 0);
}

// A filter without a target belongs to no camera's view, so it draws nothing,
// not even in a frame without an active camera.
TEST_F(ColorFilter, WithoutATargetDrawsNothing) {
  host.RenderContext().SetActiveCamera(nullptr);
  Started(nullptr);
  Render();
  EXPECT_TRUE(device().Primitives().empty());
  EXPECT_TRUE(device().StateChanges().empty());
}

TEST_F(ColorFilter, WithoutARenderContextStaysOnAndRegistersNothing) {
  HyBehavior& block = Make("Camera Color Filter", camera);
  Activate(block, "On");
  EXPECT_EQ(CallWithRenderContext(block, nullptr), HYBR_ACTIVATENEXTFRAME);
  EXPECT_TRUE(Fired(block, "Exit On"));
  Render();
  EXPECT_TRUE(device().Primitives().empty());
  // The next call with a render context draws again.
  EXPECT_EQ(Call(block), HYBR_ACTIVATENEXTFRAME);
  Render();
  EXPECT_EQ(device().Primitives().size(), 1u);
}

TEST_F(ColorFilter, WithoutABlockInstanceAnswersA002AndRegistersNothing) {
  HyBehaviorContext context;
  context.Context = &host;
  context.CurrentRenderContext = &host.RenderContext();
  EXPECT_EQ(HyPrototypeHost::GetFunction(PrototypeOf("Camera Color Filter"))(context), HYERR_NOBEHAVIOR);
  Render();
  EXPECT_TRUE(device().Primitives().empty());
}

// Without vertex or index storage the quad is skipped, and depth test and
// write still end on, as after an overlay.
TEST_F(ColorFilter, WithoutDrawStorageSkipsTheQuadAndRestoresDepth) {
  for (void (*fail)(int) : {HySetDrawDataFailures, HySetDrawIndexFailures}) {
    HyBehavior& block = Started(camera);
    fail(1);
    Render();
    fail(0);
    EXPECT_TRUE(device().Primitives().empty());
    const std::vector<StateChange> changes = Changes();
    ASSERT_GE(changes.size(), 2u);
    const std::vector<StateChange> last(changes.end() - 2, changes.end());
    EXPECT_EQ(last, (std::vector<StateChange>{{14, 1}, {7, 1}}));
    Activate(block, "Off");
    Call(block);
  }
}

}  // namespace
