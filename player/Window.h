// The window's event pump: turns SDL's keyboard, mouse and game-controller
// events into the host input manager's state, and reports what it changed so
// a run can be recorded and replayed.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "hy2/HyInput.h"
#include "hy2/LuMath.h"

// One change the pump applied to the input manager during a frame.
struct InputChange {
  enum class Kind {
    KeyDown,   // key: a DirectInput scan code
    KeyUp,     // key
    Mouse,     // motion: x, y pixels, z wheel (120 a notch), summed over the frame
    Joystick,  // joystick, axes (-1..1) and buttons (bit i: button i down): its whole state
  };
  Kind kind = Kind::KeyDown;
  int key = 0;
  LuVector motion;
  int joystick = 0;
  LuVector axes;
  std::uint32_t buttons = 0;
};

// The DirectInput scan code of an SDL scancode, or 0 for a key without one.
int ScancodeToDik(int sdlScancode);

class InputPump {
 public:
  // Opens the game controllers already attached and, with relativeMouse,
  // captures the mouse in relative mode so motion keeps coming at the window's edge.
  // Requires SDL's video subsystem (a window) to be initialised.
  explicit InputPump(bool relativeMouse = true);
  ~InputPump();
  InputPump(const InputPump&) = delete;
  InputPump& operator=(const InputPump&) = delete;

  // Handles every pending event, applying it to input. The changes of this
  // call are appended to changes (null: not reported): key presses and
  // releases in order, then at most one mouse change, then one change per
  // joystick whose state moved. Returns false when the user asked to quit
  // (Esc or closing the window); Esc itself is not passed on as a key.
  bool Poll(HyInputManager& input, std::vector<InputChange>* changes);

 private:
  struct Pad {
    void* controller = nullptr;  // SDL_GameController*
    int instance = -1;           // SDL joystick instance id
    LuVector axes;
    std::uint32_t buttons = 0;
  };

  void OpenController(int deviceIndex);
  void CloseController(int instance);
  int Slot(int instance) const;

  std::array<Pad, HyInputManager::kJoystickCount> pads_{};
  std::array<bool, HyInputManager::kKeyCount> held_{};
  bool sdl_controller_ = false;  // this object initialised the controller subsystem
};
