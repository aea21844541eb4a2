// The heads-up display a window shows over the scene (Dear ImGui), and the
// player's own keys:
//   F1      shows or hides the display (hidden at the start)
//   F5      pauses or resumes the scene
//   F6      runs one frame while paused
//   F8      restarts the scene from its file
//   Ctrl+S  saves the edits made so far
// None of them is a key blocks read (arrows, page keys, letters alone), and
// the keys the display takes never reach the scene.
//
// The display shows the frame, the scene time, the frames per second and the
// active camera (a list to switch it), and for each behaviour its active
// inputs, the outputs it fired in the last frame, its last result, and its
// input parameters and settings as text fields in the host's text form.
// Enter in a field hands the text on as an edit (TakeEdits); the player
// parses and applies it, and a text that does not parse is shown in red
// under its field (FieldError).
#pragma once

#include <array>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "hy2/Hy2.h"
#include "player/output/Image.h"
#include "player/scene/Scene.h"
#include "HyFrameObserver.h"
#include "HyHostContext.h"

struct SDL_Window;
union SDL_Event;

// What the display shows of the run besides the scene's instances.
struct HudStatus {
  int frame = 0;  // frames the scene has run since it started
  float frame_time_ms = 0.0f;
  int edits = 0;      // edits applied since the scene started
  std::string error;  // why the scene could not be loaded again, or empty
  std::string note;   // the last thing the player did, such as saving
};

class Hud final : public HyFrameObserver {
 public:
  // A field's new text: the behaviour's id, an input parameter's name or a setting's.
  struct Edit {
    std::string behavior;
    bool setting = false;
    std::string name;
    std::string text;
  };

  Hud();
  ~Hud() override;
  Hud(const Hud&) = delete;
  Hud& operator=(const Hud&) = delete;

  // Sets Dear ImGui up on the window, whose OpenGL context is current.
  // Returns an empty string, or one line saying what failed.
  std::string Open(SDL_Window* window);

  // Sees each of the window's events before the scene does; true for those
  // the scene must not get: the player's keys, and key presses, clicks and
  // wheel turns while the display uses the keyboard or the mouse.
  bool TakeEvent(const SDL_Event& event);

  bool Shown() const { return shown_; }
  bool Paused() const { return paused_; }
  // Whether the scene runs a frame now: not while paused, except once after F6.
  bool TakeFrame();
  // Whether F8 (restart) or Ctrl+S (save) was pressed since the last call.
  bool TakeRestart() { return std::exchange(restart_, false); }
  bool TakeSave() { return std::exchange(save_, false); }
  // The edits entered since the last call, in order.
  std::vector<Edit> TakeEdits() { return std::exchange(edits_, {}); }
  // Shows error in red under the edit's field; an empty one clears it.
  void FieldError(const Edit& edit, const std::string& error);
  // Forgets what it knew of the instances (the scene was built again).
  void SceneChanged();

  // The picture shown under the display while paused: a frame's picture does
  // not survive the swap that shows it.
  void SetBackdrop(const RgbaImage& picture);
  // Draws the display (and, for a frame the scene did not run, the backdrop)
  // into the window's framebuffer, before it is presented.
  void Draw(HyHostContext& context, const Scene& scene, const HudStatus& status, bool ran);

  // A test aid: when the environment names a file in HYPLAY_TEST_COMMANDS,
  // and that file exists, it is read and removed, and each of its lines is
  // done as a command: {"edit": {"behavior", "params" or "settings"}} enters
  // each text as if typed into its field; {"state": FILE} writes what the
  // display shows as JSON ({"frame", "shown", "paused", "drawn", "edits",
  // "error", "field_errors", "window", "places"}).
  void ServeTestCommands(const HudStatus& status);

  void OnBlockCall(int, const HyBehavior&, int) override {}
  void OnOutputFired(int frame, const HyBehavior& behavior, int output) override;
  void OnOutputParameter(int, const HyBehavior&, int) override {}
  void OnFrameEnd(int) override {}

 private:
  // Hands a key event to Dear ImGui with the modifiers it was sent with.
  static void PassKey(const SDL_Event& event);
  void DrawFrame(HyHostContext& context, const Scene& scene, const HudStatus& status, bool backdrop);
  void DrawWindow(HyHostContext& context, const Scene& scene, const HudStatus& status);
  void DrawBehavior(HyHostContext& context, const std::string& id, const HyBehavior& behavior);
  void DrawField(const HyParameterManager& types, const std::string& id, const HyParameterSlot& slot, bool setting,
                 bool linked);
  // Shows an error in red, wrapped to the display's width, its place under key.
  void ErrorText(const std::string& text, const std::string& key);
  // Notes where the last item was drawn, under key, for the test commands.
  void KeepPlace(const std::string& key);
  void WriteState(const std::string& path, const HudStatus& status) const;

  bool open_ = false;
  bool shown_ = false;
  bool paused_ = false;
  bool step_ = false;
  bool restart_ = false;
  bool save_ = false;
  std::vector<Edit> edits_;
  std::map<std::string, std::string> fields_;  // a field's text while it is not being typed in
  std::map<std::string, std::string> errors_;  // a field's parse error
  std::set<int> pressed_;                      // keys pressed since the last frame (SDL scancodes)
  std::vector<SDL_Event> released_;            // their releases, handed on after the frame
  std::string typing_;                         // the field being typed in
  int fired_frame_ = -1;                       // the frame fired_ is of
  std::map<const HyBehavior*, std::vector<int>> fired_;
  unsigned backdrop_ = 0;  // GL texture
  bool have_backdrop_ = false;
  int drawn_ = 0;  // vertices the last Draw drew
  // Where the last Draw put each behaviour's header (by id), each field (by
  // its key) and each error (KEY/error, the scene's /error): x, y, width,
  // height in window pixels.
  std::map<std::string, std::array<float, 4>> places_;
  std::array<float, 4> place_{};  // the display's own window, as the last Draw left it
};
