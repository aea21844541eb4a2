// A run's PNG frames in a directory of their own, "frame_NNNNNN.png": which
// frames are written (every K frames, or only the last), each reserved among
// the run's outputs as it is handed on and compressed on a worker, and, once the run has succeeded, the
// pictures an earlier run left there removed so the two are not mixed: all of
// them, or for a range of a run (--frames A:B) only those of its frames, so
// ranges written into one directory, at once or one after another, join.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "player/output/Image.h"

class EncodeQueue;
class OutputFiles;

class PngFrames {
 public:
  // Pictures go to dir (none when it is empty): one every `every` frames, or
  // without it only frame last_frame. level: zlib's, 0 to 9. A range of a
  // run writes none before its first frame, under the whole run's numbers.
  PngFrames(std::string dir, std::optional<int> every, int lastFrame, int level,
            std::optional<int> rangeFirst = std::nullopt)
      : dir_(std::move(dir)), every_(every), range_first_(rangeFirst), last_frame_(lastFrame), level_(level) {}

  bool Wanted() const { return !dir_.empty(); }
  const std::string& Directory() const { return dir_; }
  // The file the picture of a frame goes to.
  std::string NameOf(int frame) const;
  bool Due(int frame) const;
  // The frame whose picture would be written to path, or -1: an output of
  // another option must not be given that name.
  int FrameNamed(const std::string& path) const;

  // Makes the directory; returns an empty string or the error line.
  std::string MakeDirectory() const;
  // Reserves the frame's picture among the outputs and hands its writing to
  // the queue; an empty string or the error line (this one's or, as the
  // queue reports them, an earlier job's).
  std::string Write(int frame, std::shared_ptr<const RgbaImage> image, OutputFiles& files, EncodeQueue& queue);
  // Before the outputs are committed: the earlier run's pictures go.
  void Finish() const;
  int Written() const { return written_; }

 private:
  std::string dir_;
  std::optional<int> every_;
  std::optional<int> range_first_;
  int last_frame_;
  int level_;
  int written_ = 0;
};
