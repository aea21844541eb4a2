// The kinds of video --video writes, told by the file's name, and the
// numbers a run gives the encoder: the CRF from --video-quality and the frame
// duration from the frame time. No FFmpeg here: the run checks a video's
// name and frame time before it loads the encoders (libhyplay-video.so).
#pragma once

#include <string>

// What a video of one kind is written as.
struct VideoFormat {
  const char* extension;  // ".mp4", matched whatever its case
  const char* muxer;      // libavformat's name for the container
  const char* encoder;    // libavcodec's name for the encoder
  const char* codec;      // the codec's name, for messages
  int worstCrf;           // the encoder's CRF scale, 0 (finest) to this
  bool evenSides;         // the encoder takes 4:2:0 pictures of even sides only
};

// The format a file's name asks for; null when its ending is none of them.
const VideoFormat* VideoFormatOf(const std::string& path);
// The line refusing a name no format has: it names the file and the endings.
std::string NotAVideoName(const std::string& path);

// --video-quality: 0 (smallest file) to 100 (finest picture). The encoder's
// CRF is worstCrf * (100 - quality) / 100, rounded: the default 60 gives CRF
// 20 for H.264 and 25 for VP9.
inline constexpr int kDefaultVideoQuality = 60;
int CrfOf(const VideoFormat& format, int quality);

// A frame's duration in seconds as a fraction: the simplest one within a
// millionth of the frame time, of terms up to 100000 (20 ms: 1/50 s,
// 16.6667 ms: 1/60 s, 30 ms: 3/100 s); {0, 0} outside kShortestFrameMs to
// kLongestFrameMs.
inline constexpr float kShortestFrameMs = 0.01f, kLongestFrameMs = 1e8f;
struct FrameDuration {
  int num = 0, den = 0;
  bool operator==(const FrameDuration&) const = default;
};
FrameDuration FrameDurationOf(float frameMs);
