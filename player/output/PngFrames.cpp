/*
 * Writes chosen frames of a run as numbered PNG files in one directory. Due picks the frames,
 * Write opens each file and leaves encoding to a queue, and Finish clears numbered pictures out of
 * the directory. The name pattern ties these together: NameOf builds it, and FrameNamed and Finish
 * parse it back.
 */
#include "player/output/PngFrames.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>

#include "player/output/EncodeQueue.h"
#include "player/output/OutputFiles.h"
#include "player/output/PngWriter.h"

namespace {

// A name NameOf gives: "frame_", six digits (more only without a leading zero), ".png".
bool IsPngName(const std::string& name) {
  if (!name.starts_with("frame_") || !name.ends_with(".png")) return false;
  // The prefix and suffix can't overlap, so the name has at least 10 characters and the
  // subtraction can't wrap.
  const std::string digits = name.substr(6, name.size() - 10);
  return digits.size() >= 6 && (digits.size() == 6 || digits[0] != '0') &&
         std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); });
}

// The frame such a name stands for; -1 for any other name.
int FrameOfName(const std::string& name) {
  int frame = -1;
  if (!IsPngName(name)) return frame;
  const char* digits = name.data() + 6;
  const auto [end, ec] = std::from_chars(digits, name.data() + name.size() - 4, frame);
  // A number too large for int gives -1, though IsPngName accepts the name.
  return ec == std::errc() && end == name.data() + name.size() - 4 ? frame : -1;
}

}  // namespace

std::string PngFrames::NameOf(int frame) const {
  char name[32];
  std::snprintf(name, sizeof name, "frame_%06d.png", frame);
  return (std::filesystem::path(dir_) / name).string();
}

bool PngFrames::Due(int frame) const {
  // Multiples count from frame 0, not from the range's start: with every 10 and first 25, frame 30
  // is the first due. Without an interval, only the last frame is.
  return Wanted() && frame >= range_first_.value_or(0) && (every_ ? frame % *every_ == 0 : frame == last_frame_);
}

int PngFrames::FrameNamed(const std::string& path) const {
  if (!Wanted() || path == "-") return -1;
  const std::filesystem::path named = WhereLinksLead(path);
  const int frame = FrameOfName(named.filename().string());
  if (frame < 0 || !Due(frame)) return -1;
  // Links are resolved on both sides, so another route to the same directory still matches.
  return named.parent_path() == WhereLinksLead(dir_) ? frame : -1;
}

std::string PngFrames::MakeDirectory() const {
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  if (ec || !std::filesystem::is_directory(dir_))
    return dir_ + ": cannot make the output directory" + (ec ? " (" + ec.message() + ")" : std::string());
  return {};
}

std::string PngFrames::Write(int frame, std::shared_ptr<const RgbaImage> image, OutputFiles& files,
                             EncodeQueue& queue) {
  std::string name = NameOf(frame), error;
  OutputFile* file = files.AddFile(name, error);
  if (!file) return error;
  ++written_;
  // The job runs with its own share of the image, but holds the file by plain pointer, so files
  // must outlive it.
  return queue.Submit([file, name = std::move(name), image = std::move(image), level = level_] {
    std::string failed = WritePng(file->Descriptor(), name, *image, level);
    if (failed.empty()) file->Close(failed);
    return failed;
  });
}

void PngFrames::Finish() const {
  // With no frame submitted, existing pictures stay.
  if (!written_) return;
  std::error_code ec;
  // A range's own frames are the ones from its first to its last.
  const auto ours = [this](const std::string& name) {
    const int frame = FrameOfName(name);
    return !range_first_ || (frame >= *range_first_ && frame <= last_frame_);
  };
  // Removal goes by name alone, so a file of this run already under its final name would go too.
  for (const auto& entry : std::filesystem::directory_iterator(dir_, ec))
    if (IsPngName(entry.path().filename().string()) && ours(entry.path().filename().string()) &&
        entry.is_regular_file(ec) && !entry.is_symlink(ec))
      std::filesystem::remove(entry.path(), ec);
}
