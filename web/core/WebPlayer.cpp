/*
 * Runs one scene at a time for a web page and draws it into a canvas when there is one. Load
 * builds a complete new Run aside and swaps it in only on success; Play then steps its frames,
 * while state and log are read back as text. Input and overlay calls act on the current run. The
 * device and the overlay outlive scenes, so each Load must point them at the new run before the
 * old one is destroyed.
 */
#include "web/core/WebPlayer.h"

#include <unistd.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "player/CataloguePrinter.h"
#include "player/Messages.h"
#include "player/model/ModelAnimation.h"
#include "player/render/FrameTargets.h"
#include "HyParameterHost.h"

namespace {

using Json = nlohmann::ordered_json;

Json VectorJson(const LuVector& v) { return Json::array({v.x, v.y, v.z}); }

}  // namespace

// canvas_ is declared before gl_ and so is filled first; gl_ copies the member because the
// parameter has been moved from by then.
WebPlayer::WebPlayer(std::string canvas) : canvas_(std::move(canvas)), gl_(canvas_) {
  // A scene's relative paths start from its directory, as a file's do natively.
  std::error_code ec;
  std::filesystem::create_directories(kWebSceneDirectory, ec);
  chdir(kWebSceneDirectory);
}

// log_ is declared after run_ and would be destroyed before it. Resetting run_ here keeps log_
// alive for whatever the run's log sink still writes while modules unload. gl_, a member, goes
// after this body.
WebPlayer::~WebPlayer() {
  run_.reset();  // the models' GL objects go while the context is current
  overlay_.reset();
  device_.reset();
}

// Returns null with a one-line error on failure and leaves run_ alone. Lines logged by a failed
// attempt still stay in log_.
std::unique_ptr<WebPlayer::Run> WebPlayer::Build(const std::string& text, std::string& error) {
  auto run = std::make_unique<Run>();
  // Set before the modules load, so that their messages are caught too.
  run->context.Log().SetSink([this](const std::string& line) { log_.push_back(line); });
  if (!LoadPlugins({}, run->context, run->plugins, error) ||
      !LoadSceneText(kWebSceneName, text, run->context, run->scene, error)) {
    error = OneLine(error);
    return nullptr;
  }
  run->text = text;
  for (const std::string& warning : run->scene.warnings) {
    std::string line = SceneWarningLine(kWebSceneName, warning);
    // TakeLog ends each line itself; a newline kept here would give an empty line.
    if (!line.empty() && line.back() == '\n') line.pop_back();
    log_.push_back(line);
  }
  return run;
}

// A renderer that cannot be made is no failure of Load: the error goes to the log and the scene
// runs undrawn.
std::string WebPlayer::Load(const std::string& text) {
  std::string error;
  std::unique_ptr<Run> run = Build(text, error);
  if (!run) return error;
  // The canvas takes the scene's viewport; the renderer is made with the first scene.
  if (!canvas_.empty() && !gl_.Created() && device_error_.empty()) {
    // Tried once only. A kept device_error_ stops later loads from trying again and from logging
    // the same line twice.
    device_error_ = gl_.Create(run->scene.width, run->scene.height);
    if (device_error_.empty()) {
      device_ = std::make_unique<GlDevice>(gl_.Width(), gl_.Height());
      device_error_ = device_->Open();
      if (!device_error_.empty()) device_.reset();
    }
    if (!device_error_.empty()) log_.push_back(device_error_);
  }
  if (device_) {
    gl_.MakeCurrent();
    gl_.Resize(run->scene.width, run->scene.height);
    device_->SetSize(gl_.Width(), gl_.Height());
    device_->SetModels(&run->scene.models);  // the running scene's textures go
    device_->SetGround(run->scene.ground);
    run->context.RenderContext().SetDevice(device_.get());
  }
  std::swap(run_, run);
  if (overlay_) overlay_->ForgetFrame();
  if (std::string failed = ApplyOverlay(); !failed.empty()) log_.push_back(failed);
  // The old run goes only now, when device and overlay refer to the new one, and with the GL
  // context current for its models' GL objects.
  run.reset();
  Begin(*run_);
  return {};
}

// The text is copied because Load destroys the run that holds it.
std::string WebPlayer::Restart() { return run_ ? Load(std::string(run_->text)) : std::string(); }

