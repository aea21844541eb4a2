/*
 * Finds the video library next to the executable and calls its factory for each writer asked for.
 * The load happens on the first call, and its outcome, good or bad, holds for the rest of the
 * process. Nothing closes the library, so the writers' code stays mapped.
 */
#include "player/output/VideoLibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

namespace {

constexpr char kLibrary[] = "libhyplay-video.so";

// The library beside the running executable (hyplay, the tests, the benchmarks).
std::string LibraryPath() {
  char buffer[PATH_MAX];
  // readlink adds no terminating zero, so the string is built from the returned length.
  const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  const std::filesystem::path directory =
      length > 0 ? std::filesystem::path(std::string(buffer, static_cast<std::size_t>(length))).parent_path() : ".";
  return (directory / kLibrary).string();
}

}  // namespace

std::unique_ptr<VideoWriter> NewVideoWriter(std::string& error) {
  using Factory = VideoWriter* (*)();
  // Loaded once and kept: FFmpeg's libraries are not made to be unloaded.
  static const Factory factory = [&]() -> Factory {
    const std::string path = LibraryPath();
    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      const char* why = ::dlerror();
      error = path + ": cannot load the video library (" + (why ? why : "unknown reason") + ")";
      return nullptr;
    }
    auto* found = reinterpret_cast<Factory>(::dlsym(library, "HyplayNewVideoWriter"));
    if (!found) error = path + ": not the video library: it does not export HyplayNewVideoWriter";
    return found;
  }();
  if (!factory) {
    // The initialiser fills error just on the call that runs it; later calls after a failed load
    // get this line.
    if (error.empty()) error = LibraryPath() + ": cannot load the video library";
    return nullptr;
  }
  return std::unique_ptr<VideoWriter>(factory());
}
