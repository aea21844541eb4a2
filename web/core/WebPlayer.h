// The player core in the page: loads the modules and a scene, runs its
// frames (events, model animations, tracks, behaviours) as `hyplay run`
// does, writes the same trace, and draws each frame with the player's
// renderer into the page's WebGL 2 canvas.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "player/Plugins.h"
#include "player/output/Trace.h"
#include "player/render/GlDevice.h"
#include "player/render/PictureOverlay.h"
#include "player/scene/Scene.h"
#include "web/core/WebGlContext.h"

// The scene's name in messages and the directory its relative paths (models)
// start from: files the page adds land beside it.
inline constexpr char kWebSceneDirectory[] = "/scene";
inline constexpr char kWebSceneName[] = "scene.json";

class WebPlayer {
 public:
  // canvas: the CSS selector of the page's canvas ("#id"); empty: no drawing.
  explicit WebPlayer(std::string canvas);
  ~WebPlayer();
  WebPlayer(const WebPlayer&) = delete;
  WebPlayer& operator=(const WebPlayer&) = delete;

  // Loads the scene text in place of the running one, at frame 0. Empty on
  // success; otherwise the player's one-line message, and the running scene
  // stays as it was.
  std::string Load(const std::string& text);
  // Plays frames frames, drawing each (draw: false, none); returns how many ran.
  int Play(int frames, bool draw = true);
  // Starts the loaded scene again from frame 0 (its trace too).
  std::string Restart();
  // Whether the frames from now on are traced (they are unless told).
  void SetTracing(bool on);
  // The trace of the scene since it was loaded, as `hyplay run --trace` writes it.
  std::string Trace() const { return run_ ? run_->trace.str() : std::string(); }
  // The catalogue of the loaded modules as `hyplay blocks --format json` prints it.
  std::string Blocks();
  // {frame, frames, frame_time_ms, width, height, camera} as JSON.
  std::string State() const;
  // The lines the host and the loader logged since the last call, one a line.
  std::string TakeLog();
  // Whether text is a valid value of the parameter type (a catalogue's type
  // name): {"ok":true,"text"} or {"ok":false,"message"} as JSON.
  std::string CheckValue(const std::string& type, const std::string& text);

  // Input, applied at the next frame: DirectInput scan codes, mouse motion
  // in pixels with the wheel at 120 a notch, joystick axes -1..1 and buttons.
  void SetKey(int code, bool down);
  void AddMouse(float dx, float dy, float wheel);
  void SetJoystick(int index, float x, float y, float z, unsigned buttons);
  void ReleaseInput();

  // What is drawn over the picture, as `--view director` and `--guides` ask
  // (F2 and F3 in the window): from the next frame, and at once over the
  // last frame drawn. Empty, or one line saying why it cannot be drawn.
  std::string SetView(bool director);
  std::string SetGuides(bool on);
  // The director's overview, as the window's mouse turns it: a drag of dx, dy
  // pixels, the wheel's notches (above 0 nearer), and back to where it frames the scene.
  void OrbitOverview(float dx, float dy);
  void ZoomOverview(float notches);
  void ResetOverview();

 private:
  // One loaded scene: its own host context, modules and trace.
  struct Run {
    HyHostContext context;
    std::vector<LoadedPlugin> plugins;  // unloaded before the context goes
    Scene scene;
    std::string text;
    std::ostringstream trace;
    TraceWriter writer{trace, context, scene};
    std::size_t nextEvent = 0;
    ~Run() { context.SetObserver(nullptr); }
  };
  std::unique_ptr<Run> Build(const std::string& text, std::string& error);
  void Begin(Run& run);
  void Frame(Run& run);
  std::string ChangeOverlay(bool OverlayChoice::*part, bool on);
  std::string ApplyOverlay();
  void RedrawOverlay();

  std::string canvas_;
  WebGlContext gl_;
  std::unique_ptr<GlDevice> device_;
  std::string device_error_;
  OverlayChoice wanted_;                     // what the page asked to be drawn over the picture
  std::unique_ptr<PictureOverlay> overlay_;  // made with the first overlay asked for
  std::unique_ptr<Run> run_;
  std::vector<std::string> log_;
  bool tracing_ = true;
};
