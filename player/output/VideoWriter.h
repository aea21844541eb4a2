// Writing a video through FFmpeg's libraries: H.264 (libx264) in MP4 or VP9
// (libvpx-vp9) in WebM. Pictures are converted to the encoder's 4:2:0 frames
// on any thread (Convert), then encoded and written one after another, in
// order (Encode). The encoders run with fixed settings and a fixed number of
// threads, so the same pictures give the same bytes on the same machine
// whatever CPUs the run has.
//
// The writer lives in libhyplay-video.so, beside hyplay, loaded only by a run
// that writes a video (see VideoLibrary): FFmpeg brings a hundred libraries
// that every other run would otherwise load at its start.
#pragma once

#include <memory>
#include <string>

#include "player/output/Image.h"
#include "player/output/VideoFormats.h"

// A picture converted for the encoder (opaque: FFmpeg's frame).
struct VideoFrame;

class VideoWriter {
 public:
  virtual ~VideoWriter() = default;  // an unfinished video is abandoned (its file is the caller's)

  // Each step returns an empty string or what failed ("cannot encode a
  // frame (Invalid argument)"); after a failure the writer is closed.
  // Starts the video of the format on fd, which stays the caller's. Pictures
  // of any size are scaled to width x height; crf is the encoder's quality
  // factor (see CrfOf).
  virtual std::string Open(int fd, const VideoFormat& format, int width, int height, FrameDuration duration,
                           int crf) = 0;
  // The picture as the encoder takes it, scaled to the video's size if it
  // differs; safe on any thread once Open has succeeded. Null when memory
  // runs out.
  virtual std::shared_ptr<VideoFrame> Convert(const RgbaImage& image) const = 0;
  // Encodes the next frame and writes what the encoder gives back.
  virtual std::string Encode(const std::shared_ptr<VideoFrame>& frame) = 0;
  // Encodes what the encoder holds back and ends the file.
  virtual std::string Finish() = 0;
  virtual bool IsOpen() const = 0;
  // The system's reason (errno) for the first write to fd that failed, or 0.
  virtual int WriteError() const = 0;
};

// libhyplay-video.so's one entry point: a new writer, owned by the caller.
extern "C" VideoWriter* HyplayNewVideoWriter();
