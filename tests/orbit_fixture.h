// A host with the camera plug-in loaded and the few helpers the orbit tests
// share: cameras placed in the scene, orbit blocks as a started scene holds
// them, and the blocks' locals read and written by name.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>

#include "hy2/Hy2.h"
#include "HyPrototypeHost.h"
#include "tests/support/HostFixture.h"
#include "HyHostInput.h"
#include "HyBehaviorHost.h"

// What "Initial Angles & Radius" holds while an orbit has not been started.
inline constexpr float kNotStarted = 12345789.0f;
// One frame of a held key at "Move Speed" "0:100" and 20 ms:
// 1.7453293 rad/s x 20 ms x 0.001, multiplied in floats.
inline constexpr float kMoveStep = 0.034906588f;
// One frame of return at "Return Speed" "0:200" and 20 ms: 3.4906585 rad/s x 0.02.
inline constexpr float kReturnStep = 0.06981317f;
// One frame of a zoom key or button at "Zoom Speed" 40 and 20 ms: 40 x 20 x 0.001.
inline constexpr float kZoomStep = 0.8f;

inline float Distance(const LuVector& a, const LuVector& b) {
  const LuVector d = a - b;
  return std::sqrt(Dot(d, d));
}

inline void ExpectNear(const LuVector& expected, const LuVector& actual, float tolerance = 1e-5f) {
  EXPECT_NEAR(expected.x, actual.x, tolerance);
  EXPECT_NEAR(expected.y, actual.y, tolerance);
  EXPECT_NEAR(expected.z, actual.z, tolerance);
}

inline bool Finite(const LuVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

class OrbitFixture : public HostFixture {
 protected:
  // A camera at position, facing +Z unless turned; each gets a name of its own.
  HyCamera* CameraAt(const LuVector& position) {
    HyCamera* camera = host.Scene().CreateCamera("Camera" + std::to_string(cameras_++));
    camera->SetPosition(position);
    return camera;
  }

  // An orbit block as a started scene holds it: the scene-activated message
  // has stored the not-started marker.
  HyBehavior& MakeOrbit(std::string_view block, HyBeObject* owner) {
    HyBehavior& behavior = Make(block, owner);
    host.SendMessage(behavior, HYMSG_SCENEACTIVATED);
    return behavior;
  }

  // Handles "On" (measures the start; the camera does not move yet).
  int Start(HyBehavior& behavior, float deltaMs = 20.0f) {
    Activate(behavior, "On");
    return Call(behavior, deltaMs);
  }

  // Calls the block function as a host without an input manager (and without
  // an engine context to find one in) would.
  int CallWithoutInputManager(HyBehavior& behavior, float deltaMs = 20.0f) {
    HyBehaviorHost::ClearOutputs(behavior);
    HyBehaviorContext context;
    context.Behavior = &behavior;
    context.DeltaTime = deltaMs;
    return HyPrototypeHost::GetFunction(HyBehaviorHost::Prototype(behavior))(context);
  }

  static LuVector LocalVector(const HyBehavior& behavior, std::string_view name) {
    LuVector value{-1.0f, -1.0f, -1.0f};
    EXPECT_EQ(behavior.GetLocalParameterValue(HyBehaviorHost::FindLocal(behavior, name), &value), HY_OK) << name;
    return value;
  }
  static int LocalInt(const HyBehavior& behavior, std::string_view name) {
    int value = -1;
    EXPECT_EQ(behavior.GetLocalParameterValue(HyBehaviorHost::FindLocal(behavior, name), &value), HY_OK) << name;
    return value;
  }
  static void SetLocalVector(HyBehavior& behavior, std::string_view name, const LuVector& value) {
    ASSERT_EQ(behavior.SetLocalParameterValue(HyBehaviorHost::FindLocal(behavior, name), &value), HY_OK) << name;
  }
  static void SetLocalInt(HyBehavior& behavior, std::string_view name, int value) {
    ASSERT_EQ(behavior.SetLocalParameterValue(HyBehaviorHost::FindLocal(behavior, name), &value), HY_OK) << name;
  }

  static LuVector Initial(const HyBehavior& b) { return LocalVector(b, "Initial Angles & Radius"); }
  static LuVector Offsets(const HyBehavior& b) { return LocalVector(b, "Rotation Angles & Radius"); }
  static void SetOffsets(HyBehavior& b, const LuVector& v) { SetLocalVector(b, "Rotation Angles & Radius", v); }
  static int Stopping(const HyBehavior& b) { return LocalInt(b, "Stopping"); }

  static LuVector PositionOf(const Hy3dEntity& entity, const Hy3dEntity* ref = nullptr) {
    LuVector p;
    entity.GetPosition(&p, ref);
    return p;
  }
  static LuVector Forward(const Hy3dEntity& entity) {
    LuVector forward;
    entity.GetAxes(&forward, nullptr, nullptr);
    return forward;
  }
  // Whether the entity's +Z points at the world point.
  static bool Faces(const Hy3dEntity& entity, const LuVector& point) {
    LuVector towards = point - PositionOf(entity);
    Normalize(towards);
    return Dot(Forward(entity), towards) > 0.99999f;
  }

  HyHostInput& Input() { return host.Input(); }

 private:
  int cameras_ = 0;
};
