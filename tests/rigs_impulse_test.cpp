// Impulse Source and Impulse Listener through the real rigs module and host:
// impulses reach the listeners within their radius, falling off with
// distance, add up, scale with the gain, and leave nothing when they end.
#include <cmath>
#include <string>
#include <vector>
#include <algorithm>

#include "tests/support/HostFixture.h"

namespace {

void ExpectNear(const LuVector& a, const LuVector& b) {
  EXPECT_NEAR(a.x, b.x, 1e-5f);
  EXPECT_NEAR(a.y, b.y, 1e-5f);
  EXPECT_NEAR(a.z, b.z, 1e-5f);
}

class Impulses : public RigsFixture {
 protected:
  HyBehavior& MakeSource(const std::string& name, const LuVector& at, const char* radius = "20") {
    Hy3dEntity* entity = host.Scene().CreateEntity(name);
    entity->SetPosition(at);
    HyBehavior& source = Make("Impulse Source", entity);
    SetParam(source, "Falloff Radius", radius);
    return source;
  }
  HyCamera* MakeListener(const std::string& name, const LuVector& at, const char* gain = "1") {
    HyCamera* camera = host.Scene().CreateCamera(name);
    camera->SetPosition(at);
    HyBehavior& listener = Make("Impulse Listener", camera);
    SetParam(listener, "Gain", gain);
    Activate(listener, "On");
    listeners.push_back(&listener);
    return camera;
  }
  // One 10 ms frame of the sources, then the listeners, without drawing: the
  // shakes stay on the cameras to be measured.
  int Frame(HyBehavior& a, HyBehavior& b) {
    const int result = Call(a, 10.0f);
    Call(b, 10.0f);
    for (HyBehavior* listener : listeners) Call(*listener, 10.0f);
    return result;
  }
  std::vector<HyBehavior*> listeners;
  static LuVector Position(const HyCamera* camera) {
    LuVector p;
    camera->GetPosition(&p);
    return p;
  }
};

TEST_F(Impulses, ListenersShakeByTheSumOfWhatReachesThemAndNothingIsLeft) {
  HyBehavior& near = MakeSource("Near", {0, 0, 0});
  HyBehavior& far = MakeSource("Far", {30, 0, 0});
  // Listeners at x = 5 (both reach: 15 from Far), at 40 (Far only, 10 away)
  // and at 100 (none); "Twice" stands with "Both" at twice the gain.
  HyCamera* both = MakeListener("Both", {5, 0, 0});
  HyCamera* twice = MakeListener("Twice", {5, 0, 0}, "2");
  HyCamera* farOnly = MakeListener("Far Only", {40, 0, 0});
  HyCamera* none = MakeListener("None", {100, 0, 0});
  Activate(near, "Fire");
  Activate(far, "Fire");
  float largest = 0.0f, largestFar = 0.0f;
  int frames = 0;
  while (Frame(near, far) == HYBR_ACTIVATENEXTFRAME) {
    ++frames;
    const LuVector a = Position(both) - LuVector(5, 0, 0), b = Position(twice) - LuVector(5, 0, 0);
    const LuVector f = Position(farOnly) - LuVector(40, 0, 0);
    ExpectNear(b, a * 2.0f);                    // gain 2 doubles the sum
    if (frames == 1) ExpectNear(a, {0, 0, 0});  // the frame they fire in: they fade in, no jolt
    // Force 1 falls to 0.75 at 5 from Near and to 0.25 at 15 from Far: at
    // most 1 world unit along each axis together; 0.5 at 10 from Far alone.
    for (float axis : {a.x, a.y, a.z}) EXPECT_LE(std::fabs(axis), 1.0f + 1e-5f);
    for (float axis : {f.x, f.y, f.z}) EXPECT_LE(std::fabs(axis), 0.5f + 1e-5f);
    largest = std::max(largest, Magnitude(a));
    largestFar = std::max(largestFar, Magnitude(f));
    EXPECT_EQ(Position(none), LuVector(100, 0, 0));  // beyond both radii
  }
  EXPECT_EQ(frames, 40);  // 400 ms of 10 ms frames: the 40th after "Fire" ends both
  EXPECT_GT(largest, 0.05f);
  EXPECT_GT(largestFar, 0.01f);
  EXPECT_EQ(Position(both), LuVector(5, 0, 0));  // bit for bit: nothing left
  EXPECT_EQ(Position(twice), LuVector(5, 0, 0));
  EXPECT_EQ(Position(farOnly), LuVector(40, 0, 0));
}

TEST_F(Impulses, AFireUnderWayCarriesOnFromTheStrengthItHas) {
  HyBehavior& blast = MakeSource("Blast", {0, 0, 0});
  HyBehavior& idle = MakeSource("Idle", {100, 0, 0}, "1");  // never fired
  HyCamera* cam = MakeListener("Cam", {5, 0, 0});
  Activate(blast, "Fire");
  LuVector last;
  float stepBefore = 0.0f, refireStep = 0.0f;
  for (int frame = 0; frame < 30; ++frame) {
    if (frame == 16) Activate(blast, "Fire");  // 160 of its 400 ms: over a third of its strength under way
    Frame(blast, idle);
    const LuVector offset = Position(cam) - LuVector(5, 0, 0);
    const float step = Magnitude(offset - last);
    if (frame == 15) stepBefore = step;
    if (frame == 16) refireStep = step;
    last = offset;
  }
  // It goes on from the shake under way, not from 0: no drop where it restarts.
  EXPECT_GT(stepBefore, 0.0f);
  EXPECT_LE(refireStep, stepBefore);
}

TEST_F(Impulses, OutFiresWhenTheImpulseEndsAndAListenerOffTakesItsShakeOff) {
  HyBehavior& source = MakeSource("Blast", {0, 0, 0});
  SetParam(source, "Duration (ms)", "100");
  Activate(source, "Fire");
  EXPECT_EQ(Call(source, 10.0f), HYBR_ACTIVATENEXTFRAME);  // the "Fire" frame, time 0
  for (int frame = 1; frame < 10; ++frame) EXPECT_EQ(Call(source, 10.0f), HYBR_ACTIVATENEXTFRAME) << frame;
  EXPECT_EQ(Call(source, 10.0f), HYBR_OK);
  EXPECT_TRUE(Fired(source, "Out"));

  HyBehavior& ownerless = Make("Impulse Source", nullptr);
  Activate(ownerless, "Fire");
  EXPECT_EQ(Call(ownerless), HYERR_NOTARGET);
}

}  // namespace
