// A run's video (--video): every frame drawn, converted to the encoder's
// pictures on any worker and encoded in frame order through a VideoWriter,
// into a file reserved among the run's outputs (a temporary renamed into
// place when the run succeeds, or a stream written in place).
#pragma once

#include <memory>
#include <string>

#include "player/output/Image.h"
#include "player/output/VideoWriter.h"

class EncodeQueue;
class OutputFiles;

class VideoFrames {
 public:
  // Starts the video at path, width x height, a frame every frameMs, at
  // --video-quality quality; the file is added to files. Returns an empty
  // string or the error line.
  std::string Open(const std::string& path, OutputFiles& files, int width, int height, float frameMs, int quality);
  bool IsOpen() const { return writer_ && writer_->IsOpen(); }
  // Hands the next frame's picture to the queue: an empty string or the
  // error line (as the queue reports them, an earlier job's).
  std::string Add(std::shared_ptr<const RgbaImage> image, EncodeQueue& queue);
  // Once the queue has finished: ends the video. An empty string or the error line.
  std::string Finish();

 private:
  // The error line for what the writer says failed.
  std::string Line(const std::string& failed) const;

  std::string path_;
  std::unique_ptr<VideoWriter> writer_;
};
