// Get Current Camera and Set As Active Camera on the host's render context:
// the camera handed out, the camera made active, and what happens without a
// target or without a render context.
#include "tests/support/HostFixture.h"
#include "HyParameterSlotHost.h"
#include "HyBehaviorHost.h"

namespace {

class Montage : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    a = host.Scene().CreateCamera("A");
    b = host.Scene().CreateCamera("B");
    holder = host.Scene().CreateObject("Holder");  // no camera at all
  }

  // Fires "In" once; expects the block done with "In" off and "Out" fired.
  int RunOnce(HyBehavior& block, HyRenderContext* render) {
    Activate(block, "In");
    const int result = CallWithRenderContext(block, render);
    EXPECT_FALSE(IsOn(block, "In"));
    EXPECT_TRUE(Fired(block, "Out"));
    return result;
  }

  bool Written(const HyBehavior& block) const {
    return HyParameterSlotHost::HasValue(HyBehaviorHost::OutParameters(block)[0]);  // "Current Camera"
  }

  HyRenderContext& render() { return host.RenderContext(); }
  HyCamera* a = nullptr;
  HyCamera* b = nullptr;
  HyBeObject* holder = nullptr;
};

TEST_F(Montage, GetCurrentCameraReportsTheActiveCameraOrNone) {
  HyBehavior& get = Make("Get Current Camera", holder);
  EXPECT_EQ(RunOnce(get, &render()), HYBR_OK);
  EXPECT_TRUE(Written(get));
  EXPECT_EQ(OutputObject(get, "Current Camera"), nullptr);

  render().SetActiveCamera(b);
  EXPECT_EQ(RunOnce(get, &render()), HYBR_OK);
  EXPECT_EQ(OutputObject(get, "Current Camera"), b);
}

TEST_F(Montage, SetAsActiveCameraThenGetCurrentCameraGivesThatCamera) {
  render().SetActiveCamera(b);
  HyBehavior& set = Make("Set As Active Camera", a);
  HyBehavior& get = Make("Get Current Camera", nullptr);  // needs no owner
  EXPECT_EQ(RunOnce(set, &render()), HYBR_OK);
  EXPECT_EQ(render().GetActiveCamera(), a);
  EXPECT_EQ(RunOnce(get, &render()), HYBR_OK);
  EXPECT_EQ(OutputObject(get, "Current Camera"), a);

  // Already active: the same again.
  EXPECT_EQ(RunOnce(set, &render()), HYBR_OK);
  EXPECT_EQ(render().GetActiveCamera(), a);
}

TEST_F(Montage, SetAsActiveCameraWithoutATargetChangesNothing) {
  render().SetActiveCamera(b);
  HyBehavior& set = Make("Set As Active Camera", nullptr);
  Activate(set, "In");
  EXPECT_EQ(Call(set), HYERR_NOTARGET);
  EXPECT_TRUE(IsOn(set, "In"));
  EXPECT_FALSE(Fired(set, "Out"));
  EXPECT_EQ(render().GetActiveCamera(), b);
}

// Without a render context there is no viewpoint: Get Current Camera reports
// none, Set As Active Camera has nothing to attach; both still complete.
TEST_F(Montage, WithoutARenderContextBothCompleteAndTouchNothing) {
  render().SetActiveCamera(b);
  HyBehavior& get = Make("Get Current Camera", holder);
  EXPECT_EQ(RunOnce(get, nullptr), HYBR_OK);
  EXPECT_TRUE(Written(get));
  EXPECT_EQ(OutputObject(get, "Current Camera"), nullptr);

  HyBehavior& set = Make("Set As Active Camera", a);
  EXPECT_EQ(RunOnce(set, nullptr), HYBR_OK);
  EXPECT_EQ(render().GetActiveCamera(), b);
}

}  // namespace
