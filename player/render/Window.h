// The window's event pump: turns SDL's keyboard, mouse and game-controller
// events into the host input manager's state, and reports what it changed so
// a run can be recorded and replayed.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "hy2/HyInput.h"
#include "hy2/LuMath.h"
#include "HyHostInput.h"

union SDL_Event;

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
  // Opens the game controllers already attached. With a window (SDL's video
  // subsystem initialised), capturing the mouse puts it in relative mode, so
  // motion keeps coming at the window's edge; without one, capture is only
  // tracked.
  explicit InputPump(bool window = true);
  ~InputPump();
  InputPump(const InputPump&) = delete;
  InputPump& operator=(const InputPump&) = delete;

  // Whether a block of the scene reads the mouse now. The mouse is captured
  // while one does, and after a click in the window; Esc or the window losing
  // the focus frees it, until a click or until a block starts reading it again.
  void SetMouseWanted(bool wanted);
  bool MouseCaptured() const { return captured_; }
  // Whether the user holds the key down now (a DirectInput scan code).
  bool Held(int dik) const {
    return dik > 0 && dik < HyInputManager::kKeyCount && held_[static_cast<std::size_t>(dik)];
  }

  // Sees every event before the pump handles it; an event it returns true
  // for is kept from the scene (and from the recording). Key releases still
  // reach the scene, so a key held down never stays held.
  void SetFilter(std::function<bool(const SDL_Event&)> filter) { filter_ = std::move(filter); }

  // Handles every pending event, applying it to input. The changes of this
  // call are appended to changes (null: not reported): key presses and
  // releases in order, then at most one mouse change, then one change per
  // joystick whose state moved. The mouse moves the scene only while it is
  // captured. Returns false when the user asked to quit (Esc with the mouse
  // free, or closing the window); Esc itself is not passed on as a key.
  bool Poll(HyHostInput& input, std::vector<InputChange>* changes);

 private:
  struct Pad {
    void* controller = nullptr;  // SDL_GameController*
    int instance = -1;           // SDL joystick instance id
    LuVector axes;
    std::uint32_t buttons = 0;
  };

  // One Poll's gathered state, and its steps: each event is handled by its
  // kind, then the frame's mouse motion and joystick states are applied.
  struct PollFrame;
  void Handle(PollFrame& frame, const SDL_Event& event);
  void HandleKey(PollFrame& frame, const SDL_Event& event);
  void HandleWindow(PollFrame& frame, const SDL_Event& event);
  void HandleMouse(PollFrame& frame, const SDL_Event& event);
  void HandleController(PollFrame& frame, const SDL_Event& event);  // added or removed
  void HandleAxis(PollFrame& frame, const SDL_Event& event);
  void HandleButton(PollFrame& frame, const SDL_Event& event);
  // The pad of a controller's instance id, marked as changed this frame; null
  // for a controller the pump left closed.
  Pad* PadOf(PollFrame& frame, int instance);
  // Presses or releases a key unless it already is; reported as a change.
  void SetKey(PollFrame& frame, int dik, bool down);
  void ApplyMouse(const PollFrame& frame);
  void ApplyPads(const PollFrame& frame);

  void FreeMouse();
  // Captures or frees the mouse as wanted_, clicked_ and freed_ say.
  void UpdateCapture();
  void OpenController(int deviceIndex);
  void CloseController(int instance);
  int Slot(int instance) const;

  std::function<bool(const SDL_Event&)> filter_;
  std::array<Pad, HyInputManager::kJoystickCount> pads_{};
  std::array<bool, HyInputManager::kKeyCount> held_{};
  bool sdl_controller_ = false;  // this object initialised the controller subsystem
  bool window_ = true;
  bool captured_ = false;
  bool wanted_ = false;   // a block reads the mouse
  bool clicked_ = false;  // captured by a click, not yet freed
  bool freed_ = false;    // freed by the user while a block reads it
};
