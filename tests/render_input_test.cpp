// The window's input pump: SDL events in, the input manager's state and the
// reported changes out. Events are queued with SDL_PushEvent; the game
// controller is one of SDL's virtual joysticks.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "hy2/Hy2.h"
#include "player/render/Window.h"

namespace {

using Kind = InputChange::Kind;

class RenderInput : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    pump = std::make_unique<InputPump>(false);  // no window: capture is only tracked
  }
  void TearDown() override {
    pump.reset();
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
  }

  void Key(SDL_Scancode code, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat ? 1 : 0;
    SDL_PushEvent(&e);
  }
  void Push(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    SDL_PushEvent(&e);
  }
  void Move(int dx, int dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    SDL_PushEvent(&e);
  }
  void FocusLost() {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
  }
  // One frame of the pump; returns whether the run goes on.
  bool Poll() {
    changes.clear();
    return pump->Poll(input, &changes);
  }

  HyHostInput input;
  std::unique_ptr<InputPump> pump;
  std::vector<InputChange> changes;
};

TEST(RenderInputKeys, ScancodesMapToDirectInputCodes) {
  // The codes the orbit blocks' default keys name.
  const struct {
    SDL_Scancode sdl;
    int dik;
  } cases[] = {{SDL_SCANCODE_LEFT, 203},  {SDL_SCANCODE_RIGHT, 205},   {SDL_SCANCODE_UP, 200},
               {SDL_SCANCODE_DOWN, 208},  {SDL_SCANCODE_PAGEUP, 201},  {SDL_SCANCODE_PAGEDOWN, 209},
               {SDL_SCANCODE_RSHIFT, 54}, {SDL_SCANCODE_KP_MINUS, 74}, {SDL_SCANCODE_KP_PLUS, 78},
               {SDL_SCANCODE_A, 30},      {SDL_SCANCODE_ESCAPE, 1},    {SDL_SCANCODE_KP_ENTER, 156},
               {SDL_SCANCODE_RCTRL, 157}, {SDL_SCANCODE_UNKNOWN, 0},   {SDL_SCANCODE_AUDIOMUTE, 0}};
  for (const auto& c : cases) EXPECT_EQ(ScancodeToDik(c.sdl), c.dik) << SDL_GetScancodeName(c.sdl);
}

TEST_F(RenderInput, KeysArePressedAndReleasedOnce) {
  Key(SDL_SCANCODE_RIGHT, true);
  Key(SDL_SCANCODE_RIGHT, true, true);  // auto-repeat: not a new press
  Key(SDL_SCANCODE_LSHIFT, true);
  ASSERT_TRUE(Poll());
  EXPECT_TRUE(input.IsKeyDown(205));
  EXPECT_TRUE(input.IsKeyDown(42));
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].kind, Kind::KeyDown);
  EXPECT_EQ(changes[0].key, 205);
  EXPECT_EQ(changes[1].key, 42);

  // Held over a frame with no events: nothing changes, nothing reported.
  ASSERT_TRUE(Poll());
  EXPECT_TRUE(input.IsKeyDown(205));
  EXPECT_TRUE(changes.empty());

  Key(SDL_SCANCODE_RIGHT, false);
  ASSERT_TRUE(Poll());
  EXPECT_FALSE(input.IsKeyDown(205));
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].kind, Kind::KeyUp);

  // Losing the focus lets go of what is still held (its release would go elsewhere).
  FocusLost();
  ASSERT_TRUE(Poll());
  EXPECT_FALSE(input.IsKeyDown(42));
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].kind, Kind::KeyUp);
  EXPECT_EQ(changes[0].key, 42);
}

TEST_F(RenderInput, EscapeAndClosingQuit) {
  Key(SDL_SCANCODE_ESCAPE, true);
  EXPECT_FALSE(Poll());
  EXPECT_FALSE(input.IsKeyDown(1));  // Esc is the player's, not the scene's
  EXPECT_TRUE(changes.empty());
  Key(SDL_SCANCODE_ESCAPE, false);
  EXPECT_TRUE(Poll());
  Push(SDL_QUIT);
  EXPECT_FALSE(Poll());
  // The window asked to close: SDL sends no SDL_QUIT when it is not the last one.
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  SDL_PushEvent(&close);
  EXPECT_FALSE(Poll());
}

TEST_F(RenderInput, MouseMotionAndWheelAddUpOverTheFrame) {
  pump->SetMouseWanted(true);
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.xrel = 3;
  e.motion.yrel = -2;
  SDL_PushEvent(&e);
  e.motion.xrel = 4;
  e.motion.yrel = 1;
  SDL_PushEvent(&e);
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.preciseY = 1.0f;  // one notch away from the user
  wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  SDL_PushEvent(&wheel);
  wheel.wheel.preciseY = 1.0f;  // a notch from a flipped wheel turns the other way
  wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  SDL_PushEvent(&wheel);
  wheel.wheel.preciseY = 0.5f;
  wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  SDL_PushEvent(&wheel);
  ASSERT_TRUE(Poll());
  LuVector motion;
  input.GetMouseRelativePosition(motion);
  // x: 3 + 4; y: -2 + 1; wheel: (1 - 1 + 0.5) notches * 120.
  EXPECT_EQ(motion, (LuVector{7, -1, 60}));
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].kind, Kind::Mouse);
  EXPECT_EQ(changes[0].motion, (LuVector{7, -1, 60}));
}

