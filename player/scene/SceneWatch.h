// Notices when a scene file changes on disk: its modification time or size
// differs from the last look. Looking costs one stat, so a window looks once
// a frame.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

class SceneWatch {
 public:
  // Takes the file as it is now as unchanged.
  explicit SceneWatch(std::string path);
  // True once for each change since the last call (a file that cannot be
  // read counts as a change, and so does its coming back).
  bool Changed();

 private:
  struct Stamp {
    std::filesystem::file_time_type time{};
    std::uintmax_t size = 0;
    bool exists = false;
    bool operator==(const Stamp&) const = default;
  };
  Stamp Look() const;

  std::string path_;
  Stamp last_;
};
