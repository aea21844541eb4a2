// The text of a scene of many Keyboard Camera Orbits, as a user would write
// it, shared by the benchmarks that load and play it.
#pragma once

#include <string>

// count orbits on count cameras spread on a ring (so no two compute the same
// numbers), all turned on at frame 0 with Right Arrow held; frames to play.
std::string OrbitSceneText(int count, int frames);
