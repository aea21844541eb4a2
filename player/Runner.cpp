#include "player/Runner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "hy2/Hy2.h"
#include "player/GlContext.h"
#include "player/EditedScene.h"
#include "player/GlDevice.h"
#include "player/Hud.h"
#include "player/ImageOutput.h"
#include "player/Messages.h"
#include "player/OutputFiles.h"
#include "player/Plot.h"
#include "player/Plugins.h"
#include "player/Record.h"
#include "player/Scene.h"
#include "player/SceneWatch.h"
#include "player/Trace.h"
#include "player/Window.h"

namespace {

using Clock = std::chrono::steady_clock;
using Json = nlohmann::ordered_json;

// GIF frames are kept at about this interval when no --png-every is given (ms).
constexpr float kGifIntervalMs = 40.0f;
// A headless run shows its progress once it has taken this long, then updates
// the line at most this often.
constexpr auto kProgressAfter = std::chrono::milliseconds(500);
constexpr auto kProgressEvery = std::chrono::milliseconds(100);

std::string PngName(const std::string& dir, int frame) {
  char name[32];
  std::snprintf(name, sizeof name, "frame_%06d.png", frame);
  return (std::filesystem::path(dir) / name).string();
}

// The picture at width x height, each pixel the nearest of the source; the
// picture itself when it has that size already. scaled holds a new one.
const RgbaImage& ScaledTo(const RgbaImage& image, int width, int height, RgbaImage& scaled) {
  if (image.width == width && image.height == height) return image;
  scaled.width = width;
  scaled.height = height;
  scaled.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  std::uint8_t* out = scaled.pixels.data();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x, out += 4)
      std::copy_n(image.At(static_cast<int>(static_cast<long long>(x) * image.width / width),
                           static_cast<int>(static_cast<long long>(y) * image.height / height)),
                  4, out);
  return scaled;
}

std::string Seconds(double seconds) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f s", seconds);
  return buffer;
}

// The "frame 12/200 (6%)" line a headless run rewrites in place on a terminal.
// Clear() removes it, so any other line written to the stream starts clean.
class ProgressLine {
 public:
  explicit ProgressLine(std::ostream& err) : err_(err) {}

  void Start(Clock::time_point started) { next_ = started + kProgressAfter; }
  // Shows that `done` of `total` frames have run, when the line is due.
  void Update(int done, int total) {
    const auto now = Clock::now();
    if (now < next_) return;
    err_ << "\rhyplay: frame " << done << "/" << total << " (" << (100LL * done) / total << "%)" << std::flush;
    shown_ = true;
    next_ = now + kProgressEvery;
  }
  void Clear() {
    if (shown_) err_ << "\r\033[K" << std::flush;
    shown_ = false;
  }

 private:
  std::ostream& err_;
  bool shown_ = false;
  Clock::time_point next_;
};

// One run of a scene, in the order Play() takes it: load the plug-ins and the
// scene, reserve the outputs, open the device, start the scene; then, every
// frame, apply the scene's events and the window's input, run the
// behaviours, write the frame's pictures and keep to the frame rate; at the
// end, write the outputs and the summary. A step that fails writes its line
// to err, sets the exit status and returns false; the run then stops, and the
// outputs not yet committed are removed.
class SceneRun {
 public:
  SceneRun(const RunOptions& options, std::ostream& out, std::ostream& err)
      : options_(options), out_(out), err_(err), progress_(err) {
    CatchLog();
  }

  int Play() {
    if (!Load() || !MakePictureDirectory() || !ReserveOutputs() || !OpenDevice() || !OpenGif()) return status_;
    StartScene();
    const auto started = Clock::now();
    progress_.Start(started);
    deadline_ = started;
    while (unlimited_ || frame_ < frames_) {
      // With the display, a paused scene runs no frame; the window still shows.
      const bool run = !hud_ || Live();
      // The scene's events first, then the edits, then the window's input, as a replay applies them.
      if (run) ApplySceneEvents();
      if (run && hud_) edits_.Apply(scene_, context_, recorded_);
      if (pump_ && !ApplyWindowInput()) break;  // the window was closed
      if (run) context_.RunFrame(scene_.frame_time_ms);
      if (device_ && !ShowFrame(run)) return status_;
      if (run) ++frame_;
      KeepPace();
    }
    progress_.Clear();
    const double wall = std::chrono::duration<double>(Clock::now() - started).count();
    if (!WriteOutputs()) return status_;
    WriteSummary(wall);
    return kExitOk;
  }

