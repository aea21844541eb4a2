#include "player/Runner.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include <nlohmann/json.hpp>

#include "hy2/Hy2.h"
#include "player/GlContext.h"
#include "player/GlDevice.h"
#include "player/ImageOutput.h"
#include "player/JsonText.h"
#include "player/OutputFiles.h"
#include "player/Plot.h"
#include "player/Plugins.h"
#include "player/Record.h"
#include "player/Scene.h"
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

std::string Seconds(double seconds) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f s", seconds);
  return buffer;
}

}  // namespace

int RunScene(const RunOptions& options, std::ostream& out, std::ostream& err) {
  bool progress_shown = false;
  const auto clear_progress = [&] {
    if (progress_shown) err << "\r\033[K" << std::flush;
    progress_shown = false;
  };
  const auto fail = [&](int status, const std::string& message) {
    clear_progress();
    err << "hyplay: " << OneLine(message) << "\n";
    return status;
  };

  HyContext context;
  int logged = 0;
  context.Log().SetSink([&](const std::string& line) {
    clear_progress();
    err << "hyplay: " << line << "\n";
    ++logged;
  });
  std::vector<LoadedPlugin> plugins;  // after the context: unloaded before it goes
  std::string error;
  if (!LoadPlugins(options.plugins, context, plugins, error)) return fail(kExitBadInput, error);

  Scene scene;
  if (!LoadScene(options.scene, context, scene, error)) return fail(kExitBadInput, error);
  if (options.frame_time_ms) scene.frame_time_ms = *options.frame_time_ms;
  if (options.width) scene.width = *options.width;
  if (options.height) scene.height = *options.height;
  // A window runs until it is closed unless a frame count is given.
  const bool unlimited = options.window && !options.frames;
  const int frames = options.frames ? *options.frames : scene.frames;

  const bool pictures = !options.out_dir.empty();
  // The picture directory comes first: the other outputs may be written into it.
  if (pictures) {
    std::error_code ec;
    std::filesystem::create_directories(options.out_dir, ec);
    if (ec || !std::filesystem::is_directory(options.out_dir))
      return fail(kExitBadInput, options.out_dir + ": cannot make the output directory" +
                                     (ec ? " (" + ec.message() + ")" : std::string()));
  }

  // Every output is reserved before the run, so an unwritable one costs nothing.
  OutputFiles files;
  std::ofstream trace_stream, plot_check;
  std::string plot_temp, record_temp;
  if (!options.trace.empty()) {
    const std::string temp = files.Add(options.trace, error);
    if (temp.empty()) return fail(kExitBadInput, error);
    trace_stream.open(temp, std::ios::binary);
    if (!trace_stream) return fail(kExitBadInput, options.trace + ": cannot write");
  }
  if (!options.plot.empty() && (plot_temp = files.Add(options.plot, error)).empty())
    return fail(kExitBadInput, error);
  if (!options.record.empty() && (record_temp = files.Add(options.record, error)).empty())
    return fail(kExitBadInput, error);
  // OpenGL only when something is to be seen; otherwise the host's recording device.
  std::unique_ptr<GlContext> gl;
  std::unique_ptr<GlDevice> device;
  std::unique_ptr<InputPump> pump;
  if (options.window || pictures || !options.gif.empty()) {
    if (options.window) gl = std::make_unique<WindowGlContext>("hyplay - " + options.scene);
    else gl = std::make_unique<HeadlessGlContext>();
    error = gl->Create(scene.width, scene.height);
    if (!error.empty()) return fail(kExitFailure, error);
    device = std::make_unique<GlDevice>(scene.width, scene.height);
    context.RenderContext().SetDevice(device.get());
    if (options.window) pump = std::make_unique<InputPump>();
  }
  GifWriter gif;
  const int gif_every = options.png_every ? *options.png_every
                                          : std::max(1, static_cast<int>(std::lround(kGifIntervalMs /
                                                                                     std::max(scene.frame_time_ms, 1.0f))));
  if (!options.gif.empty()) {
    error = gif.Open(options.gif, scene.width, scene.height, scene.frame_time_ms * static_cast<float>(gif_every));
    if (!error.empty()) return fail(kExitBadInput, error);
  }
  context.RenderContext().SetViewRect({0.0f, 0.0f, static_cast<float>(scene.width), static_cast<float>(scene.height)});
  context.RenderContext().SetActiveCamera(scene.active_camera);

  TraceWriter trace(trace_stream, context, scene);
  PlotRecorder plot(context.Scene());
  ObserverList observers;
  if (!options.trace.empty()) observers.Add(&trace);
  if (!options.plot.empty()) observers.Add(&plot);
  if (!observers.Empty()) context.SetObserver(&observers);

  // The scene becomes the active one, then starts from its beginning.
  context.SendMessageToAll(HYMSG_SCENEACTIVATED);
  context.SendMessageToAll(HYMSG_RESET);

  Json recorded = Json::array();
  std::vector<InputChange> changes;
  RgbaImage image;  // read into again for every picture written
  int pngs = 0;
  int frame = 0;
  std::size_t next_event = 0;
  const auto started = Clock::now();
  auto next_progress = started + kProgressAfter;
  auto deadline = started;
  const auto frame_duration = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double, std::milli>(scene.frame_time_ms));
  for (; unlimited || frame < frames; ++frame) {
    // The scene's events first, then the window's input, as a replay applies them.
    for (; next_event < scene.events.size() && scene.events[next_event].frame <= context.FrameNumber(); ++next_event)
      ApplySceneEvent(scene.events[next_event], scene, context);
    if (pump) {
      changes.clear();
      if (!pump->Poll(context.Input(), &changes)) break;
      AppendInputEvents(context.FrameNumber(), changes, recorded);
    }
    context.RunFrame(scene.frame_time_ms);
    if (device) {
      const bool png = pictures && (options.png_every ? frame % *options.png_every == 0 : frame == frames - 1);
      const bool gif_frame = gif.IsOpen() && frame % gif_every == 0;
      if (png || gif_frame) {
        device->ReadPixels(image);
        if (png) {
          const std::string temp = files.Add(PngName(options.out_dir, frame), error);
          if (temp.empty() || !(error = WritePng(temp, image)).empty()) return fail(kExitBadInput, error);
          ++pngs;
        }
        if (gif_frame && !(error = gif.AddFrame(image)).empty()) return fail(kExitBadInput, error);
      }
      gl->Present();
    }
    if (options.window) {
      // A window plays in real time, one frame per frame time.
      deadline += frame_duration;
      std::this_thread::sleep_until(deadline);
    } else if (options.progress && frames > 0) {
      const auto now = Clock::now();
      if (now >= next_progress) {
        err << "\rhyplay: frame " << frame + 1 << "/" << frames << " (" << (100LL * (frame + 1)) / frames << "%)"
            << std::flush;
        progress_shown = true;
        next_progress = now + kProgressEvery;
      }
    }
  }
  clear_progress();
  const double wall = std::chrono::duration<double>(Clock::now() - started).count();

  if (!options.trace.empty()) {
    trace_stream.close();
    if (!trace_stream) return fail(kExitBadInput, options.trace + ": cannot write");
  }
  if (!options.plot.empty()) {
    std::ofstream svg(plot_temp, std::ios::binary);
    plot.WriteSvg(svg, std::filesystem::path(options.scene).filename().string());
    svg.close();
    if (!svg) return fail(kExitBadInput, options.plot + ": cannot write");
  }
  if (!options.record.empty()) {
    const Json document = RecordedScene(scene, frame, std::move(recorded));
    std::ofstream file(record_temp, std::ios::binary);
    file << document.dump(2) << "\n";
    file.close();
    if (!file) return fail(kExitBadInput, options.record + ": cannot write");
  }
  if (gif.IsOpen() && !(error = gif.Finish()).empty()) return fail(kExitBadInput, error);
  if (!files.Commit(error)) return fail(kExitBadInput, error);

  std::string wrote;
  const auto add = [&](const std::string& what) { wrote += (wrote.empty() ? "; wrote " : ", ") + what; };
  if (!options.trace.empty()) add(options.trace);
  if (!options.plot.empty()) add(options.plot);
  if (!options.record.empty()) add(options.record);
  if (pngs) add(std::to_string(pngs) + (pngs == 1 ? " PNG" : " PNGs") + " in " + options.out_dir);
  if (!options.gif.empty()) add(options.gif);
  out << "hyplay: " << options.scene << ": " << frame << " frames of " << scene.frame_time_ms << " ms ("
      << Seconds(frame * static_cast<double>(scene.frame_time_ms) / 1000.0) << " of scene time) in " << Seconds(wall)
      << "; " << context.Behaviors().size() << " behaviors, " << context.Scene().Objects().size() << " objects; "
      << logged << (logged == 1 ? " host error" : " host errors") << wrote << "\n";
  return kExitOk;
}
