// Managers found through the engine context (HyContext::GetManagerByGuid), and
// the input manager. The context owns its managers.
#pragma once

#include <array>
#include <cstdint>

#include "hy2/HyApi.h"
#include "hy2/HyTypes.h"
#include "hy2/LuMath.h"

class HY_API HyBaseManager {
 public:
  explicit HyBaseManager(HyGUID guid) : guid_(guid) {}
  virtual ~HyBaseManager();
  HyGUID GetGuid() const { return guid_; }  // [any]

 private:
  friend struct HyAbiLayout;  // pins this layout (host/src/HyAbiLayout.cpp)
  HyGUID guid_;
};

// The state of the keyboard, the mouse and the joysticks for the current
// frame, as blocks read it; the host's side sets it (the player's window, a
// scene's events, a test). Key codes are DirectInput scan codes (0..255).
class HY_API HyInputManager : public HyBaseManager {
 public:
  static constexpr int kKeyCount = 256;
  static constexpr int kJoystickCount = 4;
  static constexpr int kJoystickButtons = 32;

  // [block] Reads of the current frame's state, below. Non-zero while the key
  // is held; a code outside 0..255 is never down. The second argument is reserved (0).
  int IsKeyDown(int code, int /*reserved*/ = 0) const {
    return static_cast<unsigned>(code) < static_cast<unsigned>(kKeyCount) ? keys_[static_cast<std::size_t>(code)] : 0;
  }
  // x and y: mouse motion since the last frame, in pixels; z: wheel, in the
  // platform's units (120 a notch).
  void GetMouseRelativePosition(LuVector& motion) const { motion = mouse_; }
  // Axes x, y, z, each -1..1; an unknown joystick reads (0, 0, 0); axes null: nothing.
  void GetJoystickPosition(int joystick, LuVector* axes) const {
    if (!axes) return;
    *axes = ValidJoystick(joystick) ? axes_[static_cast<std::size_t>(joystick)] : LuVector{};
  }
  // Non-zero while the button is held; an unknown joystick or button is never down.
  int IsJoystickButtonDown(int joystick, int button) const {
    const bool known = ValidJoystick(joystick) && static_cast<unsigned>(button) < unsigned{kJoystickButtons};
    if (!known) return 0;
    return (buttons_[static_cast<std::size_t>(joystick)] >> button) & 1u ? 1 : 0;
  }

 protected:
  HyInputManager() : HyBaseManager(HY_INPUT_MANAGER_GUID) {}  // only the host makes one

 private:
  friend struct HyAbiLayout;  // pins this layout (host/src/HyAbiLayout.cpp)
  friend class HyHostInput;   // the side that drives the input
  static bool ValidJoystick(int joystick) { return static_cast<unsigned>(joystick) < unsigned{kJoystickCount}; }

  std::array<std::uint8_t, kKeyCount> keys_{};
  LuVector mouse_;
  std::array<LuVector, kJoystickCount> axes_{};
  std::array<std::uint32_t, kJoystickCount> buttons_{};
};