 private:
  bool Fail(int status, const std::string& message) {
    progress_.Clear();
    err_ << "hyplay: " << OneLine(message) << "\n";
    status_ = status;
    return false;
  }

  // Reserves destination in the outputs; temp is the file to write instead.
  bool Reserve(const std::string& destination, std::string& temp) {
    std::string error;
    temp = files_.Add(destination, error);
    return !temp.empty() || Fail(kExitBadInput, error);
  }

  // --- Set-up ---

  // The host's log goes to err, one line each.
  void CatchLog() {
    context_.Log().SetSink([this](const std::string& line) {
      progress_.Clear();
      err_ << "hyplay: " << line << "\n";
      ++logged_;
    });
  }

  // The plug-ins, then the scene with the command line's overrides.
  bool Load() {
    std::string error;
    if (!LoadPlugins(options_.plugins, context_, plugins_, error)) return Fail(kExitBadInput, error);
    if (!LoadScene(options_.scene, context_, scene_, error)) return Fail(kExitBadInput, error);
    ApplyOverrides();
    // A window runs until it is closed unless a frame count is given.
    unlimited_ = options_.window && !options_.frames;
    frames_ = options_.frames ? *options_.frames : scene_.frames;
    pictures_ = !options_.out_dir.empty();
    return true;
  }

  void ApplyOverrides() {
    if (options_.frame_time_ms) scene_.frame_time_ms = *options_.frame_time_ms;
    if (options_.width) scene_.width = *options_.width;
    if (options_.height) scene_.height = *options_.height;
  }

  // The picture directory comes first: the other outputs may be written into it.
  bool MakePictureDirectory() {
    if (!pictures_) return true;
    std::error_code ec;
    std::filesystem::create_directories(options_.out_dir, ec);
    if (ec || !std::filesystem::is_directory(options_.out_dir))
      return Fail(kExitBadInput, options_.out_dir + ": cannot make the output directory" +
                                     (ec ? " (" + ec.message() + ")" : std::string()));
    return true;
  }

  // Every output is reserved before the run, so an unwritable one costs nothing.
  bool ReserveOutputs() {
    if (!options_.trace.empty()) {
      std::string temp;
      if (!Reserve(options_.trace, temp)) return false;
      trace_stream_.open(temp, std::ios::binary);
      if (!trace_stream_) return Fail(kExitBadInput, options_.trace + ": cannot write");
    }
    if (!options_.plot.empty() && !Reserve(options_.plot, plot_temp_)) return false;
    if (!options_.record.empty() && !Reserve(options_.record, record_temp_)) return false;
    return true;
  }

  // OpenGL only when something is to be seen; otherwise the host's recording device.
  bool OpenDevice() {
    if (!options_.window && !pictures_ && options_.gif.empty()) return true;
    if (options_.window) gl_ = std::make_unique<WindowGlContext>("hyplay - " + options_.scene);
    else gl_ = std::make_unique<HeadlessGlContext>();
    const std::string error = gl_->Create(scene_.width, scene_.height);
    if (!error.empty()) return Fail(kExitFailure, error);
    device_ = std::make_unique<GlDevice>(gl_->Width(), gl_->Height());
    context_.RenderContext().SetDevice(device_.get());
    if (!options_.window) return true;
    pump_ = std::make_unique<InputPump>();
    FindMouseReaders();
    return OpenHud();
  }

  void FindMouseReaders() {
    mouse_readers_.clear();
    for (const auto& behavior : context_.Behaviors())
      if (BlockReadsMouse(behavior->Prototype().GetName())) mouse_readers_.push_back(behavior.get());
  }

  // The display over the window, its keys ahead of the scene's, and the watch on the scene file.
  bool OpenHud() {
    hud_ = std::make_unique<Hud>();
    const std::string error = hud_->Open(static_cast<WindowGlContext&>(*gl_).Window());
    if (!error.empty()) return Fail(kExitFailure, error);
    pump_->SetFilter([this](const SDL_Event& event) { return hud_->TakeEvent(event); });
    observers_.Add(hud_.get());
    if (options_.watch) watch_.emplace(options_.scene);
    return true;
  }

