/*
 * Drains SDL's event queue once per Poll and turns it into input state. Key changes go to the host
 * input at once, in event order, while mouse motion and pad states are gathered in a PollFrame and
 * applied after the queue is empty. Held keys, open pads and the capture flags live in the pump
 * and carry over between polls. Capture is decided in one place, UpdateCapture, from three flags
 * that clicks, Esc, focus loss and the scene's wishes set.
 */
#include "player/render/Window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

namespace {

// One row of the key table, which ScancodeToDik searches from the top.
struct KeyMapping {
  SDL_Scancode sdl;
  int dik;
};

// SDL scancodes (USB usage) to DirectInput scan codes (PC set 1; extended
// keys have 0x80 added).
constexpr KeyMapping kKeys[] = {
    {SDL_SCANCODE_ESCAPE, 0x01},      {SDL_SCANCODE_1, 0x02},           {SDL_SCANCODE_2, 0x03},
    {SDL_SCANCODE_3, 0x04},           {SDL_SCANCODE_4, 0x05},           {SDL_SCANCODE_5, 0x06},
    {SDL_SCANCODE_6, 0x07},           {SDL_SCANCODE_7, 0x08},           {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A},           {SDL_SCANCODE_0, 0x0B},           {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D},      {SDL_SCANCODE_BACKSPACE, 0x0E},   {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10},           {SDL_SCANCODE_W, 0x11},           {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_R, 0x13},           {SDL_SCANCODE_T, 0x14},           {SDL_SCANCODE_Y, 0x15},
    {SDL_SCANCODE_U, 0x16},           {SDL_SCANCODE_I, 0x17},           {SDL_SCANCODE_O, 0x18},
    {SDL_SCANCODE_P, 0x19},           {SDL_SCANCODE_LEFTBRACKET, 0x1A}, {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
    {SDL_SCANCODE_RETURN, 0x1C},      {SDL_SCANCODE_LCTRL, 0x1D},       {SDL_SCANCODE_A, 0x1E},
    {SDL_SCANCODE_S, 0x1F},           {SDL_SCANCODE_D, 0x20},           {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22},           {SDL_SCANCODE_H, 0x23},           {SDL_SCANCODE_J, 0x24},
    {SDL_SCANCODE_K, 0x25},           {SDL_SCANCODE_L, 0x26},           {SDL_SCANCODE_SEMICOLON, 0x27},
    {SDL_SCANCODE_APOSTROPHE, 0x28},  {SDL_SCANCODE_GRAVE, 0x29},       {SDL_SCANCODE_LSHIFT, 0x2A},
    {SDL_SCANCODE_BACKSLASH, 0x2B},   {SDL_SCANCODE_Z, 0x2C},           {SDL_SCANCODE_X, 0x2D},
    {SDL_SCANCODE_C, 0x2E},           {SDL_SCANCODE_V, 0x2F},           {SDL_SCANCODE_B, 0x30},
    {SDL_SCANCODE_N, 0x31},           {SDL_SCANCODE_M, 0x32},           {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34},      {SDL_SCANCODE_SLASH, 0x35},       {SDL_SCANCODE_RSHIFT, 0x36},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37}, {SDL_SCANCODE_LALT, 0x38},        {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_CAPSLOCK, 0x3A},    {SDL_SCANCODE_F1, 0x3B},          {SDL_SCANCODE_F2, 0x3C},
    {SDL_SCANCODE_F3, 0x3D},          {SDL_SCANCODE_F4, 0x3E},          {SDL_SCANCODE_F5, 0x3F},
    {SDL_SCANCODE_F6, 0x40},          {SDL_SCANCODE_F7, 0x41},          {SDL_SCANCODE_F8, 0x42},
    {SDL_SCANCODE_F9, 0x43},          {SDL_SCANCODE_F10, 0x44},         {SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
    {SDL_SCANCODE_SCROLLLOCK, 0x46},  {SDL_SCANCODE_KP_7, 0x47},        {SDL_SCANCODE_KP_8, 0x48},
    {SDL_SCANCODE_KP_9, 0x49},        {SDL_SCANCODE_KP_MINUS, 0x4A},    {SDL_SCANCODE_KP_4, 0x4B},
    {SDL_SCANCODE_KP_5, 0x4C},        {SDL_SCANCODE_KP_6, 0x4D},        {SDL_SCANCODE_KP_PLUS, 0x4E},
    {SDL_SCANCODE_KP_1, 0x4F},        {SDL_SCANCODE_KP_2, 0x50},        {SDL_SCANCODE_KP_3, 0x51},
    {SDL_SCANCODE_KP_0, 0x52},        {SDL_SCANCODE_KP_PERIOD, 0x53},   {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
    {SDL_SCANCODE_F11, 0x57},         {SDL_SCANCODE_F12, 0x58},         {SDL_SCANCODE_F13, 0x64},
    {SDL_SCANCODE_F14, 0x65},         {SDL_SCANCODE_F15, 0x66},         {SDL_SCANCODE_KP_EQUALS, 0x8D},
    {SDL_SCANCODE_KP_ENTER, 0x9C},    {SDL_SCANCODE_RCTRL, 0x9D},       {SDL_SCANCODE_KP_DIVIDE, 0xB5},
    {SDL_SCANCODE_PRINTSCREEN, 0xB7}, {SDL_SCANCODE_RALT, 0xB8},        {SDL_SCANCODE_PAUSE, 0xC5},
    {SDL_SCANCODE_HOME, 0xC7},        {SDL_SCANCODE_UP, 0xC8},          {SDL_SCANCODE_PAGEUP, 0xC9},
    {SDL_SCANCODE_LEFT, 0xCB},        {SDL_SCANCODE_RIGHT, 0xCD},       {SDL_SCANCODE_END, 0xCF},
    {SDL_SCANCODE_DOWN, 0xD0},        {SDL_SCANCODE_PAGEDOWN, 0xD1},    {SDL_SCANCODE_INSERT, 0xD2},
    {SDL_SCANCODE_DELETE, 0xD3},      {SDL_SCANCODE_LGUI, 0xDB},        {SDL_SCANCODE_RGUI, 0xDC},
    {SDL_SCANCODE_APPLICATION, 0xDD},
};

// Has to equal the code the table gives SDL_SCANCODE_ESCAPE, since HandleKey compares it with the
// mapped code and not with SDL's.
constexpr int kEscape = 0x01;

// An SDL axis (-32768..32767) as -1..1.
float Axis(Sint16 value) { return std::max(-1.0f, static_cast<float>(value) / 32767.0f); }

}  // namespace

// No row of the table maps to 0, so 0 can stand for a key without a code; SetKey ignores it.
int ScancodeToDik(int sdlScancode) {
  for (const KeyMapping& k : kKeys)
    if (k.sdl == sdlScancode) return k.dik;
  return 0;
}

InputPump::InputPump(bool window) : window_(window) {
  // Remembers whether this object started the subsystem, so that the destructor leaves one alone
  // that was already running. If starting it fails, the flag stays false and the pump still serves
  // keyboard and mouse.
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) sdl_controller_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  // Attached controllers arrive as device-added events on the first Poll.
}

// Controllers are closed before the subsystem they belong to is quit.
InputPump::~InputPump() {
  for (Pad& pad : pads_)
    if (pad.controller) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad.controller));
  if (captured_ && window_) SDL_SetRelativeMouseMode(SDL_FALSE);
  if (sdl_controller_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Called again with the same value it changes nothing, so it can be told the state every frame. A
// mouse freed with Esc stays free while wanted stays true; only a false in between, or a click,
// lets it be captured again.
void InputPump::SetMouseWanted(bool wanted) {
  if (!wanted) freed_ = false;  // the next block to read the mouse captures it again
  wanted_ = wanted;
  UpdateCapture();
}

void InputPump::FreeMouse() {
  clicked_ = false;
  // The release needs remembering only while a block wants the mouse, as wanted_ alone would
  // capture it again. With no block reading it, clearing clicked_ is enough, and a block that
  // starts reading later captures at once.
  freed_ = wanted_;
  UpdateCapture();
}

void InputPump::UpdateCapture() {
  // A click captures whether or not a block reads the mouse. Without a click, wanted_ captures
  // unless the user has freed it: wanted and freed gives false, wanted and not freed gives true.
  const bool capture = clicked_ || (wanted_ && !freed_);
  // SDL is called only when the state flips, so callers may run this after any change of a flag.
  if (capture == captured_) return;
  if (window_) SDL_SetRelativeMouseMode(capture ? SDL_TRUE : SDL_FALSE);
  captured_ = capture;
}

// Finds an open pad by SDL's instance id; its index is the joystick number the scene sees. Closed
// pads are skipped, and -1 means that no open pad has this id.
int InputPump::Slot(int instance) const {
  for (std::size_t i = 0; i < pads_.size(); ++i)
    if (pads_[i].controller && pads_[i].instance == instance) return static_cast<int>(i);
  return -1;
}

// A controller takes the lowest free joystick number; one beyond the input
// manager's joysticks is left closed.
void InputPump::OpenController(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  const int instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  // A controller that is already open keeps its slot; a second added event for it must not take
  // another one.
  if (Slot(instance) >= 0) return;
  for (Pad& pad : pads_) {
    if (pad.controller) continue;
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) return;
    // Replaces the whole pad, so a controller starts centred with no buttons, whatever used the
    // slot before. The slot is not marked as changed here; the first axis or button event does
    // that.
    pad = Pad{controller, instance, {}, 0};
    return;
  }
}