// The viewport, the active camera and the trace; then the scene becomes the
// active one and starts from its beginning, as the native player begins it.
void WebPlayer::Begin(Run& run) {
  // With a device this is the canvas size, which Load has just set to the scene's.
  const float width = static_cast<float>(device_ ? gl_.Width() : run.scene.width);
  const float height = static_cast<float>(device_ ? gl_.Height() : run.scene.height);
  run.context.RenderContext().SetViewRect({0.0f, 0.0f, width, height});
  run.context.RenderContext().SetActiveCamera(run.scene.activeCamera);
  run.context.SetObserver(tracing_ ? &run.writer : nullptr);
  run.context.SendMessageToAll(HYMSG_SCENEACTIVATED);
  run.context.SendMessageToAll(HYMSG_RESET);
}

// One frame in the native frame loop's order: the scene's events, the models'
// animations and the tracks, then the behaviours (which draw the frame).
void WebPlayer::Frame(Run& run) {
  Scene& scene = run.scene;
  HyHostContext& context = run.context;
  // nextEvent only moves forward, so events must be sorted by frame: one placed behind a later
  // event waits for it. With events at frames 0, 0 and 5, frame 0 applies two and nextEvent stays
  // 2 until frame 5.
  for (; run.nextEvent < scene.events.size() && scene.events[run.nextEvent].frame <= context.FrameNumber();
       ++run.nextEvent)
    ApplySceneEvent(scene.events[run.nextEvent], scene, context);
  // Time comes from the frame number, not a running sum, so it gathers no rounding error: frame 50
  // at 20 ms is 1000 ms.
  ApplyModelAnimations(scene.models, context.FrameNumber() * static_cast<double>(scene.frameTimeMs));
  ApplySceneTracks(scene.tracks, context.FrameNumber());
  context.RunFrame(scene.frameTimeMs);
}

// A count of zero or below runs nothing and returns 0.
int WebPlayer::Play(int frames, bool draw) {
  if (!run_) return 0;
  if (device_) gl_.MakeCurrent();
  // Frames not drawn change nothing a frame drawn later shows.
  HyHostRenderContext& render = run_->context.RenderContext();
  render.SetDevice(draw ? device_.get() : nullptr);
  for (int i = 0; i < frames; ++i) Frame(*run_);
  render.SetDevice(device_.get());
  return frames > 0 ? frames : 0;
}

void WebPlayer::SetTracing(bool on) {
  tracing_ = on;
  if (run_) run_->context.SetObserver(on ? &run_->writer : nullptr);
}

std::string WebPlayer::Blocks() {
  if (!run_) return "[]";
  std::ostringstream out;
  std::string error;
  // On failure the result is a JSON string holding the error, not a catalogue.
  if (!WriteCatalogue(run_->context, run_->plugins, CatalogueFormat::Json, out, error)) return Json(error).dump();
  return out.str();
}

std::string WebPlayer::State() const {
  Json state = Json::object();
  // Before the first scene the numbers are 0 and the camera is null, so the page finds the same
  // keys at any time.
  state["frame"] = run_ ? run_->context.FrameNumber() : 0;
  state["frames"] = run_ ? run_->scene.frames : 0;
  state["frame_time_ms"] = run_ ? run_->scene.frameTimeMs : 0.0f;
  state["width"] = run_ ? run_->scene.width : 0;
  state["height"] = run_ ? run_->scene.height : 0;
  state["camera"] = nullptr;
  const HyCamera* camera = run_ ? run_->context.RenderContext().GetActiveCamera() : nullptr;
  if (camera) {
    LuVector forward, up;
    camera->GetAxes(&forward, &up, nullptr, nullptr);
    state["camera"] = {{"name", camera->GetName()},
                       {"position", VectorJson(camera->GetWorldPosition())},
                       {"forward", VectorJson(forward)},
                       {"fov_degrees", camera->GetFieldOfView() * 180.0 / 3.14159265358979323846}};
  }
  return state.dump();
}

std::string WebPlayer::TakeLog() {
  std::string lines;
  for (const std::string& line : log_) lines += line + "\n";
  log_.clear();
  return lines;
}

