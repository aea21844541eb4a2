// `hyplay run`: loads the plug-ins and a scene, runs the frame loop headless
// or in a window, and writes the trace, plot, pictures, video and recording asked for.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "player/output/PngWriter.h"
#include "player/output/VideoWriter.h"

// A larger scene file is refused unless --max-scene-bytes allows it.
inline constexpr std::uint64_t kDefaultMaxSceneBytes = 64u << 20;

struct RunOptions {
  std::string scene;
  std::optional<int> frames;         // overrides the scene's; none with a window: until closed
  std::optional<int> firstFrame;     // --frames A:B: A; the frames before it run unseen, outside every output
  std::optional<float> frameTimeMs;  // overrides the scene's
  std::optional<int> width, height;  // override the scene's viewport
  std::string outDir;                // PNG frames go here
  std::optional<int> pngEvery;       // a PNG every K frames (none: only the last, when outDir is set)
  int pngLevel = kDefaultPngLevel;   // zlib's compression level for the PNGs, 0 to 9
  std::string gif;
  std::optional<int> gifEvery;              // a GIF frame every K frames
  std::optional<double> gifFps;             // GIF frames a second of scene time (none of both: the default rate)
  std::optional<float> gifDelayMs;          // each GIF frame shown this long (none: its scene time)
  std::string video;                        // .mp4 or .webm
  int videoQuality = kDefaultVideoQuality;  // 0 (smallest) to 100 (finest)
  std::string trace;
  bool traceLocals = false;  // the trace shows each block call's active inputs and locals
  std::string plot;
  std::string record;  // with window: the scene plus the run's real input as events
  bool window = false;
  bool watch = false;                // with window: load the scene again when its file changes
  bool progress = false;             // show a progress line (err is a terminal)
  std::vector<std::string> plugins;  // none: the one built beside the executable
  std::uint64_t maxSceneBytes = kDefaultMaxSceneBytes;
  std::optional<int> jobs;  // threads encoding the pictures (none: one a CPU the process may use)
  bool director = false;    // the pictures show the director's view (--view director)
  bool guides = false;      // composition guides over the live picture
  bool caption = false;     // a caption line burnt into the pictures
};

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;   // the platform failed (no OpenGL, no window)
inline constexpr int kExitBadInput = 2;  // bad scene, bad plug-in, unwritable output

// A command's status once what it wrote to the standard streams (a summary,
// a catalogue, help) has reached them: one that could not be written is a
// failed write like any output's, kExitBadInput with the reason on err when
// err still takes it. A status that is already a failure is kept.
int WithStandardStreamsWritten(int status, std::ostream& out, std::ostream& err);

// Runs the scene and returns the exit status. Problems go to err as one line
// each; the summary goes to out. The output files are written under temporary
// names and renamed into place at the end, so a run that fails while playing
// leaves none of them (a picture directory it made stays).
int RunScene(const RunOptions& options, std::ostream& out, std::ostream& err);
