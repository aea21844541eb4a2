/*
 * Holds the state of keys, mouse and joysticks, which the setters record and the getters report.
 * Setters ignore an out-of-range key, joystick or button, and getters answer it with a neutral
 * value.
 */
#include "host/HyInput.h"

HyBaseManager::~HyBaseManager() = default;

namespace {
bool ValidJoystick(int joystick) { return joystick >= 0 && joystick < HyInputManager::kJoystickCount; }
}  // namespace

void HyInputManager::GetJoystickPosition(int joystick, LuVector* axes) const {
  if (!axes) return;
  *axes = ValidJoystick(joystick) ? axes_[static_cast<std::size_t>(joystick)] : LuVector{};
}

int HyInputManager::IsJoystickButtonDown(int joystick, int button) const {
  if (!ValidJoystick(joystick) || button < 0 || button >= kJoystickButtons) return 0;
  return (buttons_[static_cast<std::size_t>(joystick)] >> button) & 1u ? 1 : 0;
}

void HyInputManager::SetKeyDown(int code, bool down) {
  if (code >= 0 && code < kKeyCount) keys_[static_cast<std::size_t>(code)] = down ? 1 : 0;
}

// Mouse motion and joystick state are kept.
void HyInputManager::ReleaseAllKeys() { keys_.fill(0); }

// Adds to what is already there, so motions of 3 and -1 leave 2.
void HyInputManager::AddMouseMotion(float dx, float dy, float wheel) {
  mouse_.x += dx;
  mouse_.y += dy;
  mouse_.z += wheel;
}

void HyInputManager::SetJoystickAxes(int joystick, const LuVector& axes) {
  if (ValidJoystick(joystick)) axes_[static_cast<std::size_t>(joystick)] = axes;
}

void HyInputManager::SetJoystickButton(int joystick, int button, bool down) {
  if (!ValidJoystick(joystick) || button < 0 || button >= kJoystickButtons) return;
  // One bit per button: with 0 and 2 down the word is 5, and releasing 2 leaves 1.
  auto& bits = buttons_[static_cast<std::size_t>(joystick)];
  const std::uint32_t bit = 1u << button;
  bits = down ? (bits | bit) : (bits & ~bit);
}