  bool OpenGif() {
    gif_every_ = options_.png_every ? *options_.png_every
                                    : std::max(1, static_cast<int>(std::lround(
                                                      kGifIntervalMs / std::max(scene_.frame_time_ms, 1.0f))));
    if (options_.gif.empty()) return true;
    gif_width_ = gl_->Width();
    gif_height_ = gl_->Height();
    const std::string error = gif_.Open(options_.gif, gif_width_, gif_height_,
                                        scene_.frame_time_ms * static_cast<float>(gif_every_));
    return error.empty() || Fail(kExitBadInput, error);
  }

  void StartScene() {
    if (!options_.trace.empty()) observers_.Add(&trace_);
    if (!options_.plot.empty()) observers_.Add(&plot_);
    BeginScene();
  }

  // The viewport, the active camera and the observers; then the scene becomes
  // the active one and starts from its beginning.
  void BeginScene() {
    FitViewport();
    context_.RenderContext().SetActiveCamera(scene_.active_camera);
    if (!observers_.Empty()) context_.SetObserver(&observers_);
    context_.SendMessageToAll(HYMSG_SCENEACTIVATED);
    context_.SendMessageToAll(HYMSG_RESET);
  }

  // The viewport fills the framebuffer: the window's drawable, or the scene's size.
  void FitViewport() {
    const int width = gl_ ? gl_->Width() : scene_.width, height = gl_ ? gl_->Height() : scene_.height;
    context_.RenderContext().SetViewRect({0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)});
  }

  // --- Every frame ---

  // With the display: a restart, a changed scene file or a save asked for
  // since the last frame. Returns whether the scene runs a frame now.
  bool Live() {
    const bool restart = hud_->TakeRestart();
    if (restart || (watch_ && watch_->Changed())) Reload();
    if (hud_->TakeSave()) SaveEdits();
    for (const Hud::Edit& edit : hud_->TakeEdits()) {
      std::string error;
      edits_.Submit(scene_, context_, edit.behavior, edit.setting, edit.name, edit.text, error);
      hud_->FieldError(edit, error);
    }
    return hud_->TakeFrame();
  }

  // Builds the scene again from its file, keeping the window and the outputs:
  // first in a context of its own, so a scene that cannot be loaded leaves the
  // running one as it is (its error shown, and written once); then, from the
  // same text, in place of the running one, so that everything referring to
  // the context, the scene and the plot refers to the new ones. The trace goes
  // on (the new scene from its frame 0); the plot and the recording start again.
  void Reload() {
    std::string text, error;
    if (!ReadText(options_.scene, text, error) || !TryLoad(text, error)) {
      if (error != hud_status_.error) {
        progress_.Clear();
        err_ << "hyplay: " << OneLine(error) << "\n";
      }
      hud_status_.error = error;
      return;
    }
    context_.SetObserver(nullptr);
    scene_ = Scene{};
    plugins_.clear();  // before the context they were loaded into goes
    std::destroy_at(&context_);
    std::construct_at(&context_);
    CatchLog();
    std::string again;
    LoadPlugins(options_.plugins, context_, plugins_, again);
    LoadSceneText(options_.scene, text, context_, scene_, again);
    ApplyOverrides();
    std::destroy_at(&plot_);
    std::construct_at(&plot_, context_.Scene());
    context_.RenderContext().SetDevice(device_.get());
    FindMouseReaders();
    next_event_ = 0;
    recorded_ = Json::array();
    edits_.Clear();
    hud_->SceneChanged();
    hud_status_ = {};
    hud_status_.note = "loaded " + options_.scene + " again";
    BeginScene();
  }

  static bool ReadText(const std::string& path, std::string& text, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream read;
    read << in.rdbuf();
    if (!in || in.bad()) {
      error = path + ": cannot read the scene file";
      return false;
    }
    text = read.str();
    return true;
  }

  // Whether the scene text loads, in a context of its own.
  bool TryLoad(const std::string& text, std::string& error) const {
    HyContext context;
    std::vector<LoadedPlugin> plugins;  // after the context: unloaded before it goes
    Scene scene;
    return LoadPlugins(options_.plugins, context, plugins, error) &&
           LoadSceneText(options_.scene, text, context, scene, error);
  }

  // Ctrl+S: the scene with the edits applied since it started, beside it.
  void SaveEdits() {
    const std::string path = EditedScenePath(options_.scene);
    std::string error;
    if (!SaveEditedScene(scene_, edits_.Applied(), path, error)) {
      hud_status_.note = OneLine(error);
      progress_.Clear();
      err_ << "hyplay: " << hud_status_.note << "\n";
      return;
    }
    hud_status_.note = "wrote " + path;
    out_ << "hyplay: " << hud_status_.note << "\n" << std::flush;
  }

  // The scene's events due at this frame, in file order.
  void ApplySceneEvents() {
    for (; next_event_ < scene_.events.size() && scene_.events[next_event_].frame <= context_.FrameNumber();
         ++next_event_)
      ApplySceneEvent(scene_.events[next_event_], scene_, context_);
  }

  // The window's input since the last frame, recorded as events, and its
  // size. False once the window is closed.
  bool ApplyWindowInput() {
    changes_.clear();
    // An instance runs this frame with an input on, or after asking for the next frame.
    pump_->SetMouseWanted(std::any_of(mouse_readers_.begin(), mouse_readers_.end(), [this](const HyBehavior* b) {
      return b->AnyInputActive() || context_.LastResult(*b) == HYBR_ACTIVATENEXTFRAME;
    }));
    if (!pump_->Poll(context_.Input(), &changes_)) return false;
    if (gl_->FollowSize()) {
      device_->SetSize(gl_->Width(), gl_->Height());
      FitViewport();
    }
    AppendInputEvents(context_.FrameNumber(), changes_, recorded_);
    return true;
  }

  // Writes the frame's PNG and GIF frame when they are due (for a frame the
  // scene ran), draws the display over it, then shows it.
  bool ShowFrame(bool ran = true) {
    const bool png = ran && pictures_ &&
                     (options_.png_every ? frame_ % *options_.png_every == 0 : frame_ == frames_ - 1);
    const bool gif_frame = ran && gif_.IsOpen() && frame_ % gif_every_ == 0;
    if (png || gif_frame) {
      device_->ReadPixels(image_);
      if (png && !WritePngFrame()) return false;
      if (gif_frame) {
        // A resized window's frames are scaled to the size the GIF started with.
        const std::string error = gif_.AddFrame(ScaledTo(image_, gif_width_, gif_height_, gif_image_));
        if (!error.empty()) return Fail(kExitBadInput, error);
      }
    }
    if (hud_) DrawHud(ran);
    gl_->Present();
    return true;
  }

  void DrawHud(bool ran) {
    // The last frame run stays under the display while paused.
    if (ran && hud_->Paused()) {
      device_->ReadPixels(image_);
      hud_->SetBackdrop(image_);
    }
    hud_status_.frame = context_.FrameNumber();
    hud_status_.frame_time_ms = scene_.frame_time_ms;
    hud_status_.edits = static_cast<int>(edits_.Applied().size());
    hud_->Draw(context_, scene_, hud_status_, ran);
    hud_->ServeTestCommands(hud_status_);  // after drawing: the state tells of the frame drawn
  }

  bool WritePngFrame() {
    std::string temp;
    if (!Reserve(PngName(options_.out_dir, frame_), temp)) return false;
    const std::string error = WritePng(temp, image_);
    if (!error.empty()) return Fail(kExitBadInput, error);
    ++pngs_;
    return true;
  }

  // A window plays in real time, one frame per frame time; a headless run
  // goes as fast as it can and shows its progress on a terminal.
  void KeepPace() {
    if (options_.window) {
      deadline_ += std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double, std::milli>(scene_.frame_time_ms));
      std::this_thread::sleep_until(deadline_);
    } else if (options_.progress && frames_ > 0) {
      progress_.Update(frame_ + 1, frames_);
    }
  }

  // --- The end ---

  // Finishes every output, then renames them all into place.
  bool WriteOutputs() {
    if (!options_.trace.empty()) {
      trace_stream_.close();
      if (!trace_stream_) return Fail(kExitBadInput, options_.trace + ": cannot write");
    }
    if (!options_.plot.empty() && !WritePlot()) return false;
    if (!options_.record.empty() && !WriteRecording()) return false;
    std::string error;
    if (gif_.IsOpen() && !(error = gif_.Finish()).empty()) return Fail(kExitBadInput, error);
    if (!files_.Commit(error)) return Fail(kExitBadInput, error);
    return true;
  }

  bool WritePlot() {
    std::ofstream svg(plot_temp_, std::ios::binary);
    plot_.WriteSvg(svg, std::filesystem::path(options_.scene).filename().string());
    svg.close();
    return svg || Fail(kExitBadInput, options_.plot + ": cannot write");
  }

  // The scene with the frames played and the window's input as events.
  bool WriteRecording() {
    const Json document = RecordedScene(scene_, context_.FrameNumber(), std::move(recorded_));
    std::ofstream file(record_temp_, std::ios::binary);
    file << document.dump(2) << "\n";
    file.close();
    return file || Fail(kExitBadInput, options_.record + ": cannot write");
  }

  // One line: frames, scene time and wall time, the scene's size, host errors
  // and the files written.
  void WriteSummary(double wall_seconds) {
    std::string wrote;
    const auto add = [&](const std::string& what) { wrote += (wrote.empty() ? "; wrote " : ", ") + what; };
    if (!options_.trace.empty()) add(options_.trace);
    if (!options_.plot.empty()) add(options_.plot);
    if (!options_.record.empty()) add(options_.record);
    if (pngs_) add(std::to_string(pngs_) + (pngs_ == 1 ? " PNG" : " PNGs") + " in " + options_.out_dir);
    if (!options_.gif.empty()) add(options_.gif);
    out_ << "hyplay: " << options_.scene << ": " << frame_ << " frames of " << scene_.frame_time_ms << " ms ("
         << Seconds(frame_ * static_cast<double>(scene_.frame_time_ms) / 1000.0) << " of scene time) in "
         << Seconds(wall_seconds) << "; " << context_.Behaviors().size() << " behaviors, "
         << context_.Scene().Objects().size() << " objects; " << logged_
         << (logged_ == 1 ? " host error" : " host errors") << wrote << "\n";
  }

  const RunOptions& options_;
  std::ostream& out_;
  std::ostream& err_;
  ProgressLine progress_;
  int status_ = kExitOk;
  int logged_ = 0;  // lines the host logged

  // Declared in the order they are needed, so they go in the reverse order:
  // the plug-ins are unloaded before the context goes, the temporary files
  // are removed after the streams writing them are closed.
  HyContext context_;
  std::vector<LoadedPlugin> plugins_;
  Scene scene_;
  bool unlimited_ = false;  // a window without a frame count: until it is closed
  int frames_ = 0;
  bool pictures_ = false;  // PNGs go to options_.out_dir
  OutputFiles files_;
  std::ofstream trace_stream_;
  std::string plot_temp_, record_temp_;
  std::unique_ptr<GlContext> gl_;
  std::unique_ptr<GlDevice> device_;
  std::unique_ptr<InputPump> pump_;
  std::unique_ptr<Hud> hud_;  // with a window
  HudStatus hud_status_;
  std::optional<SceneWatch> watch_;  // with --watch
  SceneEdits edits_;
  std::vector<const HyBehavior*> mouse_readers_;  // the instances whose block reads the mouse
  GifWriter gif_;
  int gif_every_ = 1;  // a GIF frame every this many frames
  int gif_width_ = 0, gif_height_ = 0;
  RgbaImage gif_image_;  // a frame scaled to the GIF's size
  TraceWriter trace_{trace_stream_, context_, scene_};
  PlotRecorder plot_{context_.Scene()};
  ObserverList observers_;

  Json recorded_ = Json::array();  // the window's input as scene events
  std::vector<InputChange> changes_;
  RgbaImage image_;  // read into again for every picture written
  int pngs_ = 0;
  int frame_ = 0;  // frames run so far
  std::size_t next_event_ = 0;
  Clock::time_point deadline_;  // with a window: when the frame just run should end
};

}  // namespace

int RunScene(const RunOptions& options, std::ostream& out, std::ostream& err) {
  return SceneRun(options, out, err).Play();
}