// Frees the slot for the next controller. The other pads keep their places, so their joystick
// numbers do not shift.
void InputPump::CloseController(int instance) {
  const int slot = Slot(instance);
  if (slot < 0) return;
  Pad& pad = pads_[static_cast<std::size_t>(slot)];
  SDL_GameControllerClose(static_cast<SDL_GameController*>(pad.controller));
  pad.controller = nullptr;
  pad.instance = -1;
}

// What one Poll gathers from its events: whether to go on, the changes it
// reports, the mouse motion summed over the frame and the joysticks whose state moved.
struct InputPump::PollFrame {
  // Holds the host input by reference and the list by pointer, so it must not outlive the Poll
  // that made it.
  PollFrame(HyHostInput& to, std::vector<InputChange>* reported) : input(to), changes(reported) {}
  HyHostInput& input;
  std::vector<InputChange>* changes;
  bool running = true;
  LuVector motion;
  bool moved = false;
  std::array<bool, HyInputManager::kJoystickCount> padChanged{};
};

void InputPump::SetKey(PollFrame& frame, int dik, bool down) {
  // Besides unmapped keys, this drops a press of a key already held and a release of one that is
  // not, so the presses and releases reported for a key alternate. held_ is updated before the
  // input, and Held answers from it.
  if (dik <= 0 || held_[static_cast<std::size_t>(dik)] == down) return;
  held_[static_cast<std::size_t>(dik)] = down;
  frame.input.SetKeyDown(dik, down);
  if (frame.changes) {
    InputChange change;
    change.kind = down ? InputChange::Kind::KeyDown : InputChange::Kind::KeyUp;
    change.key = dik;
    frame.changes->push_back(change);
  }
}

