// The device orbits aim the camera from the orbit's angles; every frame must
// leave it as Hy3dEntity::LookAt would: facing the target, its roll kept
// against the world vertical, its up axis keeping its sense over a pole. A
// twin camera is put where the orbit put the camera, given the rotation the
// camera had before the frame, and turned with LookAt; the two must agree.
#include <initializer_list>
#include <vector>

#include "tests/orbit_fixture.h"
#include "HyBehaviorHost.h"
#include "HyEntityHost.h"

namespace {

constexpr int kLeft = 203, kRight = 205, kUp = 200, kDown = 208;

struct AimCase {
  const char* name;
  LuVector position;      // of the camera, in the world
  LuVector facing;        // its forward axis at the start
  LuVector upHint;        // and the up hint that rolls it
  std::vector<int> keys;  // held every frame
  const char* target = "0,0,0";
  bool rotatedParent = false;  // the camera below an entity turned about two axes
};

const AimCase kCases[] = {
    {.name = "level, turning round",
     .position = {0, 2, -10},
     .facing = {0, -2, 10},
     .upHint = {0, 1, 0},
     .keys = {kRight}},
    // V grows by 0.035 a frame: from 1.37, the pole below at 52 frames, the one above at 142.
    {.name = "level, over both poles",
     .position = {0, 2, -10},
     .facing = {0, -2, 10},
     .upHint = {0, 1, 0},
     .keys = {kDown}},
    {.name = "rolled, over the poles while turning",
     .position = {6, 3, 4},
     .facing = {-6, -3, -4},
     .upHint = {0.6f, 0.8f, 0},
     .keys = {kDown, kRight}},
    {.name = "upside down, over the pole above",
     .position = {-3, 1, 8},
     .facing = {3, -1, -8},
     .upHint = {0, -1, 0},
     .keys = {kUp, kLeft}},
    // The first frame turns it half a turn and more; LookAt's least turn decides the sense.
    {.name = "facing away at the start",
     .position = {0, 0, -10},
     .facing = {0.1f, 0.2f, -1},
     .upHint = {0.3f, 1, 0},
     .keys = {kRight, kUp}},
    // Straight away, held still: the least turn is half a turn about the up axis.
    {.name = "facing straight away", .position = {0, 0, -10}, .facing = {0, 0, -1}, .upHint = {0.5f, 1, 0}, .keys = {}},
    {.name = "about a point off the origin",
     .position = {4, -5, 6},
     .facing = {1, 0, 0},
     .upHint = {0, 1, 0},
     .keys = {kDown, kLeft},
     .target = "1,-2,3"},
    {.name = "below a turned parent",
     .position = {5, 5, -5},
     .facing = {-1, -1, 1},
     .upHint = {0, 1, 0},
     .keys = {kDown, kRight},
     .rotatedParent = true},
};

class OrbitAim : public OrbitFixture {};

TEST_F(OrbitAim, EveryFrameTurnsTheCameraAsLookAtWouldOverASweep) {
  for (const AimCase& c : kCases) {
    SCOPED_TRACE(c.name);
    HyCamera* camera = CameraAt(c.position);
    if (c.rotatedParent) {
      Hy3dEntity* parent = host.Scene().CreateEntity(std::string("Parent of ") + c.name);
      parent->SetPosition({1, 2, 3});
      parent->SetOrientation({1, 0.5f, 1}, {0.2f, 1, 0});
      ASSERT_EQ(HyEntityHost::SetParent(*camera, parent), HY_OK);
    }
    camera->SetOrientation(c.facing, c.upHint);
    HyCamera* twin = CameraAt({0, 0, 0});
    HyBehavior& orbit = MakeOrbit("Keyboard Camera Orbit", camera);
    SetParam(orbit, "Target Position", c.target);
    SetLocalInt(orbit, "Limits", 0);
    ASSERT_EQ(Start(orbit), HYBR_ACTIVATENEXTFRAME);
    LuVector target;
    orbit.GetInputParameterValue(HyBehaviorHost::FindInParameter(orbit, "Target Position"), &target);

    // 200 frames: V moves by 7 radians, past both poles, with the keys that turn it.
    for (int frame = 0; frame < 200; ++frame) {
      SCOPED_TRACE(frame);
      const HyQuat before = camera->GetRotation();
      for (int key : c.keys) Input().SetKeyDown(key, true);
      ASSERT_EQ(Call(orbit), HYBR_ACTIVATENEXTFRAME);
      Input().ReleaseAllKeys();

      twin->SetPosition(PositionOf(*camera));
      twin->SetRotation(before);
      ASSERT_EQ(twin->LookAt(target), HY_OK);
      LuVector forward, up, twinForward, twinUp;
      camera->GetAxes(&forward, &up, nullptr);
      twin->GetAxes(&twinForward, &twinUp, nullptr);
      ExpectNear(twinForward, forward);
      ExpectNear(twinUp, up);
      if (HasFailure()) return;
    }
  }
}

}  // namespace
