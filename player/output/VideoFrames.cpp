/*
 * Carries a run's pictures from the drawing side to the video file, through a queue that splits
 * each one into a conversion and an encoding. Open must succeed before Add, and Finish comes after
 * the queue's jobs are done. The jobs use this object and its writer, so both must outlive them.
 */
#include "player/output/VideoFrames.h"

#include "player/output/EncodeQueue.h"
#include "player/output/OutputFiles.h"
#include "player/output/VideoLibrary.h"

std::string VideoFrames::Open(const std::string& path, OutputFiles& files, int width, int height, float frameMs,
                              int quality) {
  path_ = path;
  const VideoFormat* format = VideoFormatOf(path);
  if (!format) return NotAVideoName(path);
  std::string error;
  // The writer is made before the file is added, so a missing library leaves no output reserved.
  if (!(writer_ = NewVideoWriter(error))) return error;
  const int fd = files.Add(path, error);
  if (fd < 0) return error;
  return Line(writer_->Open(fd, *format, width, height, FrameDurationOf(frameMs), CrfOf(*format, quality)));
}

std::string VideoFrames::Add(std::shared_ptr<const RgbaImage> image, EncodeQueue& queue) {
  // Converted on any worker, encoded in frame order.
  auto converted = std::make_shared<std::shared_ptr<VideoFrame>>();
  return queue.Submit(
      [this, converted, image = std::move(image)] {
        *converted = writer_->Convert(*image);
        // A null picture is not reported here; Encode turns it into the out-of-memory error.
        return std::string();
      },
      [this, converted] {
        std::string failed = writer_->Encode(*converted);
        converted->reset();  // the picture's memory goes now, not with the job
        return Line(failed);
      });
}

std::string VideoFrames::Finish() { return Line(writer_->Finish()); }

std::string VideoFrames::Line(const std::string& failed) const {
  if (failed.empty()) return {};
  if (writer_->WriteError()) return CannotWrite(path_, writer_->WriteError());
  return "cannot write " + path_ + ": " + failed;
}