void InputPump::HandleKey(PollFrame& frame, const SDL_Event& event) {
  // Auto-repeat is dropped before the Esc test as well; otherwise holding Esc would free the mouse
  // and then quit.
  if (event.key.repeat) return;
  const int dik = ScancodeToDik(event.key.keysym.scancode);
  if (dik == kEscape) {
    // The first Esc frees a captured mouse; Esc with the mouse free quits.
    if (event.type == SDL_KEYUP) return;
    // Tests the real capture state, so it takes two presses to quit from a captured mouse: the
    // first clears captured_, the second finds it false.
    if (captured_) FreeMouse();
    else frame.running = false;
    return;
  }
  SetKey(frame, dik, event.type == SDL_KEYDOWN);
}

void InputPump::HandleWindow(PollFrame& frame, const SDL_Event& event) {
  // Asked to close (SDL sends SDL_QUIT after it only for the last window).
  if (event.window.event == SDL_WINDOWEVENT_CLOSE) frame.running = false;
  // Keys released while another window has the focus never reach us: let go
  // of every held key rather than leave one stuck down. The mouse is freed as well.
  if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
    // Goes through SetKey, so only keys that were held are released, and each release is reported
    // like one from the keyboard. Code 0 falls out there too.
    for (int dik = 0; dik < HyInputManager::kKeyCount; ++dik) SetKey(frame, dik, false);
    FreeMouse();
  }
}

