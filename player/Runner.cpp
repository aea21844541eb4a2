#include "player/Runner.h"
#include "HyBehaviorHost.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "hy2/Hy2.h"
#include "player/AllocationFaults.h"
#include "player/BlankFrames.h"
#include "player/Messages.h"
#include "player/Plugins.h"
#include "player/ProgressLine.h"
#include "player/RepeatedLines.h"
#include "player/StopSignals.h"
#include "player/model/ModelAnimation.h"
#include "player/output/EncodeQueue.h"
#include "player/output/FdStream.h"
#include "player/output/GifFrames.h"
#include "player/output/OutputClaims.h"
#include "player/output/OutputFiles.h"
#include "player/output/Plot.h"
#include "player/output/PngFrames.h"
#include "player/output/Record.h"
#include "player/output/Trace.h"
#include "player/output/VideoFrames.h"
#include "player/render/GlContext.h"
#include "player/render/GlDevice.h"
#include "player/render/Hud.h"
#include "player/render/OverlayControls.h"
#include "player/render/PictureOverlay.h"
#include "player/render/Window.h"
#include "player/render/XWindowWatch.h"
#include "player/scene/EditedScene.h"
#include "player/scene/Scene.h"
#include "player/scene/SceneWatch.h"

namespace {

using Clock = std::chrono::steady_clock;
using Json = nlohmann::ordered_json;

// "1.25 s"; a time too long for two decimals in three figures ("3e+27 s").
std::string Seconds(double seconds) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, seconds < 1e6 ? "%.2f s" : "%.3g s", seconds);
  return buffer;
}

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
    // Heard from the start: loading may wait (a FIFO, standard input) or take long (a model).
    // In a window, SDL leaves them to us, and they close the window.
    CatchStopSignals();
    std::signal(SIGPIPE, SIG_IGN);  // a closed pipe is a failed write, reported as any other
    StopAtOnce(true);               // until something is made that must be removed
    const bool loaded = CheckOutputs() && Load() && CheckPictures() && CheckVideo();
    StopAtOnce(false);
    if (!loaded || !MakePictureDirectory() || !ReserveOutputs() || !OpenDevice() || !OpenGif() || !OpenVideo())
      return status_;
    if (StopSignal()) return Stopped();
    StartScene();
    started_ = true;
    started_at_ = Clock::now();
    progress_.Start(started_at_);
    deadline_ = started_at_;
    if (options_.window) OnXConnectionLost([this] { EndWithoutDisplay(); });
    while (unlimited_ || frame_ < frames_) {
      // A range's outputs start at its first frame; the frames before it run unseen.
      if (frame_ == first_ && first_ > 0) StartOutputs();
      // With the display, a paused scene runs no frame; the window still shows.
      const bool run = !hud_ || Live();
      // The scene's events first, then the edits, then the window's input, as
      // a replay applies them; the models' animations and the tracks last,
      // just before the behaviours.
      if (run) ApplySceneEvents();
      if (run && hud_) edits_.Apply(scene_, context_, recorded_);
      if (pump_ && !ApplyWindowInput()) break;  // the window was closed
      if (run) {
        ApplyModelAnimations(scene_.models, context_.FrameNumber() * static_cast<double>(scene_.frameTimeMs));
        ApplySceneTracks(scene_.tracks, context_.FrameNumber());
        if (frame_ == 0) AllocationFaultPoint("frame");
        RunHostFrame();
        blank_frames_.Add(context_.RenderContext().GetActiveCamera());
        if (trace_stream_.Error() && !CannotWriteTo(options_.trace, trace_stream_.Error())) return status_;
      }
      if (device_ && frame_ >= first_ && !ShowFrame(run)) return status_;
      if (run) ++frame_;
      KeepPace();
      if (StopSignal() && !options_.window) return Stopped();
      if (StopSignal()) break;  // as closing the window
    }
    const int status = Finish();
    // The outputs are written: a connection lost while the window goes changes nothing.
    if (options_.window) OnXConnectionLost([status] { std::_Exit(status); });
    return status;
  }

 private:
  // The outputs and the summary, once the frames are run; the exit status.
  int Finish() {
    progress_.Clear();
    host_errors_.Flush();
    const double wall = std::chrono::duration<double>(Clock::now() - started_at_).count();
    if (StopSignal() && !options_.window) return Stopped();
    if (!WriteOutputs()) return status_;
    WriteSummary(wall);
    return kExitOk;
  }

  // The X connection is lost (the window killed, the server gone): the run
  // ends as a closed window does, from Xlib's handler and without the window,
  // so nothing is left to unwind but the temporaries.
  [[noreturn]] void EndWithoutDisplay() {
    const int status = Finish();
    files_.Discard();
    std::_Exit(WithStandardStreamsWritten(status, out_, err_));
  }

  // A stop signal ends the run at the end of a frame with nothing written.
  int Stopped() {
    progress_.Clear();
    encoders_.reset();  // the jobs running end before the files they write are removed
    files_.Discard();
    const int signalNumber = StopSignal();
    err_ << "hyplay: " << StopSignalName(signalNumber) << ": stopped "
         << (started_ ? "after " + std::to_string(frame_) + " of " +
                            (unlimited_ ? std::string("unlimited") : std::to_string(frames_)) + " frames"
                      : std::string("before the first frame"))
         << "; no output written\n";
    return 128 + signalNumber;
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

  // An output that could not be written ends the run as bad input, whichever it is.
  bool CannotWriteTo(const std::string& destination, int errorNumber) {
    return Fail(kExitBadInput, CannotWrite(destination, errorNumber));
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
    const std::pair<const char*, const std::string&> outputs[] = {{"--trace", options_.trace},
                                                                  {"--plot", options_.plot},
                                                                  {"--gif", options_.gif},
                                                                  {"--video", options_.video},
                                                                  {"--record", options_.record}};
    std::string error;
    if (!options_.video.empty() && !VideoFormatOf(options_.video))
      return Fail(kExitBadInput, NotAVideoName(options_.video));
    for (const auto& [option, path] : outputs)
      if (!path.empty() && !claims_.Claim(option, path, error)) return Fail(kExitBadInput, error);
    return true;
  }

  // Nor on a picture's name, once the frame count tells which are written.
  bool CheckPictures() {
    std::string error;
    return claims_.ClaimPictures("--out", *pngs_, error) || Fail(kExitBadInput, error);
  }

  // A video's frame rate comes from the frame time, once the scene has given it.
  bool CheckVideo() {
    if (options_.video.empty()) return true;
    const FrameDuration duration = FrameDurationOf(scene_.frameTimeMs);
    if (duration.num > 0 && duration.den > 0) return true;
    std::ostringstream line;
    line << options_.video << ": a video needs a frame time from " << kShortestFrameMs << " to " << kLongestFrameMs
         << " ms, found " << scene_.frameTimeMs << " ms";
    return Fail(kExitBadInput, line.str());
  }

  // The plug-ins, then the scene with the command line's overrides.
  bool Load() {
    std::string error;
    if (!LoadPlugins(options_.plugins, context_, plugins_, error)) return Fail(kExitBadInput, error);
    if (!LoadScene(options_.scene, context_, scene_, error, options_.maxSceneBytes)) return Fail(kExitBadInput, error);
    WriteWarnings();
    ApplyOverrides();
    // A window runs until it is closed unless a frame count is given.
    unlimited_ = options_.window && !options_.frames;
    frames_ = options_.frames ? *options_.frames : scene_.frames;
    first_ = std::min(options_.firstFrame.value_or(0), frames_);
    pngs_.emplace(options_.outDir, options_.pngEvery, frames_ - 1, options_.pngLevel, options_.firstFrame);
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
    if (options_.frameTimeMs) scene_.frameTimeMs = *options_.frameTimeMs;
    if (options_.width) scene_.width = *options_.width;
    if (options_.height) scene_.height = *options_.height;
  }

  // The picture directory comes first: the other outputs may be written into it.
  bool MakePictureDirectory() {
    const std::string error = pngs_->Wanted() ? pngs_->MakeDirectory() : std::string();
    return error.empty() || Fail(kExitBadInput, error);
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
    if (!options_.window && !pngs_->Wanted() && options_.gif.empty() && options_.video.empty()) return true;
    if (options_.window) gl_ = std::make_unique<WindowGlContext>("hyplay - " + options_.scene);
    else gl_ = std::make_unique<HeadlessGlContext>();
    const std::string error = gl_->Create(scene_.width, scene_.height);
    if (!error.empty()) return Fail(kExitFailure, error);
    device_ = std::make_unique<GlDevice>(gl_->Width(), gl_->Height());
    if (const std::string failed = device_->Open(); !failed.empty()) return Fail(kExitFailure, failed);
    context_.RenderContext().SetDevice(device_.get());
    device_->SetModels(&scene_.models);
    device_->SetGround(scene_.ground);
    if (!OpenOverlay()) return false;
    if (!options_.window) return true;
    pump_ = std::make_unique<InputPump>();
    FindMouseReaders();
    return OpenHud();
  }

  // What is drawn over the pictures: asked for on the command line, or shown in the window by its keys.
  bool OpenOverlay() {
    const OverlayChoice choice{options_.director, options_.guides, options_.caption};
    if (!options_.window && !choice.Any()) return true;
    overlay_ = std::make_unique<PictureOverlay>(context_);
    if (const std::string error = overlay_->Open(choice); !error.empty()) return Fail(kExitFailure, error);
    overlay_->SetFrameTime(scene_.frameTimeMs);
    device_->SetOverlay(overlay_.get());
    return true;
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
    overlay_controls_.emplace(*overlay_);
    pump_->SetFilter(
        [this](const SDL_Event& event) { return hud_->TakeEvent(event) || overlay_controls_->TakeEvent(event); });
    observers_.Add(hud_.get());
    if (options_.watch) watch_.emplace(options_.scene);
    return true;
  }

  bool OpenGif() {
    if (options_.gif.empty()) return true;
    const std::string error = gif_.Open(options_.gif, gl_->Width(), gl_->Height(),
                                        {options_.gifEvery, options_.gifFps, options_.gifDelayMs}, scene_.frameTimeMs);
    return error.empty() || Fail(kExitBadInput, error);
  }

  bool OpenVideo() {
    if (options_.video.empty()) return true;
    const std::string error =
        video_.Open(options_.video, files_, gl_->Width(), gl_->Height(), scene_.frameTimeMs, options_.videoQuality);
    return error.empty() || Fail(kExitBadInput, error);
  }

  void StartScene() {
    if (!options_.trace.empty()) observers_.Add(&trace_);
    if (!options_.plot.empty()) {
      plot_.SetViewSource(&context_.RenderContext());
      plot_.SetFrameTime(scene_.frameTimeMs);
      observers_.Add(&plot_);
    }
    BeginScene();
  }

  // The viewport, the active camera and the observers (from the range's
  // first frame on); then the scene becomes the active one and starts from
  // its beginning.
  void BeginScene() {
    FitViewport();
    context_.RenderContext().SetActiveCamera(scene_.activeCamera);
    if (first_ > 0) context_.RenderContext().SetDevice(nullptr);  // nothing drawn before the range
    else if (!observers_.Empty()) context_.SetObserver(&observers_);
    context_.SendMessageToAll(HYMSG_SCENEACTIVATED);
    context_.SendMessageToAll(HYMSG_RESET);
  }

  // The viewport fills the framebuffer: the window's drawable, or the scene's size.
  void FitViewport() {
    const int width = gl_ ? gl_->Width() : scene_.width, height = gl_ ? gl_->Height() : scene_.height;
    context_.RenderContext().SetViewRect({0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)});
  }

  // The frame a range starts at: from it on, the frames are drawn and
  // written, and the trace and the plot take them.
  void StartOutputs() {
    if (device_) context_.RenderContext().SetDevice(device_.get());
    if (!observers_.Empty()) context_.SetObserver(&observers_);
  }

  // --- Every frame ---

  // With the display: a restart, a changed scene file or a save asked for
  // since the last frame. Returns whether the scene runs a frame now.
  bool Live() {
    const bool restart = hud_->TakeRestart();
    if (restart || (watch_ && watch_->Changed())) Reload();
    if (const std::optional<int> frame = hud_->TakeSeek()) Seek(*frame);
    if (hud_->TakeSave()) SaveEdits();
    for (const Hud::Edit& edit : hud_->TakeEdits()) {
      std::string error;
      edits_.Submit(scene_, context_, edit.behavior, edit.setting, edit.name, edit.text, error);
      hud_->FieldError(edit, error);
    }
    const bool run = hud_->TakeFrame();
    if (run && timeline_) GoOnFromSeek();
    return run;
  }

  // The run goes on from the frame chosen: what came after it is gone, and
  // the keys the replay left down are let go with the window's next input.
  void GoOnFromSeek() {
    timeline_.reset();
    release_keys_ = true;
  }

  // A key down that the user does not hold (the replay pressed it) is let go,
  // as window input, so no key stays stuck down and the recording says so.
  void ReleaseKeysNotHeld() {
    for (int dik = 1; dik < HyInputManager::kKeyCount; ++dik) {
      if (!context_.Input().IsKeyDown(dik) || pump_->Held(dik)) continue;
      context_.Input().SetKeyDown(dik, false);
      InputChange change;
      change.kind = InputChange::Kind::KeyUp;
      change.key = dik;
      changes_.push_back(change);
    }
  }

  // The paused display's frame slider: builds the scene again from the text
  // it was loaded from and plays it, without showing it, to the chosen frame
  // with the edits and the window's input of the run so far at the frames they
  // came (as a recording replays them), so the frame is the one the run had
  // there. Until the run goes on, another frame up to the furthest reached can
  // be chosen; once it goes on, the input and edits after the chosen frame
  // are dropped (from the recording and from the edits Ctrl+S saves).
  void Seek(int target) {
    if (!timeline_) timeline_ = Timeline{recorded_, edits_.Applied(), context_.FrameNumber()};
    // Frame 0 has no picture yet: the first frame is the earliest to go to.
    target = std::clamp(target, std::min(1, timeline_->end), timeline_->end);
    const auto before = [target](const Json& events) {
      Json kept = Json::array();
      for (const Json& event : events)
        if (event.value("frame", 0) < target) kept.push_back(event);
      return kept;
    };
    Json events = before(timeline_->events);
    const Json original = scene_.document;
    const std::string text = RecordedScene(scene_, scene_.frames, events).dump();
    // What loaded once may not again (a model file gone since): the running scene then stays.
    if (std::string error; !TryLoad(text, error)) {
      hud_status_.note = OneLine(error);
      return;
    }
    Rebuild(text);
    scene_.document = original;  // the recording and the saved copy add the events again
    recorded_ = std::move(events);
    edits_.Restore(before(timeline_->edits));
    // Only the chosen frame is drawn: the frames before it change nothing a device shows later.
    context_.RenderContext().SetDevice(nullptr);
    while (context_.FrameNumber() < target) {
      if (context_.FrameNumber() == target - 1) context_.RenderContext().SetDevice(device_.get());
      ApplySceneEvents();
      ApplyModelAnimations(scene_.models, context_.FrameNumber() * static_cast<double>(scene_.frameTimeMs));
      ApplySceneTracks(scene_.tracks, context_.FrameNumber());
      RunHostFrame();
    }
    context_.RenderContext().SetDevice(device_.get());
    if (target > 0) {
      device_->ReadPixels(image_);
      hud_->SetBackdrop(image_);
    }
    hud_status_.note = "played again to frame " + std::to_string(target);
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
    if (!error.empty() || !ReadSceneFile(options_.scene, text, error, options_.maxSceneBytes) ||
        !TryLoad(text, error)) {
      if (error != hud_status_.error) {
        progress_.Clear();
        err_ << "hyplay: " << OneLine(error) << "; not reloaded, the running scene plays on\n";
      }
      hud_status_.error = error;
      return;
    }
    timeline_.reset();
    Rebuild(text);
    WriteWarnings();
    hud_status_.note = "loaded " + options_.scene + " again";
  }

  // The scene built from text (which loads) in place of the running one, from its frame 0.
  void Rebuild(const std::string& text) {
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
    plot_.SetViewSource(&context_.RenderContext());
    plot_.SetFrameTime(scene_.frameTimeMs);
    context_.RenderContext().SetDevice(device_.get());
    device_->SetModels(&scene_.models);  // the old models' textures go
    device_->SetGround(scene_.ground);
    if (overlay_) overlay_->SetFrameTime(scene_.frameTimeMs);
    FindMouseReaders();
    next_event_ = 0;
    recorded_ = Json::array();
    edits_.Clear();
    hud_->SceneChanged();
    hud_status_ = {};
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
    // The director's view takes the mouse for itself.
    pump_->SetMouseWanted(!overlay_->Choice().director &&
                          std::any_of(mouse_readers_.begin(), mouse_readers_.end(), [this](const HyBehavior* b) {
                            return HyBehaviorHost::AnyInputActive(*b) ||
                                   context_.LastResult(*b) == HYBR_ACTIVATENEXTFRAME;
                          }));
    if (std::exchange(release_keys_, false)) ReleaseKeysNotHeld();
    if (!pump_->Poll(context_.Input(), &changes_)) return false;
    if (gl_->FollowSize()) {
      device_->SetSize(gl_->Width(), gl_->Height());
      FitViewport();
    }
    AppendInputEvents(context_.FrameNumber(), changes_, recorded_);
    return true;
  }

  // Writes the frame's PNG, GIF frame and video frame when they are due (for
  // a frame the scene ran), draws the display over it, then shows it.
  bool ShowFrame(bool ran = true) {
    const bool png = ran && pngs_->Due(frame_), gifFrame = ran && gif_.Due(frame_), video = ran && video_.IsOpen();
    if (png || gifFrame || video) {
      if (!encoders_) StartEncoders();
      std::shared_ptr<RgbaImage> picture = encoders_->Buffer();
      device_->ReadPixels(*picture);
      std::string error;
      if (png) error = pngs_->Write(frame_, picture, files_, *encoders_);
      if (error.empty() && gifFrame) error = gif_.Add(frame_, picture, *encoders_);
      if (error.empty() && video) error = video_.Add(picture, *encoders_);
      if (!error.empty()) return Fail(kExitBadInput, error);
    }
    if (hud_) DrawHud(ran);
    gl_->Present();
    return true;
  }

  // The workers, and how many pictures may wait for them: a job or two beyond
  // the threads keeps them busy while one appends to the GIF, and at most
  // kWaitingPictureBytes of pictures wait (a large frame gets fewer workers).
  void StartEncoders() {
    constexpr std::size_t kWaitingPictureBytes = std::size_t{1} << 30;
    const std::size_t picture = std::max<std::size_t>(
        1, static_cast<std::size_t>(gl_->Width()) * static_cast<std::size_t>(gl_->Height()) * 5);  // RGBA, indices
    const std::size_t threads = static_cast<std::size_t>(options_.jobs.value_or(UsableCpus()));
    const std::size_t depth = std::clamp<std::size_t>(kWaitingPictureBytes / picture, 2, threads + 2);
    encoders_.emplace(static_cast<int>(std::min(threads, depth)), depth);
  }

  void DrawHud(bool ran) {
    // The last frame run stays under the display while paused.
    if (ran && hud_->Paused()) {
      device_->ReadPixels(image_);
      hud_->SetBackdrop(image_);
    }
    hud_status_.frame = context_.FrameNumber();
    hud_status_.lastFrame = timeline_ ? timeline_->end : context_.FrameNumber();
    hud_status_.frameTimeMs = scene_.frameTimeMs;
    hud_status_.edits = static_cast<int>(edits_.Applied().size());
    hud_->Draw(context_, scene_, hud_status_, ran);
    hud_->ServeTestCommands(hud_status_);  // after drawing: the state tells of the frame drawn
  }

  // A window plays in real time, one frame per frame time; a headless run
  // goes as fast as it can and shows its progress on a terminal.
  void KeepPace() {
    if (options_.window) {
      deadline_ +=
          std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(scene_.frameTimeMs));
      std::this_thread::sleep_until(deadline_);
    } else if (options_.progress && frames_ > 0) {
      progress_.Update(frame_ + 1, frames_);
    }
  }

  // --- The end ---

  // Finishes every output, then renames them all into place.
  bool WriteOutputs() {
    if (!options_.trace.empty()) {
      if (!trace_stream_.Drain()) return CannotWriteTo(options_.trace, trace_stream_.Error());
    }
    if (!options_.plot.empty() && !WritePlot()) return false;
    if (!options_.record.empty() && !WriteRecording()) return false;
    std::string error;
    if (encoders_ && !(error = encoders_->Finish()).empty()) return Fail(kExitBadInput, error);
    if (gif_.IsOpen() && !(error = gif_.Finish()).empty()) return Fail(kExitBadInput, error);
    if (video_.IsOpen() && !(error = video_.Finish()).empty()) return Fail(kExitBadInput, error);
    pngs_->Finish();
    if (!files_.Commit(error)) return Fail(kExitBadInput, error);
    return true;
  }

  bool WritePlot() {
    FdStream svg(plot_fd_);
    plot_.WriteSvg(svg, std::filesystem::path(options_.scene).filename().string());
    return svg.Drain() || CannotWriteTo(options_.plot, svg.Error());
  }

  void RunHostFrame() {
    in_frame_ = true;
    context_.RunFrame(scene_.frameTimeMs);
    in_frame_ = false;
  }

  // The frames the outputs hold. The X connection may be lost while the host
  // draws a frame, after the trace and the plot took the frame's end but
  // before the host counted it: that frame has run, and counts everywhere.
  int FramesRun() const {
    const int counted = context_.FrameNumber();
    return in_frame_ && observers_.LastFrameEnded() == counted ? counted + 1 : counted;
  }

  // The scene with the frames played and the window's input as events.
  bool WriteRecording() {
    const Json document = RecordedScene(scene_, FramesRun(), std::move(recorded_));
    FdStream file(record_fd_);
    file << document.dump(2) << "\n";
    return file.Drain() || CannotWriteTo(options_.record, file.Error());
  }

  // One line: frames, scene time and wall time, the scene's size, host errors
  // and the files written.
  void WriteSummary(double wallSeconds) {
    std::string wrote;
    const auto add = [&](const std::string& what) { wrote += (wrote.empty() ? "; wrote " : ", ") + what; };
    if (!options_.trace.empty()) add(options_.trace);
    if (!options_.plot.empty()) add(options_.plot);
    if (!options_.record.empty()) add(options_.record);
    if (const int pngs = pngs_->Written())
      add(std::to_string(pngs) + (pngs == 1 ? " PNG" : " PNGs") + " in " + options_.outDir);
    if (!options_.gif.empty()) add(options_.gif);
    if (!options_.video.empty()) add(options_.video);
    // The summary keeps out of an output written to standard output.
    const bool taken = NamesStandardOutput(options_.trace) || NamesStandardOutput(options_.plot) ||
                       NamesStandardOutput(options_.gif) || NamesStandardOutput(options_.video) ||
                       NamesStandardOutput(options_.record);
    (taken ? err_ : out_) << "hyplay: " << options_.scene << ": " << frame_ << " frames of " << scene_.frameTimeMs
                          << " ms (" << Seconds(frame_ * static_cast<double>(scene_.frameTimeMs) / 1000.0)
                          << " of scene time)"
                          << (first_ > 0 ? ", written from frame " + std::to_string(first_) : std::string()) << " in "
                          << Seconds(wallSeconds) << "; " << context_.Behaviors().size() << " behaviors, "
                          << context_.Scene().Objects().size() << " objects; " << logged_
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
  OutputClaims claims_{options_.scene, "the scene being played"};

  // Declared in the order they are needed, so they go in the reverse order:
  // the plug-ins are unloaded before the context goes, the temporary files
  // are removed after the streams writing them are closed.
  HyHostContext context_;
  std::vector<LoadedPlugin> plugins_;
  Scene scene_;
  bool unlimited_ = false;  // a window without a frame count: until it is closed
  int frames_ = 0;
  int first_ = 0;                  // --frames A:B: the first frame drawn and written (A)
  std::optional<PngFrames> pngs_;  // once the frame count is known
  OutputFiles files_;
  FdStream trace_stream_;
  int plot_fd_ = -1, record_fd_ = -1;
  std::unique_ptr<GlContext> gl_;
  std::unique_ptr<GlDevice> device_;
  std::unique_ptr<PictureOverlay> overlay_;          // with a window or an overlay asked for
  std::optional<OverlayControls> overlay_controls_;  // with a window
  std::unique_ptr<InputPump> pump_;
  std::unique_ptr<Hud> hud_;  // with a window
  HudStatus hud_status_;
  std::optional<SceneWatch> watch_;  // with --watch
  SceneEdits edits_;
  std::vector<const HyBehavior*> mouse_readers_;  // the instances whose block reads the mouse
  GifFrames gif_;
  VideoFrames video_;
  // Encoding the pictures, from the first one; gone before the GIF, the video and the files they write.
  std::optional<EncodeQueue> encoders_;
  TraceWriter trace_{trace_stream_, context_, scene_, options_.traceLocals};
  PlotRecorder plot_{context_.Scene()};
  ObserverList observers_;

  Json recorded_ = Json::array();  // the window's input as scene events
  // The run as it was when the frame slider was first used while paused:
  // its recorded events, its edits and its frame.
  struct Timeline {
    Json events, edits;
    int end = 0;
  };
  std::optional<Timeline> timeline_;
  bool release_keys_ = false;  // the run goes on after the slider was used
  bool in_frame_ = false;      // the host is running a frame
  std::vector<InputChange> changes_;
  RgbaImage image_;       // read into again for every picture written
  bool started_ = false;  // the frame loop has begun
  int frame_ = 0;         // frames run so far
  std::size_t next_event_ = 0;
  Clock::time_point started_at_;  // when the first frame began
  Clock::time_point deadline_;    // with a window: when the frame just run should end
};

}  // namespace

int WithStandardStreamsWritten(int status, std::ostream& out, std::ostream& err) {
  // A stream that failed before has left errno as its failed write set it.
  if (out) {
    errno = 0;
    out.flush();
  }
  if (!out && status == kExitOk) {
    err << "hyplay: " << CannotWrite("-", errno ? errno : EIO) << "\n";
    status = kExitBadInput;
  }
  err.flush();
  return !err && status == kExitOk ? kExitBadInput : status;
}

int RunScene(const RunOptions& options, std::ostream& out, std::ostream& err) {
  return SceneRun(options, out, err).Play();
}
