// The side that drives the input manager: the player's window, a scene's
// events, a test. Not installed: blocks only read the input.
#pragma once

#include "hy2/HyApi.h"
#include "hy2/HyInput.h"

class HY_API HyHostInput : public HyInputManager {
 public:
  HyHostInput() = default;

  void SetKeyDown(int code, bool down);
  void ReleaseAllKeys();
  // Adds to the motion of this frame (several events may arrive in one frame).
  void AddMouseMotion(float dx, float dy, float wheel);
  void SetJoystickAxes(int joystick, const LuVector& axes);
  void SetJoystickButton(int joystick, int button, bool down);
  // Ends a frame: the relative mouse motion starts again from zero.
  void EndFrame() { mouse_ = LuVector{}; }
};
