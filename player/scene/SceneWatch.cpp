/*
 * Compares a fresh stamp of the file with the stored one, then keeps the new.
 */
#include "player/scene/SceneWatch.h"

#include <utility>

// Look reads path_, so path_ must stay declared before last_.
SceneWatch::SceneWatch(std::string path) : path_(std::move(path)), last_(Look()) {}

SceneWatch::Stamp SceneWatch::Look() const {
  std::error_code timeError, sizeError;
  Stamp stamp;
  stamp.time = std::filesystem::last_write_time(path_, timeError);
  stamp.size = std::filesystem::file_size(path_, sizeError);
  stamp.exists = !timeError && !sizeError;
  // Failures share one blank stamp, so a file that stays unreadable is reported once.
  if (!stamp.exists) stamp = Stamp{};
  return stamp;
}

bool SceneWatch::Changed() {
  const Stamp now = Look();
  if (now == last_) return false;
  last_ = now;
  return true;
}