std::string WebPlayer::CheckValue(const std::string& typeName, const std::string& text) {
  HyHostContext spare;
  // The running scene's context lets a value name one of its objects; the spare serves before any
  // scene is loaded.
  HyHostContext& context = run_ ? run_->context : spare;
  const HyParameterManager& types = *context.GetParameterManager();
  const HyParameterType* type = HyParameterHost::FindByName(types, typeName);
  if (!type) return Json{{"ok", false}, {"message", "no parameter type named \"" + typeName + "\""}}.dump();
  const auto resolve = [&context](std::string_view name) -> HyBeObject* {
    for (const auto& object : context.Scene().Objects())
      if (object->GetName() == name) return object.get();
    return nullptr;
  };
  HyValue value;
  std::string error;
  if (!HyParameterHost::Parse(types, *type, text, value, error, resolve))
    return Json{{"ok", false}, {"message", OneLine(error)}}.dump();
  // The text returned is the parsed value formatted again, so it may differ in form from what was
  // typed.
  return Json{{"ok", true}, {"text", HyParameterHost::Format(types, *type, value)}}.dump();
}

std::string WebPlayer::SetView(bool director) { return ChangeOverlay(&OverlayChoice::director, director); }

std::string WebPlayer::SetGuides(bool on) { return ChangeOverlay(&OverlayChoice::guides, on); }

std::string WebPlayer::ChangeOverlay(bool OverlayChoice::*part, bool on) {
  // Kept in wanted_ even without a renderer; ApplyOverlay hands it on at a later Load.
  wanted_.*part = on;
  std::string error = ApplyOverlay();
  RedrawOverlay();
  return error;
}

// The overlay is made with the renderer (the first scene's) and keeps each
// frame drawn, so that a change shows at once over a paused picture.
std::string WebPlayer::ApplyOverlay() {
  if (!device_ || !run_) return {};  // applied when a scene is drawn
  if (!overlay_) {
    gl_.MakeCurrent();
    auto overlay = std::make_unique<PictureOverlay>(run_->context);
    if (std::string error = overlay->Open(wanted_); !error.empty()) {
      // Both choices are dropped, so the next call does not ask again for what could not be
      // opened.
      wanted_ = {};
      return OneLine(error);
    }
    overlay->KeepFrames();
    overlay_ = std::move(overlay);
    device_->SetOverlay(overlay_.get());
  }
  overlay_->SetContext(run_->context);
  overlay_->SetFrameTime(run_->scene.frameTimeMs);
  overlay_->Choice() = wanted_;
  return {};
}

// The last frame drawn, with the overlays as they are now, on the canvas.
void WebPlayer::RedrawOverlay() {
  if (!overlay_ || !device_) return;
  gl_.MakeCurrent();
  if (overlay_->Redraw(*device_)) device_->Targets().Present();
}

void WebPlayer::OrbitOverview(float dx, float dy) {
  // Ignored unless the director view is on, so a stray drag cannot turn a hidden overview.
  if (!overlay_ || !overlay_->Choice().director) return;
  overlay_->Director().Orbit(dx, dy);
  RedrawOverlay();
}

void WebPlayer::ZoomOverview(float notches) {
  if (!overlay_ || !overlay_->Choice().director) return;
  overlay_->Director().Zoom(notches);
  RedrawOverlay();
}

void WebPlayer::ResetOverview() {
  if (!overlay_ || !overlay_->Choice().director) return;
  overlay_->Director().Reset();
  RedrawOverlay();
}

void WebPlayer::SetKey(int code, bool down) {
  // Codes run from 1 to kKeyCount - 1; others are dropped silently.
  if (run_ && code > 0 && code < HyInputManager::kKeyCount) run_->context.Input().SetKeyDown(code, down);
}

void WebPlayer::AddMouse(float dx, float dy, float wheel) {
  if (run_) run_->context.Input().AddMouseMotion(dx, dy, wheel);
}

void WebPlayer::SetJoystick(int index, float x, float y, float z, unsigned buttons) {
  if (!run_ || index < 0 || index > 255) return;
  run_->context.Input().SetJoystickAxes(index, LuVector{x, y, z});
  // Bit b is button b, and each call sets them all: 5 (binary 101) presses 0 and 2 and releases
  // the rest.
  for (int b = 0; b < HyInputManager::kJoystickButtons; ++b)
    run_->context.Input().SetJoystickButton(index, b, (buttons >> b) & 1u);
}

void WebPlayer::ReleaseInput() {
  if (run_) run_->context.Input().ReleaseAllKeys();
}