// The mouse is captured while a block reads it or after a click, and only a
// captured mouse moves the scene. Esc frees it first and quits only once it is
// free; losing the focus frees it too.
TEST_F(RenderInput, MouseIsCapturedWhileWantedOrClickedAndEscFreesItFirst) {
  // Free: motion over the window is not the scene's.
  Move(5, 0);
  ASSERT_TRUE(Poll());
  EXPECT_FALSE(pump->MouseCaptured());
  EXPECT_TRUE(changes.empty());

  // A block reads it: captured; the first Esc frees it without quitting, and it
  // stays free while that block goes on reading; the second Esc quits.
  pump->SetMouseWanted(true);
  EXPECT_TRUE(pump->MouseCaptured());
  Move(5, 0);
  ASSERT_TRUE(Poll());
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].motion, (LuVector{5, 0, 0}));
  Key(SDL_SCANCODE_ESCAPE, true);
  Key(SDL_SCANCODE_ESCAPE, false);
  EXPECT_TRUE(Poll());
  EXPECT_TRUE(changes.empty());  // Esc is the player's
  pump->SetMouseWanted(true);
  EXPECT_FALSE(pump->MouseCaptured());
  Key(SDL_SCANCODE_ESCAPE, true);
  EXPECT_FALSE(Poll());
  Key(SDL_SCANCODE_ESCAPE, false);
  ASSERT_TRUE(Poll());

  // A click captures it again; losing the focus frees it.
  Push(SDL_MOUSEBUTTONDOWN);
  ASSERT_TRUE(Poll());
  EXPECT_TRUE(pump->MouseCaptured());
  FocusLost();
  ASSERT_TRUE(Poll());
  EXPECT_FALSE(pump->MouseCaptured());

  // A block that stops reading and starts again captures it anew.
  pump->SetMouseWanted(false);
  pump->SetMouseWanted(true);
  EXPECT_TRUE(pump->MouseCaptured());
  pump->SetMouseWanted(false);
  EXPECT_FALSE(pump->MouseCaptured());

  // A click captures it without any block; it stays until the user frees it.
  Push(SDL_MOUSEBUTTONDOWN);
  ASSERT_TRUE(Poll());
  pump->SetMouseWanted(false);
  EXPECT_TRUE(pump->MouseCaptured());
  Key(SDL_SCANCODE_ESCAPE, true);
  EXPECT_TRUE(Poll());
  EXPECT_FALSE(pump->MouseCaptured());
}

TEST_F(RenderInput, ControllerAxesAndButtonsReachTheJoystick) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  const int device = SDL_JoystickAttachVirtualEx(&desc);
  ASSERT_GE(device, 0) << SDL_GetError();
  if (!SDL_IsGameController(device)) {
    SDL_JoystickDetachVirtual(device);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    GTEST_SKIP() << "this SDL gives virtual joysticks no controller mapping";
  }
  ASSERT_TRUE(Poll());  // the device-added event opens it as joystick 0
  SDL_Joystick* joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
  ASSERT_NE(joystick, nullptr);

  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, -32768);
  // A virtual trigger spans the full -32768..32767; its middle, 0, is half down.
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_B, 1);
  SDL_JoystickUpdate();
  ASSERT_TRUE(Poll());
  LuVector axes;
  input.GetJoystickPosition(0, &axes);
  EXPECT_FLOAT_EQ(axes.x, 1.0f);   // 32767 / 32767
  EXPECT_FLOAT_EQ(axes.y, -1.0f);  // -32768 / 32767, held at -1
  // The left trigger half down: about 16384 / 32767 on z (the right one would subtract).
  EXPECT_NEAR(axes.z, 0.5f, 1e-4f);
  EXPECT_TRUE(input.IsJoystickButtonDown(0, SDL_CONTROLLER_BUTTON_B));
  EXPECT_FALSE(input.IsJoystickButtonDown(0, SDL_CONTROLLER_BUTTON_A));
  ASSERT_EQ(changes.size(), 1u);  // the joystick's whole state, once for the frame
  EXPECT_EQ(changes[0].kind, Kind::Joystick);
  EXPECT_EQ(changes[0].joystick, 0);
  EXPECT_EQ(changes[0].buttons, 1u << SDL_CONTROLLER_BUTTON_B);

  // A controller that goes away leaves its joystick at rest.
  SDL_JoystickDetachVirtual(device);
  ASSERT_TRUE(Poll());
  input.GetJoystickPosition(0, &axes);
  EXPECT_EQ(axes, (LuVector{0, 0, 0}));
  EXPECT_FALSE(input.IsJoystickButtonDown(0, SDL_CONTROLLER_BUTTON_B));
  pump.reset();
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

}  // namespace
