// The frame loop: activation, link delays, zero-delay loops, error reports,
// callback masks and post-render callbacks.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "hy2/Hy2.h"
#include "HyBehaviorHost.h"
#include "HyFrameObserver.h"
#include "HyHostContext.h"

namespace {

// A relay: every call switches "In" off, fires "Out" and counts itself in
// local 0; a "Fail" setting of 1 makes it return an error instead, 2 makes it
// (and its callback) throw.
int RelayFunction(const HyBehaviorContext& context) {
  HyBehavior& b = *context.Behavior;
  int calls = 0;
  b.GetLocalParameterValue(0, &calls);
  ++calls;
  b.SetLocalParameterValue(0, &calls);
  b.ActivateInput(0, false);
  int fail = 0;
  b.GetLocalParameterValue(1, &fail);
  if (fail == 2) throw std::runtime_error("out of rope");
  if (fail) return HYERR_NOTARGET;
  b.ActivateOutput(0, true);
  return HYBR_OK;
}

int messagesSeen = 0;
int CountingCallback(const HyBehaviorContext& context) {
  int fail = 0;
  context.Behavior->GetLocalParameterValue(1, &fail);
  if (fail == 2) throw std::runtime_error("no callback today");
  messagesSeen = messagesSeen * 100 + context.CallbackMessage;
  return 0;
}

int RelayCreate(HyBehaviorPrototype** out) {
  HyBehaviorPrototype* p = CreateHyBehaviorPrototype("Relay");
  if (!p) return HY_CREATE_NOPROTOTYPE;
  p->DeclareInput("In");
  p->DeclareOutput("Out");
  p->DeclareLocalParameter("Calls", HYP_INT);
  p->DeclareSetting("Fail", HYP_BOOL, "FALSE");
  p->SetFunction(RelayFunction);
  p->SetBehaviorCallbackFct(CountingCallback, 0xA04, nullptr);
  *out = p;
  return HY_CREATE_OK;
}

class FrameLoop : public ::testing::Test {
 protected:
  FrameLoop() {
    auto* d = CreateHyObjectDeclaration("Relay");
    d->SetCreationFunction(RelayCreate);
    HyStoreDeclaration(&host.Declarations(), d);
    declaration = d;
  }
  HyBehavior* Relay() {
    std::string error;
    HyBehavior* b = host.CreateBehavior(*declaration, nullptr, 0x10000, &error);
    EXPECT_NE(b, nullptr) << error;
    return b;
  }
  static int Calls(const HyBehavior& b) {
    int calls = 0;
    b.GetLocalParameterValue(0, &calls);
    return calls;
  }
  HyHostContext host;
  const HyObjectDeclaration* declaration = nullptr;
};

TEST_F(FrameLoop, ZeroDelayRunsInTheSameFrameOneDelayInTheNext) {
  HyBehavior* a = Relay();
  HyBehavior* now = Relay();
  HyBehavior* later = Relay();
  ASSERT_TRUE(host.Link(a, 0, now, 0, 0, nullptr));
  ASSERT_TRUE(host.Link(a, 0, later, 0, 1, nullptr));
  a->ActivateInput(0);
  host.RunFrame(20);
  EXPECT_EQ(Calls(*a), 1);
  EXPECT_EQ(Calls(*now), 1);
  EXPECT_EQ(Calls(*later), 0);
  host.RunFrame(20);
  EXPECT_EQ(Calls(*later), 1);
  host.RunFrame(20);
  EXPECT_EQ(Calls(*a) + Calls(*now) + Calls(*later), 3);  // nothing is active any more
}

// Deleting a trigger moves the later ones down by one: the links on them
// move with them, and the links and delayed activations on the deleted one go.
TEST_F(FrameLoop, LinksStayOnTheirTriggersWhenAnEarlierOneIsDeleted) {
  HyBehavior* from = Relay();
  HyBehavior* to = Relay();
  const int a = to->AddInput("A");
  const int b = to->AddInput("B");
  ASSERT_TRUE(host.Link(from, 0, to, a, 1, nullptr));  // due the frame after
  ASSERT_TRUE(host.Link(from, 0, to, b, 0, nullptr));
  from->ActivateInput(0);
  host.RunFrame(20);  // "B" on; "A" due next frame
  ASSERT_EQ(to->DeleteInput(a), HY_OK);
  const int movedB = HyBehaviorHost::FindInput(*to, "B");
  ASSERT_EQ(movedB, a);
  EXPECT_TRUE(to->IsInputActive(movedB));  // the state moved with its trigger
  to->ActivateInput(movedB, false);
  host.RunFrame(20);
  EXPECT_FALSE(to->IsInputActive(movedB)) << "the activation due on the deleted input landed on the next one";
  from->ActivateInput(0);
  host.RunFrame(20);
  EXPECT_TRUE(to->IsInputActive(movedB)) << "the link on the later input was lost";

  // Outputs: with "Out" deleted, "Later" is output 0, the one the relay fires.
  HyBehavior* source = Relay();
  HyBehavior* onOut = Relay();
  HyBehavior* onLater = Relay();
  const int later = source->AddOutput("Later");
  ASSERT_TRUE(host.Link(source, 0, onOut, 0, 0, nullptr));
  ASSERT_TRUE(host.Link(source, later, onLater, 0, 0, nullptr));
  ASSERT_EQ(source->DeleteOutput(0), HY_OK);
  source->ActivateInput(0);
  host.RunFrame(20);
  EXPECT_EQ(Calls(*onOut), 0) << "a link on the deleted output still fired";
  EXPECT_EQ(Calls(*onLater), 1);
}

// Deleting a trigger of one instance leaves the links into another instance's
// triggers as they were, those on the same position and those after it,
// whether due now or later; the deleting instance's later link moves down.
TEST_F(FrameLoop, DeletingATriggerLeavesTheLinksIntoAnotherInstance) {
  for (const int delay : {0, 1}) {
    SCOPED_TRACE(delay);
    HyBehavior* from = Relay();
    HyBehavior* edited = Relay();
    HyBehavior* other = Relay();
    for (HyBehavior* to : {edited, other}) {
      const int a = to->AddInput("A");
      const int b = to->AddInput("B");
      ASSERT_TRUE(host.Link(from, 0, to, b, delay, nullptr));
      if (to == other) {
        ASSERT_TRUE(host.Link(from, 0, to, a, delay, nullptr));
      }
    }
    from->ActivateInput(0);
    host.RunFrame(20);  // with delay 1, the activations are now due next frame
    ASSERT_EQ(edited->DeleteInput(HyBehaviorHost::FindInput(*edited, "A")), HY_OK);
    for (int round = 0; round < 2; ++round) {  // the activations on their way, then the links
      if (round) {
        from->ActivateInput(0);
        host.RunFrame(20);
      }
      if (delay) host.RunFrame(20);
      EXPECT_TRUE(other->IsInputActive(HyBehaviorHost::FindInput(*other, "A")))
          << "a link into the other instance was dropped";
      EXPECT_TRUE(other->IsInputActive(HyBehaviorHost::FindInput(*other, "B")))
          << "a link into the other instance moved";
      EXPECT_TRUE(edited->IsInputActive(HyBehaviorHost::FindInput(*edited, "B")))
          << "the later link did not move with its trigger";
      for (HyBehavior* to : {edited, other})
        for (int input = 1; input < to->GetInputCount(); ++input) to->ActivateInput(input, false);
    }
  }
}

// A link may wait up to 1000 frames; one of 1001 is refused.
TEST_F(FrameLoop, LinkDelaysReachAThousandFramesAndNoFurther) {
  const struct {
    int delay;
    bool accepted;
  } cases[] = {{1000, true}, {1001, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.delay);
    HyBehavior* from = Relay();
    HyBehavior* to = Relay();
    std::string error;
    ASSERT_EQ(host.Link(from, 0, to, 0, c.delay, &error), c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(error, "a delay must be 0 to 1000 frames");
      continue;
    }
    from->ActivateInput(0);
    for (int frame = 0; frame < c.delay; ++frame) host.RunFrame(20);
    EXPECT_EQ(Calls(*to), 0) << "called before the delay was over";
    host.RunFrame(20);
    EXPECT_EQ(Calls(*to), 1);
  }
}

// Records which instance each block call was made on, in order.
class CallOrder : public HyFrameObserver {
 public:
  void OnBlockCall(int, const HyBehavior& behavior, int) override { calls.push_back(&behavior); }
  void OnOutputFired(int, const HyBehavior&, int) override {}
  void OnOutputParameter(int, const HyBehavior&, int) override {}
  void OnFrameEnd(int) override {}
  std::vector<const HyBehavior*> calls;
};

TEST_F(FrameLoop, ActiveInstancesRunInOrderThenThoseLinksStart) {
  // r0 and r2 are on at the frame's start. r0 starts r3 and r2 (already
  // waiting: it runs once, in its place); r2 starts r1, created before it.
  HyBehavior* r[4] = {Relay(), Relay(), Relay(), Relay()};
  ASSERT_TRUE(host.Link(r[0], 0, r[3], 0, 0, nullptr));
  ASSERT_TRUE(host.Link(r[0], 0, r[2], 0, 0, nullptr));
  ASSERT_TRUE(host.Link(r[2], 0, r[1], 0, 0, nullptr));
  r[0]->ActivateInput(0);
  r[2]->ActivateInput(0);
  CallOrder order;
  host.SetObserver(&order);
  host.RunFrame(20);
  host.SetObserver(nullptr);
  EXPECT_EQ(order.calls, (std::vector<const HyBehavior*>{r[0], r[2], r[3], r[1]}));
}

TEST_F(FrameLoop, ZeroDelayLoopIsCutWithALoggedError) {
  HyBehavior* a = Relay();
  HyBehavior* b = Relay();
  ASSERT_TRUE(host.Link(a, 0, b, 0, 0, nullptr));
  ASSERT_TRUE(host.Link(b, 0, a, 0, 0, nullptr));
  a->ActivateInput(0);
  host.RunFrame(20);  // returns: the loop does not hang
  EXPECT_EQ(Calls(*a), HyHostContext::kMaxCallsPerFrame);
  ASSERT_FALSE(host.Log().Lines().empty());
  EXPECT_NE(host.Log().Lines()[0].find("loop"), std::string::npos);
}

TEST_F(FrameLoop, OneFrameDelayLoopAdvancesOnceAFrame) {
  HyBehavior* a = Relay();
  ASSERT_TRUE(host.Link(a, 0, a, 0, 1, nullptr));
  a->ActivateInput(0);
  for (int i = 0; i < 10; ++i) host.RunFrame(20);
  EXPECT_EQ(Calls(*a), 10);
  EXPECT_TRUE(host.Log().Lines().empty());
}

TEST_F(FrameLoop, ErrorsAreReportedOncePerInstanceAndCode) {
  HyBehavior* a = Relay();
  int fail = 1;
  a->SetLocalParameterValue(1, &fail);
  for (int i = 0; i < 3; ++i) {
    a->ActivateInput(0);
    host.RunFrame(20);
  }
  EXPECT_EQ(Calls(*a), 3);
  ASSERT_EQ(host.Log().Lines().size(), 1u);
  EXPECT_NE(host.Log().Lines()[0].find("0xA004"), std::string::npos);
}

// An exception out of a block function or callback stays in the host: its
// call gives HYERR_EXCEPTION, logged once with what it said, and the frame
// goes on with the other instances.
TEST_F(FrameLoop, AnExceptionEndsOnlyTheCallThatThrewIt) {
  HyBehavior* thrower = Relay();
  HyBehavior* after = Relay();
  int fail = 2;
  thrower->SetLocalParameterValue(1, &fail);
  for (int i = 0; i < 2; ++i) {
    thrower->ActivateInput(0);
    after->ActivateInput(0);
    host.RunFrame(20);
  }
  EXPECT_EQ(Calls(*thrower), 2);
  EXPECT_EQ(Calls(*after), 2);
  EXPECT_EQ(host.LastResult(*thrower), HYERR_EXCEPTION);
  ASSERT_EQ(host.Log().Lines().size(), 1u);
  EXPECT_NE(host.Log().Lines()[0].find("0xA010 (threw an exception: out of rope) in frame 0"), std::string::npos)
      << host.Log().Lines()[0];
  EXPECT_EQ(host.CallBlock(*thrower, 20), HYERR_EXCEPTION);
  EXPECT_EQ(host.SendMessage(*thrower, HYMSG_RESET), HYERR_EXCEPTION);
  EXPECT_EQ(host.Log().Lines().size(), 1u) << "the same code is logged once per instance";
}

TEST_F(FrameLoop, BadLinksAreRefused) {
  HyBehavior* a = Relay();
  std::string error;
  EXPECT_FALSE(host.Link(a, 1, a, 0, 0, &error));
  EXPECT_FALSE(host.Link(a, 0, a, 2, 0, &error));
  EXPECT_FALSE(host.Link(a, 0, a, 0, -1, &error));
  EXPECT_FALSE(error.empty());
}

TEST_F(FrameLoop, MaskSelectsExactlyResetActivatedAndEdited) {
  HyBehavior* a = Relay();
  messagesSeen = 0;
  for (int message : {HYMSG_CREATED, HYMSG_DELETED, HYMSG_RESET, HYMSG_PAUSE, HYMSG_RESUME, HYMSG_SCENEACTIVATED,
                      HYMSG_SETTINGSEDITED})
    host.SendMessage(*a, message);
  EXPECT_EQ(messagesSeen, 31113);  // 3, then 11, then 13
  EXPECT_EQ(HyMessageMask(HYMSG_RESET) | HyMessageMask(HYMSG_SCENEACTIVATED) | HyMessageMask(HYMSG_SETTINGSEDITED),
            0xA04u);
}

TEST_F(FrameLoop, OwnersOutsideTheCompatibleClassAreRefused) {
  auto* d = CreateHyObjectDeclaration("Camera Relay");
  d->SetCreationFunction(RelayCreate);
  d->SetCompatibleClassId(HYCID_CAMERA);
  HyStoreDeclaration(&host.Declarations(), d);
  std::string error;
  EXPECT_EQ(host.CreateBehavior(*d, host.Scene().CreateEntity("Box"), 0x10000, &error), nullptr);
  EXPECT_NE(error.find("Box"), std::string::npos);
  EXPECT_NE(host.CreateBehavior(*d, host.Scene().CreateCamera("Cam"), 0x10000, &error), nullptr);
}

void CountFrame(HyRenderContext*, void* argument) { ++*static_cast<int*>(argument); }

TEST_F(FrameLoop, TemporaryPostRenderCallbacksRunOnce) {
  int temporary = 0, permanent = 0;
  host.RenderContext().AddPostRenderCallback(CountFrame, &temporary, 1);
  host.RenderContext().AddPostRenderCallback(CountFrame, &permanent, 0);
  host.RunFrame(20);
  host.RunFrame(20);
  EXPECT_EQ(temporary, 1);
  EXPECT_EQ(permanent, 2);
}

TEST(RenderContext, DrawStorageAndIndexChecks) {
  HyRecordingDevice device;
  HyHostRenderContext context(&device);
  EXPECT_EQ(context.GetDrawPrimitiveData(0x210, 0), nullptr);
  EXPECT_EQ(context.GetDrawPrimitiveIndices(HY_MAX_DRAW_VERTICES + 1), nullptr);
  HyDrawPrimitiveData* data = context.GetDrawPrimitiveData(0x210, 3);
  ASSERT_NE(data, nullptr);
  ASSERT_NE(data->Colors, nullptr);
  std::uint16_t* indices = context.GetDrawPrimitiveIndices(3);
  indices[0] = 0, indices[1] = 1, indices[2] = 3;  // 3 is past the vertices
  EXPECT_FALSE(context.DrawPrimitive(HYPRIM_TRIANGLEFAN, indices, 3, data));
  indices[2] = 2;
  EXPECT_TRUE(context.DrawPrimitive(HYPRIM_TRIANGLEFAN, indices, 3, data));
  EXPECT_EQ(device.Primitives().size(), 1u);
}

}  // namespace
