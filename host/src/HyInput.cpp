/*
 * Turns device events into the key, mouse and joystick state that the input manager holds; a code
 * or index out of range is dropped without a report.
 */
#include "HyHostInput.h"

HyBaseManager::~HyBaseManager() = default;

void HyHostInput::SetKeyDown(int code, bool down) {
  if (code >= 0 && code < kKeyCount) keys_[static_cast<std::size_t>(code)] = down ? 1 : 0;
}

void HyHostInput::ReleaseAllKeys() { keys_.fill(0); }

void HyHostInput::AddMouseMotion(float dx, float dy, float wheel) {
  mouse_.x += dx;
  mouse_.y += dy;
  mouse_.z += wheel;
}

void HyHostInput::SetJoystickAxes(int joystick, const LuVector& axes) {
  if (ValidJoystick(joystick)) axes_[static_cast<std::size_t>(joystick)] = axes;
}

void HyHostInput::SetJoystickButton(int joystick, int button, bool down) {
  if (!ValidJoystick(joystick) || button < 0 || button >= kJoystickButtons) return;
  auto& bits = buttons_[static_cast<std::size_t>(joystick)];
  // Button 3 is the bit of value 8: a press sets it, a release clears it, and the joystick's other
  // buttons keep their bits.
  const std::uint32_t bit = 1u << button;
  bits = down ? (bits | bit) : (bits & ~bit);
}
