// The limits the player checks before a run starts, each in one place so the
// command line, the scene file and the drawing agree.
#pragma once

// The most frames a run may have, and the largest frame number an event or
// --png-every may name.
inline constexpr int kMaxFrames = 100000000;
// The largest viewport, picture and window side in pixels: a framebuffer every
// OpenGL implementation we run on can allocate.
inline constexpr int kMaxViewportSide = 8192;
// How deep a scene's arrays and objects may nest: far beyond any scene's
// shape, and shallow enough that reading the document never runs out of stack.
inline constexpr int kMaxSceneNesting = 64;
// The most threads --jobs may ask for to encode pictures.
inline constexpr int kMaxJobs = 256;
