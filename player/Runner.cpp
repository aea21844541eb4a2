#include "player/Runner.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "hy2/Hy2.h"
#include "player/BlankFrames.h"
#include "player/Messages.h"
#include "player/Plugins.h"
#include "player/RepeatedLines.h"
#include "player/StopSignals.h"
#include "player/model/ModelAnimation.h"
#include "player/output/FdStream.h"
#include "player/output/GifSchedule.h"
#include "player/output/ImageOutput.h"
#include "player/output/OutputFiles.h"
#include "player/output/Plot.h"
#include "player/output/Record.h"
#include "player/output/Trace.h"
#include "player/render/GlContext.h"
#include "player/render/GlDevice.h"
#include "player/render/Hud.h"
#include "player/render/Window.h"
#include "player/scene/EditedScene.h"
#include "player/scene/Scene.h"
#include "player/scene/SceneWatch.h"

namespace {

using Clock = std::chrono::steady_clock;
using Json = nlohmann::ordered_json;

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

// A name PngName gives: "frame_", six digits (more only without a leading zero), ".png".
bool IsPngName(const std::string& name) {
  if (!name.starts_with("frame_") || !name.ends_with(".png")) return false;
  const std::string digits = name.substr(6, name.size() - 10);
  return digits.size() >= 6 && (digits.size() == 6 || digits[0] != '0') &&
         std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); });
}

// The pictures an earlier run left in dir, so they are not mixed with this run's.
void RemoveOldPictures(const std::string& dir) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
    if (IsPngName(entry.path().filename().string()) && entry.is_regular_file(ec) && !entry.is_symlink(ec))
      std::filesystem::remove(entry.path(), ec);
}

// "1.25 s"; a time too long for two decimals in three figures ("3e+27 s").
std::string Seconds(double seconds) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, seconds < 1e6 ? "%.2f s" : "%.3g s", seconds);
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
// frame, apply the scene's events, the display's edits, the window's input
// and the tracks, run the behaviours, write the frame's pictures and keep to
// the frame rate; at the end, write the outputs and the summary. A step that fails writes its line
// to err, sets the exit status and returns false; the run then stops, and the
// outputs not yet committed are removed.
class SceneRun {
 public:
  SceneRun(const RunOptions& options, std::ostream& out, std::ostream& err)
      : options_(options), out_(out), err_(err), progress_(err), host_errors_([this](const std::string& line) {
          progress_.Clear();
          err_ << "hyplay: " << line << "\n";
        }) {
    CatchLog();
  }

  int Play() {
    if (!options_.window) CatchStopSignals();  // a window's SDL turns them into a closed window
    std::signal(SIGPIPE, SIG_IGN);             // a closed pipe is a failed write, reported as any other
    if (!CheckOutputs() || !Load() || !MakePictureDirectory() || !ReserveOutputs() || !OpenDevice() || !OpenGif())
      return status_;
    StartScene();
    const auto started = Clock::now();
    progress_.Start(started);
    deadline_ = started;
    while (unlimited_ || frame_ < frames_) {
      // With the display, a paused scene runs no frame; the window still shows.
      const bool run = !hud_ || Live();
      // The scene's events first, then the edits, then the window's input, as
      // a replay applies them; the models' animations and the tracks last,
      // just before the behaviours.
      if (run) ApplySceneEvents();
      if (run && hud_) edits_.Apply(scene_, context_, recorded_);
      if (pump_ && !ApplyWindowInput()) break;  // the window was closed
      if (run) {
        ApplyModelAnimations(scene_.models, context_.FrameNumber() * static_cast<double>(scene_.frame_time_ms));
        ApplySceneTracks(scene_.tracks, context_.FrameNumber());
        context_.RunFrame(scene_.frame_time_ms);
        blank_frames_.Add(context_.RenderContext().GetActiveCamera());
        if (trace_stream_.Error()) return Fail(kExitBadInput, CannotWrite(options_.trace, trace_stream_.Error()));
      }
      if (device_ && !ShowFrame(run)) return status_;
      if (run) ++frame_;
      KeepPace();
      if (StopSignal()) return Stopped();
    }
    progress_.Clear();
    host_errors_.Flush();
    const double wall = std::chrono::duration<double>(Clock::now() - started).count();
    if (StopSignal()) return Stopped();
    if (!WriteOutputs()) return status_;
    WriteSummary(wall);
    return kExitOk;
  }

