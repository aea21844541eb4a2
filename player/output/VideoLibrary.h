// Loads libhyplay-video.so, the video writer and the FFmpeg libraries it
// brings, from beside the executable, once, when a run first writes a video.
#pragma once

#include <memory>
#include <string>

#include "player/output/VideoWriter.h"

// A new writer; null with error set (one line: the library and why) when
// the library cannot be loaded.
std::unique_ptr<VideoWriter> NewVideoWriter(std::string& error);
