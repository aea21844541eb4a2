// A run writing pictures, beside drawing alone: frames of the tour drawn and
// read back at 640x360 and 1280x720, alone, with a PNG every frame, or with a
// GIF frame every frame, the pictures encoded on the run's workers (one a CPU
// the process may use) as `hyplay run --out DIR --png-every 1` and
// `hyplay run --gif FILE --gif-every 1` encode them. Time is a frame's, the
// encoders' back-pressure included; the last frames' encoding is waited for
// inside the loop's last iteration. Beside them, the pictures written as they
// were before, one after another on the frame loop; a video every frame, as
// `hyplay run --video FILE` writes it; and a GIF frame's quantising and the
// video encoders alone.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchHost.h"
#include "bench/TourRun.h"
#include "player/output/EncodeQueue.h"
#include "player/output/GifFrames.h"
#include "player/output/GifWriter.h"
#include "player/output/OutputFiles.h"
#include "player/output/PngFrames.h"
#include "player/output/PngWriter.h"
#include "player/output/VideoFrames.h"
#include "player/output/VideoLibrary.h"
#include "player/render/GlContext.h"
#include "player/render/GlDevice.h"
#include "player/scene/Scene.h"

namespace {

// The last two as pictures were written before: on the frame loop, the PNG at
// zlib's default level 6.
enum Pictures { kDrawOnly, kPngEveryFrame, kGifEveryFrame, kPngOnTheLoop, kGifOnTheLoop, kMp4, kWebm };

void BM_TourPictures(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = width * 9 / 16;
  const auto pictures = static_cast<Pictures>(state.range(1));
  HeadlessGlContext gl;
  if (const std::string error = gl.Create(width, height); !error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  GlDevice device(width, height);
  auto tour = std::make_unique<TourRun>(device, width, height);
  // The first frames build the shaders and the shadow map: off the clock.
  RgbaImage alone;
  for (int i = 0; i < 3; ++i) {
    tour->Frame();
    device.ReadPixels(alone);
  }
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("hy_picture_bench." + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    OutputFiles files;
    PngFrames pngs(dir.string(), 1, 0, kDefaultPngLevel);
    GifFrames gif;
    GifWriter loopGif;
    VideoFrames video;
    if (pictures == kMp4 || pictures == kWebm) {
      const std::string error = video.Open((dir / (pictures == kMp4 ? "run.mp4" : "run.webm")).string(), files, width,
                                           height, 20.0f, kDefaultVideoQuality);
      if (!error.empty()) BenchFail(error);
    }
    if (pictures == kGifEveryFrame || pictures == kGifOnTheLoop) {
      const std::string error = pictures == kGifEveryFrame
                                    ? gif.Open((dir / "run.gif").string(), width, height, {1, {}, {}}, 40.0f)
                                    : loopGif.Open((dir / "loop.gif").string(), width, height);
      if (!error.empty()) BenchFail(error);
    }
    const int threads = UsableCpus();
    EncodeQueue queue(threads, static_cast<std::size_t>(threads) + 2);
    int frame = 0;
    std::string error;
    for (auto _ : state) {
      if (!tour->Frame()) {
        state.PauseTiming();
        tour.reset();
        tour = std::make_unique<TourRun>(device, width, height);
        state.ResumeTiming();
        tour->Frame();
      }
      if (pictures == kDrawOnly || pictures >= kPngOnTheLoop) {
        device.ReadPixels(alone);
        benchmark::DoNotOptimize(alone.pixels.data());
        if (pictures == kPngOnTheLoop) error = WritePng((dir / "loop.png").string(), alone, 6);
        if (pictures == kGifOnTheLoop) error = loopGif.AddFrame(alone, 40.0);
      } else {
        std::shared_ptr<RgbaImage> picture = queue.Buffer();
        device.ReadPixels(*picture);
        error = pictures == kPngEveryFrame   ? pngs.Write(frame, picture, files, queue)
                : pictures == kGifEveryFrame ? gif.Add(frame, picture, queue)
                                             : video.Add(picture, queue);
      }
      ++frame;
      // The last frame waits for the encoders, on the clock.
      if (static_cast<benchmark::IterationCount>(frame) == state.max_iterations && error.empty()) {
        error = queue.Finish();
        if (error.empty() && video.IsOpen()) error = video.Finish();
      }
      if (!error.empty()) BenchFail(error);
    }
    if (error = queue.Finish(); !error.empty()) BenchFail(error);
    if (gif.IsOpen()) gif.Finish();
    if (loopGif.IsOpen()) loopGif.Finish();
    state.counters["fps"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["encoders"] =
        pictures == kPngEveryFrame || pictures == kGifEveryFrame || pictures >= kMp4 ? threads : 0;
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_TourPictures)
    ->ArgNames({"width", "pictures"})
    ->ArgsProduct({{640, 1280}, {kDrawOnly, kPngEveryFrame, kGifEveryFrame, kPngOnTheLoop, kGifOnTheLoop, kMp4, kWebm}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The CPU time of the whole process so far (every thread's, the encoders' own included), in seconds.
double ProcessCpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// count frames of the tour at width x height past its first cut, drawn once
// and read back; none, with the benchmark skipped, without a GL context.
std::vector<RgbaImage> TourFrames(benchmark::State& state, int width, int height, std::size_t count) {
  HeadlessGlContext gl;
  if (const std::string error = gl.Create(width, height); !error.empty()) {
    state.SkipWithError(error.c_str());
    return {};
  }
  GlDevice device(width, height);
  TourRun tour(device, width, height);
  for (int i = 0; i < 40; ++i) tour.Frame();
  std::vector<RgbaImage> frames(count);
  for (RgbaImage& picture : frames) {
    tour.Frame();
    device.ReadPixels(picture);
  }
  return frames;
}

// A GIF frame's colours alone: 30 frames of the tour, drawn once, each
// reduced to its own palette and dithered onto it on this thread, as a worker
// does for --gif.
void BM_GifQuantise(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = width * 9 / 16;
  const std::vector<RgbaImage> frames = TourFrames(state, width, height, 30);
  if (frames.empty()) return;
  std::size_t next = 0;
  for (auto _ : state) {
    const GifFrame frame = QuantiseGifFrame(frames[next++ % frames.size()]);
    if (!frame.quantised) BenchFail("cannot quantise a frame");
    benchmark::DoNotOptimize(frame.indices.data());
  }
}
BENCHMARK(BM_GifQuantise)->ArgName("width")->Arg(640)->Arg(1280)->Unit(benchmark::kMillisecond);

// The video encoders alone: 60 frames of the tour, drawn once, converted to
// 4:2:0 and encoded one after another on this thread (the encoder's own four
// threads beside it), into a file, as --video does on the workers. Time is a
// frame's; cpu_ms counts every thread's CPU a frame. The encoder's last frames
// are flushed and the file finished in the last iteration, on the clock.
void BM_VideoEncoder(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = width * 9 / 16;
  const bool mp4 = state.range(1) == 0;
  const std::vector<RgbaImage> frames = TourFrames(state, width, height, 60);
  if (frames.empty()) return;
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("hy_video_bench." + std::to_string(::getpid()) + (mp4 ? ".mp4" : ".webm"));
  std::string error;
  std::unique_ptr<VideoWriter> writer = NewVideoWriter(error);
  if (!writer) BenchFail(error);
  OutputFiles files;
  const int fd = files.Add(path.string(), error);
  if (fd < 0) BenchFail(error);
  const VideoFormat& format = *VideoFormatOf(path.string());
  error = writer->Open(fd, format, width, height, FrameDurationOf(20.0f), CrfOf(format, kDefaultVideoQuality));
  if (!error.empty()) BenchFail(error);
  std::size_t next = 0;
  const double cpuAtStart = ProcessCpuSeconds();
  for (auto _ : state) {
    error = writer->Encode(writer->Convert(frames[next++ % frames.size()]));
    if (error.empty() && static_cast<benchmark::IterationCount>(next) == state.max_iterations) error = writer->Finish();
    if (!error.empty()) BenchFail(error);
  }
  state.counters["cpu_ms"] = benchmark::Counter((ProcessCpuSeconds() - cpuAtStart) * 1e3 / static_cast<double>(next));
  struct stat written {};
  ::fstat(fd, &written);  // the temporary, not yet renamed
  state.counters["KiB_a_frame"] =
      benchmark::Counter(static_cast<double>(written.st_size) / 1024.0 / static_cast<double>(next));
  files.Discard();
}
BENCHMARK(BM_VideoEncoder)
    ->ArgNames({"width", "webm"})
    ->ArgsProduct({{640, 1280}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
