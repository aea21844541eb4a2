// What FFmpeg's own probe (ffprobe) reads in a video file: its first
// stream's codec, size, frame rate and the frames it decodes.
#pragma once

#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

struct ProbedVideo {
  bool read = false;  // ffprobe found a video stream
  std::string codec, rate;
  int width = 0, height = 0, frames = 0;
};

inline bool HaveFfprobe() { return std::system("command -v ffprobe > /dev/null 2>&1") == 0; }

inline ProbedVideo ProbeVideo(const std::string& path) {
  ProbedVideo video;
  const std::string command =
      "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
      "stream=codec_name,width,height,r_frame_rate,nb_read_frames -of json '" +
      path + "' 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return video;
  std::string text;
  char chunk[4096];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) text.append(chunk, n);
  ::pclose(pipe);
  const nlohmann::json probed = nlohmann::json::parse(text, nullptr, false);
  if (!probed.is_object() || !probed.contains("streams") || probed["streams"].empty()) return video;
  const nlohmann::json& stream = probed["streams"][0];
  video.read = true;
  video.codec = stream.value("codec_name", "");
  video.rate = stream.value("r_frame_rate", "");
  video.width = stream.value("width", 0);
  video.height = stream.value("height", 0);
  video.frames = std::stoi(stream.value("nb_read_frames", "0"));
  return video;
}
