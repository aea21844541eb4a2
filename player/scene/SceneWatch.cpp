#include "player/scene/SceneWatch.h"

#include <utility>

SceneWatch::SceneWatch(std::string path) : path_(std::move(path)), last_(Look()) {}

SceneWatch::Stamp SceneWatch::Look() const {
  std::error_code time_error, size_error;
  Stamp stamp;
  stamp.time = std::filesystem::last_write_time(path_, time_error);
  stamp.size = std::filesystem::file_size(path_, size_error);
  stamp.exists = !time_error && !size_error;
  if (!stamp.exists) stamp = Stamp{};
  return stamp;
}

bool SceneWatch::Changed() {
  const Stamp now = Look();
  if (now == last_) return false;
  last_ = now;
  return true;
}