 private:
  // A stop signal ends the run at the end of a frame with nothing written.
  int Stopped() {
    progress_.Clear();
    files_.Discard();
    const int signal_number = StopSignal();
    err_ << "hyplay: " << StopSignalName(signal_number) << ": stopped after " << frame_ << " of "
         << (unlimited_ ? std::string("unlimited") : std::to_string(frames_)) << " frames; no output written\n";
    return 128 + signal_number;
  }

  bool Fail(int status, const std::string& message) {
    host_errors_.Flush();
    if (StopSignal()) {  // whatever failed was cut short by the signal
      status_ = Stopped();
      return false;
    }
    progress_.Clear();
    err_ << "hyplay: " << OneLine(message) << "\n";
    status_ = status;
    return false;
  }

  // Reserves destination in the outputs; fd is the file to write.
  bool Reserve(const std::string& destination, int& fd) {
    std::string error;
    fd = files_.Add(destination, error);
    return fd >= 0 || Fail(kExitBadInput, error);
  }

  // --- Set-up ---

  // The host's log goes to err, one line each, repeats collapsed.
  void CatchLog() {
    context_.Log().SetSink([this](const std::string& line) {
      host_errors_.Add(line);
      ++logged_;
    });
  }

  // No two outputs on one file, none on the scene.
  bool CheckOutputs() {
    const std::pair<const char*, const std::string&> outputs[] = {
        {"--trace", options_.trace}, {"--plot", options_.plot}, {"--gif", options_.gif}, {"--record", options_.record}};
    std::vector<std::pair<const char*, FileIdentity>> taken{{"the scene", IdentityOf(options_.scene, STDIN_FILENO)}};
    for (const auto& [option, path] : outputs) {
      if (path.empty()) continue;
      const FileIdentity identity = IdentityOf(path, STDOUT_FILENO);
      for (const auto& [owner, other] : taken) {
        if (identity != other || identity.character_device) continue;
        if (other == taken.front().second)
          return Fail(kExitBadInput, path + ": " + option + " would overwrite the scene being played");
        return Fail(kExitBadInput, path + ": given to both " + owner + " and " + option);
      }
      taken.emplace_back(option, identity);
    }
    return true;
  }

  // The plug-ins, then the scene with the command line's overrides.
  bool Load() {
    std::string error;
    if (!LoadPlugins(options_.plugins, context_, plugins_, error)) return Fail(kExitBadInput, error);
    if (!LoadScene(options_.scene, context_, scene_, error, options_.max_scene_bytes))
      return Fail(kExitBadInput, error);
    WriteWarnings();
    ApplyOverrides();
    // A window runs until it is closed unless a frame count is given.
    unlimited_ = options_.window && !options_.frames;
    frames_ = options_.frames ? *options_.frames : scene_.frames;
    pictures_ = !options_.out_dir.empty();
    return true;
  }

  // The lines about a scene that loads but may not do what was meant, once a load.
  void WriteWarnings() {
    for (const std::string& warning : scene_.warnings) {
      progress_.Clear();
      err_ << SceneWarningLine(options_.scene, warning);
    }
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
    int trace = -1;
    if (!options_.trace.empty() && !Reserve(options_.trace, trace)) return false;
    trace_stream_.Attach(trace);
    if (!options_.plot.empty() && !Reserve(options_.plot, plot_fd_)) return false;
    if (!options_.record.empty() && !Reserve(options_.record, record_fd_)) return false;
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
    device_->SetModels(&scene_.models);
    if (!options_.window) return true;
    pump_ = std::make_unique<InputPump>();
    FindMouseReaders();
    return OpenHud();
  }