void InputPump::HandleMouse(PollFrame& frame, const SDL_Event& event) {
  if (event.type == SDL_MOUSEBUTTONDOWN) {
    // Any button captures the mouse, and the click itself goes no further. Clearing freed_ also
    // undoes an earlier Esc, so capture lasts until the mouse is freed again.
    clicked_ = true;
    freed_ = false;
    UpdateCapture();
    return;
  }
  // Motion and wheel count only from the moment of capture. Events are handled in order, so
  // movement queued before the click is dropped and movement after it counts in the same frame.
  if (!captured_) return;
  if (event.type == SDL_MOUSEMOTION) {
    frame.motion.x += static_cast<float>(event.motion.xrel);
    frame.motion.y += static_cast<float>(event.motion.yrel);
  } else {
    // 120 a notch, positive away from the user.
    float notches = event.wheel.preciseY;
    // SDL reports a flipped wheel with the sign reversed; negating it restores one direction for
    // both. A precise 1.5 notches adds 180 to z.
    if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
    frame.motion.z += notches * 120.0f;
  }
  frame.moved = true;
}

InputPump::Pad* InputPump::PadOf(PollFrame& frame, int instance) {
  const int slot = Slot(instance);
  if (slot < 0) return nullptr;
  // Marking happens on lookup, so call this only when the pad's state is about to be set;
  // ApplyPads then sends the whole state even if the values came out the same.
  frame.padChanged[static_cast<std::size_t>(slot)] = true;
  return &pads_[static_cast<std::size_t>(slot)];
}

void InputPump::HandleController(PollFrame& frame, const SDL_Event& event) {
  // The meaning of cdevice.which depends on the event: a device index when added, an instance id
  // when removed. Hence OpenController and PadOf take different numbers.
  if (event.type == SDL_CONTROLLERDEVICEADDED) {
    OpenController(event.cdevice.which);
  } else if (Pad* pad = PadOf(frame, event.cdevice.which)) {
    // A pad that goes away rests: centred, no buttons.
    pad->axes = {};
    pad->buttons = 0;
    // Closing comes after the lookup, since Slot no longer finds a closed pad. The slot stays
    // marked, so ApplyPads still sends the resting state this frame.
    CloseController(event.cdevice.which);
  }
}

