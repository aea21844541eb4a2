// The page's view of the player core (embind): web/src/core/player.js wraps it.
#include <emscripten/bind.h>

#include "web/core/WebPlayer.h"

// Registers WebPlayer with embind, so page script can construct one from a canvas selector and
// call its methods under lower-case names. Strings are converted at each call. C++ default
// arguments are not carried over, so script passes both arguments to play. The object lives on the
// C++ heap until script calls delete() on it.
EMSCRIPTEN_BINDINGS(hyplay_core) {
  emscripten::class_<WebPlayer>("WebPlayer")
      .constructor<std::string>()
      .function("load", &WebPlayer::Load)
      .function("play", &WebPlayer::Play)
      .function("restart", &WebPlayer::Restart)
      .function("trace", &WebPlayer::Trace)
      .function("setTracing", &WebPlayer::SetTracing)
      .function("blocks", &WebPlayer::Blocks)
      .function("state", &WebPlayer::State)
      .function("takeLog", &WebPlayer::TakeLog)
      .function("checkValue", &WebPlayer::CheckValue)
      .function("setKey", &WebPlayer::SetKey)
      .function("addMouse", &WebPlayer::AddMouse)
      .function("setJoystick", &WebPlayer::SetJoystick)
      .function("releaseInput", &WebPlayer::ReleaseInput)
      .function("setView", &WebPlayer::SetView)
      .function("setGuides", &WebPlayer::SetGuides)
      .function("orbitOverview", &WebPlayer::OrbitOverview)
      .function("zoomOverview", &WebPlayer::ZoomOverview)
      .function("resetOverview", &WebPlayer::ResetOverview);
}