  void FindMouseReaders() {
    mouse_readers_.clear();
    for (const auto& behavior : context_.Behaviors())
      if (context_.HasFact(*behavior, HYFACT_READS_MOUSE)) mouse_readers_.push_back(behavior.get());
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
    if (options_.gif.empty()) return true;
    gif_width_ = gl_->Width();
    gif_height_ = gl_->Height();
    gif_schedule_ = options_.gif_every ? GifSchedule::Every(*options_.gif_every, scene_.frame_time_ms)
                                       : GifSchedule::PerSecond(options_.gif_fps.value_or(GifSchedule::kDefaultFps),
                                                                scene_.frame_time_ms);
    gif_schedule_.ShownFor(options_.gif_delay_ms);
    const std::string error = gif_.Open(options_.gif, gif_width_, gif_height_);
    return error.empty() || Fail(kExitBadInput, error);
  }

  void StartScene() {
    if (!options_.trace.empty()) observers_.Add(&trace_);
    if (!options_.plot.empty()) {
      plot_.SetViewSource(&context_.RenderContext());
      observers_.Add(&plot_);
    }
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
    host_errors_.Flush();  // the running scene's lines come before the load's
    std::string text, error;
    // Standard input was read to its end by the first load.
    if (options_.scene == "-") error = "-: standard input cannot be read again";
    if (!error.empty() || !ReadSceneFile(options_.scene, text, error, options_.max_scene_bytes) ||
        !TryLoad(text, error)) {
      if (error != hud_status_.error) {
        progress_.Clear();
        err_ << "hyplay: " << OneLine(error) << "; not reloaded, the running scene plays on\n";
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
    WriteWarnings();
    ApplyOverrides();
    std::destroy_at(&plot_);
    std::construct_at(&plot_, context_.Scene());
    plot_.SetViewSource(&context_.RenderContext());
    context_.RenderContext().SetDevice(device_.get());
    device_->SetModels(&scene_.models);  // the old models' textures go
    FindMouseReaders();
    next_event_ = 0;
    recorded_ = Json::array();
    edits_.Clear();
    hud_->SceneChanged();
    hud_status_ = {};
    hud_status_.note = "loaded " + options_.scene + " again";
    BeginScene();
  }

  // Whether the scene text loads, in a context of its own.
  bool TryLoad(const std::string& text, std::string& error) const {
    HyHostContext context;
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
    const bool png =
        ran && pictures_ && (options_.png_every ? frame_ % *options_.png_every == 0 : frame_ == frames_ - 1);
    const bool gif_frame = ran && gif_.IsOpen() && gif_schedule_.Due(frame_);
    if (png || gif_frame) {
      device_->ReadPixels(image_);
      if (png && !WritePngFrame()) return false;
      if (gif_frame) {
        // A resized window's frames are scaled to the size the GIF started with.
        const std::string error =
            gif_.AddFrame(ScaledTo(image_, gif_width_, gif_height_, gif_image_), gif_schedule_.DelayMs(frame_));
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
    const std::string name = PngName(options_.out_dir, frame_);
    int fd = -1;
    if (!Reserve(name, fd)) return false;
    std::string error = WritePng(fd, name, image_);
    if (error.empty()) files_.Close(fd, error);
    if (!error.empty()) return Fail(kExitBadInput, error);
    ++pngs_;
    return true;
  }

  // A window plays in real time, one frame per frame time; a headless run
  // goes as fast as it can and shows its progress on a terminal.
  void KeepPace() {
    if (options_.window) {
      deadline_ +=
          std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(scene_.frame_time_ms));
      std::this_thread::sleep_until(deadline_);
    } else if (options_.progress && frames_ > 0) {
      progress_.Update(frame_ + 1, frames_);
    }
  }

  // --- The end ---

  // Finishes every output, then renames them all into place.
  bool WriteOutputs() {
    if (!options_.trace.empty()) {
      if (!trace_stream_.Drain()) return Fail(kExitBadInput, CannotWrite(options_.trace, trace_stream_.Error()));
    }
    if (!options_.plot.empty() && !WritePlot()) return false;
    if (!options_.record.empty() && !WriteRecording()) return false;
    std::string error;
    if (gif_.IsOpen() && !(error = gif_.Finish()).empty()) return Fail(kExitBadInput, error);
    if (pngs_) RemoveOldPictures(options_.out_dir);
    if (!files_.Commit(error)) return Fail(kExitBadInput, error);
    return true;
  }

  bool WritePlot() {
    FdStream svg(plot_fd_);
    plot_.WriteSvg(svg, std::filesystem::path(options_.scene).filename().string());
    return svg.Drain() || Fail(kExitBadInput, CannotWrite(options_.plot, svg.Error()));
  }

  // The scene with the frames played and the window's input as events.
  bool WriteRecording() {
    const Json document = RecordedScene(scene_, context_.FrameNumber(), std::move(recorded_));
    FdStream file(record_fd_);
    file << document.dump(2) << "\n";
    return file.Drain() || Fail(kExitBadInput, CannotWrite(options_.record, file.Error()));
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
    // The summary keeps out of an output written to standard output.
    const bool taken = NamesStandardOutput(options_.trace) || NamesStandardOutput(options_.plot) ||
                       NamesStandardOutput(options_.gif) || NamesStandardOutput(options_.record);
    (taken ? err_ : out_) << "hyplay: " << options_.scene << ": " << frame_ << " frames of " << scene_.frame_time_ms
                          << " ms (" << Seconds(frame_ * static_cast<double>(scene_.frame_time_ms) / 1000.0)
                          << " of scene time) in " << Seconds(wall_seconds) << "; " << context_.Behaviors().size()
                          << " behaviors, " << context_.Scene().Objects().size() << " objects; " << logged_
                          << (logged_ == 1 ? " host error" : " host errors") << blank_frames_.Summary() << wrote
                          << "\n";
  }

  const RunOptions& options_;
  std::ostream& out_;
  std::ostream& err_;
  ProgressLine progress_;
  int status_ = kExitOk;
  int logged_ = 0;             // lines the host logged
  RepeatedLines host_errors_;  // the host's lines, repeats collapsed
  BlankFrames blank_frames_;

  // Declared in the order they are needed, so they go in the reverse order:
  // the plug-ins are unloaded before the context goes, the temporary files
  // are removed after the streams writing them are closed.
  HyHostContext context_;
  std::vector<LoadedPlugin> plugins_;
  Scene scene_;
  bool unlimited_ = false;  // a window without a frame count: until it is closed
  int frames_ = 0;
  bool pictures_ = false;  // PNGs go to options_.out_dir
  OutputFiles files_;
  FdStream trace_stream_;
  int plot_fd_ = -1, record_fd_ = -1;
  std::unique_ptr<GlContext> gl_;
  std::unique_ptr<GlDevice> device_;
  std::unique_ptr<InputPump> pump_;
  std::unique_ptr<Hud> hud_;  // with a window
  HudStatus hud_status_;
  std::optional<SceneWatch> watch_;  // with --watch
  SceneEdits edits_;
  std::vector<const HyBehavior*> mouse_readers_;  // the instances whose block reads the mouse
  GifWriter gif_;
  GifSchedule gif_schedule_ = GifSchedule::Every(1, 0.0f);
  int gif_width_ = 0, gif_height_ = 0;
  RgbaImage gif_image_;  // a frame scaled to the GIF's size
  TraceWriter trace_{trace_stream_, context_, scene_, options_.trace_locals};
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