void InputPump::HandleAxis(PollFrame& frame, const SDL_Event& event) {
  // x, y: the left stick; z: the triggers on one axis, left positive, right
  // negative, both resting at 0. Other axes are not passed on.
  const auto axis = static_cast<SDL_GameControllerAxis>(event.caxis.axis);
  if (axis != SDL_CONTROLLER_AXIS_LEFTX && axis != SDL_CONTROLLER_AXIS_LEFTY &&
      axis != SDL_CONTROLLER_AXIS_TRIGGERLEFT && axis != SDL_CONTROLLER_AXIS_TRIGGERRIGHT)
    return;
  Pad* pad = PadOf(frame, event.caxis.which);
  if (!pad) return;
  const float value = Axis(event.caxis.value);
  if (axis == SDL_CONTROLLER_AXIS_LEFTX) {
    pad->axes.x = value;
  } else if (axis == SDL_CONTROLLER_AXIS_LEFTY) {
    pad->axes.y = value;
  } else {
    auto* controller = static_cast<SDL_GameController*>(pad->controller);
    // The event carries one trigger only, so both are read from the controller. Left fully pressed
    // and right at rest gives 1 - 0 = 1; both fully pressed cancel to 0.
    pad->axes.z = Axis(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT)) -
                  Axis(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
  }
}

void InputPump::HandleButton(PollFrame& frame, const SDL_Event& event) {
  // Buttons beyond the host's count are dropped before PadOf, so they do not mark the pad as
  // changed.
  if (event.cbutton.button >= HyInputManager::kJoystickButtons) return;
  Pad* pad = PadOf(frame, event.cbutton.which);
  if (!pad) return;
  const std::uint32_t bit = 1u << event.cbutton.button;
  if (event.type == SDL_CONTROLLERBUTTONDOWN) pad->buttons |= bit;
  else pad->buttons &= ~bit;
}

void InputPump::Handle(PollFrame& frame, const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT: frame.running = false; break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: HandleKey(frame, event); break;
    case SDL_WINDOWEVENT: HandleWindow(frame, event); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL: HandleMouse(frame, event); break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED: HandleController(frame, event); break;
    case SDL_CONTROLLERAXISMOTION: HandleAxis(frame, event); break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: HandleButton(frame, event); break;
    default: break;
  }
}

// The mouse motion summed over the frame, as one change.
void InputPump::ApplyMouse(const PollFrame& frame) {
  const LuVector& motion = frame.motion;
  // Motion that cancels out, such as 3 right and 3 left within one frame, is neither applied nor
  // reported.
  if (!frame.moved || (motion.x == 0.0f && motion.y == 0.0f && motion.z == 0.0f)) return;
  frame.input.AddMouseMotion(motion.x, motion.y, motion.z);
  if (frame.changes) {
    InputChange change;
    change.kind = InputChange::Kind::Mouse;
    change.motion = motion;
    frame.changes->push_back(change);
  }
}

// Each joystick whose state moved, its whole state as one change.
void InputPump::ApplyPads(const PollFrame& frame) {
  for (std::size_t i = 0; i < pads_.size(); ++i) {
    if (!frame.padChanged[i]) continue;
    const Pad& pad = pads_[i];
    const int index = static_cast<int>(i);
    // Works from the slot, not from an open controller, which lets a pad removed this frame still
    // deliver its rest.
    frame.input.SetJoystickAxes(index, pad.axes);
    // Every button is set, pressed or not, so releases reach the input as well.
    for (int b = 0; b < HyInputManager::kJoystickButtons; ++b)
      frame.input.SetJoystickButton(index, b, (pad.buttons >> b) & 1u);
    if (frame.changes) {
      InputChange change;
      change.kind = InputChange::Kind::Joystick;
      change.joystick = index;
      change.axes = pad.axes;
      change.buttons = pad.buttons;
      frame.changes->push_back(change);
    }
  }
}

bool InputPump::Poll(HyHostInput& input, std::vector<InputChange>* changes) {
  PollFrame frame(input, changes);
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    // The filter is called before the type is tested, so it sees key releases even though it
    // cannot withhold them. A release whose press was withheld does nothing in SetKey, as the key
    // is not in held_.
    if (filter_ && filter_(event) && event.type != SDL_KEYUP) continue;
    Handle(frame, event);
  }
  // Runs after the queue is empty, so many motion events become one change, placed after the
  // frame's key changes.
  ApplyMouse(frame);
  ApplyPads(frame);
  return frame.running;
}
