/*
 * Keeps destinations and temporaries as parallel lists, with committed_ marking how many are
 * settled. Add extends both lists, Commit advances the mark one rename at a time, and Discard
 * removes the temporaries beyond it, so the destructor removes nothing after a full commit.
 */
#include "player/OutputFiles.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

OutputFiles::~OutputFiles() { Discard(); }

std::string OutputFiles::Add(const std::string& destination, std::string& error) {
  const fs::path target(destination);
  if (target.filename().empty()) {
    error = destination + ": not a file name";
    return {};
  }
  std::error_code ec;
  if (fs::is_directory(target, ec)) {
    error = destination + ": is a directory";
    return {};
  }
  // The temporary sits in the destination's directory so the rename is atomic.
  const fs::path temporary = target.parent_path() / (std::string(".").append(target.filename().string()) + ".tmp-" +
                                                     std::to_string(::getpid()) + "-" +
                                                     std::to_string(temporaries_.size()));
  // For out/a.gif the name is out/.a.gif.tmp-PID-0; the trailing index keeps two entries for the
  // same destination apart.
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) {
    error = destination + ": cannot write (" + std::strerror(errno) + ")";
    return {};
  }
  std::fclose(file);
  destinations_.push_back(destination);
  temporaries_.push_back(temporary.string());
  return temporary.string();
}

bool OutputFiles::Commit(std::string& error) {
  for (; committed_ < temporaries_.size(); ++committed_) {
    if (std::rename(temporaries_[committed_].c_str(), destinations_[committed_].c_str()) != 0) {
      error = destinations_[committed_] + ": cannot write (" + std::strerror(errno) + ")";
      // committed_ still points at the file that failed, so it is removed with those after it;
      // files already renamed stay in place.
      Discard();
      return false;
    }
  }
  return true;
}

void OutputFiles::Discard() {
  for (std::size_t i = committed_; i < temporaries_.size(); ++i) std::remove(temporaries_[i].c_str());
  // Counts everything as settled, so a second Discard or a later Commit does not touch these names
  // again.
  committed_ = temporaries_.size();
}
