// The heads-up display a window shows over the scene (Dear ImGui), and the
// player's own keys:
//   F1      shows or hides the display (hidden at the start)
//   (F2 and F3, the director's view and the guides: player/render/OverlayControls)
//   F5      pauses or resumes the scene
//   F6      runs one frame while paused
//   F8      restarts the scene from its file
//   Ctrl+S  saves the edits made so far
// None of them is a key blocks read (arrows, page keys, letters alone), and
// the keys the display takes never reach the scene.
//
// The display shows the frame, the scene time and the frames per second
// (while paused, a slider to go to another frame: TakeSeek), the live camera
// (a list to switch it) with its position, forward direction and field of
// view, and for each behaviour whether it runs, its owner, the outputs it
// fired in the last frame, and its input parameters and settings as text
// fields in the host's text form, their labels in a column sized to the
// widest. Enter in a field hands the text on as an edit (TakeEdits); the
// player parses and applies it, and a text that does not parse is shown in
// red under its field (FieldError). A number, an angle or a percentage also
// has a drag slider beside its field, each change an edit of its text.
#pragma once

#include <array>
#include <map>
#include <optional>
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
  int frame = 0;      // frames the scene has run since it started
  int lastFrame = 0;  // the furthest frame the paused run can go to again
  float frameTimeMs = 0.0f;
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
  // The frame chosen on the paused display's slider since the last call:
  // the scene is to play from its start to that frame.
  std::optional<int> TakeSeek() { return std::exchange(seek_, std::nullopt); }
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
  // each text as if typed into its field; {"seek": N} chooses frame N on the
  // slider; {"state": FILE} writes what the display shows as JSON ({"frame",
  // "last_frame", "shown", "paused", "drawn", "edits", "error", "note",
  // "field_errors", "fields", "camera", "window", "places"}).
  void ServeTestCommands(const HudStatus& status);

  void OnBlockCall(int, const HyBehavior&, int) override {}
  void OnOutputFired(int frame, const HyBehavior& behavior, int output) override;
  void OnOutputParameter(int, const HyBehavior&, int) override {}
  void OnFrameEnd(int) override {}

 private:
  // Hands a key event to Dear ImGui with the modifiers it was sent with.
  static void PassKey(const SDL_Event& event);
  // Keeps the pointer's place and buttons from the window's events, and hands them to Dear ImGui.
  void TrackMouse(const SDL_Event& event);
  void PassMouse();
  void DrawFrame(HyHostContext& context, const Scene& scene, const HudStatus& status, bool backdrop);
  void DrawWindow(HyHostContext& context, const Scene& scene, const HudStatus& status);
  void DrawBehavior(HyHostContext& context, const std::string& id, const HyBehavior& behavior);
  void DrawField(const HyParameterManager& types, const std::string& id, const HyParameterSlot& slot, bool setting,
                 bool linked);
  void DrawFrameSlider(const HudStatus& status);
  // The width of the widest field label of the scene's behaviours, in pixels.
  float WidestLabel(const Scene& scene) const;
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
  float label_width_ = 0.0f;      // the labels' column
  int slider_frame_ = 0;          // the frame slider's value
  bool sliding_ = false;          // the slider is being dragged
  std::optional<int> seek_;
  std::optional<std::array<float, 2>> mouse_;  // the pointer in the window, from its last motion
  unsigned buttons_held_ = 0;                  // bit i: button i (left, right, middle) down
  unsigned buttons_pressed_ = 0;               // bit i: pressed since the last frame
  // The live camera as the last Draw saw it, for the test state.
  struct CameraReadout {
    std::string name;
    LuVector position, forward;
    float fovDegrees = 0.0f;
  };
  std::optional<CameraReadout> camera_;
  static CameraReadout ReadCamera(const HyCamera& camera);
};
