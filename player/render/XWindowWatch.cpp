/*
 * Routes Xlib's two process-wide error handlers through this code while one window is watched.
 * WatchXWindow saves the old handlers and StopWatchingXWindow restores them; in between, errors
 * naming the window become a single quit event and others are passed on.
 */
#include "player/render/XWindowWatch.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <cstdlib>
#include <utility>

namespace {

// Xlib takes a plain function as its handler: the watch's state is global.
XErrorHandler previousHandler = nullptr;
XIOErrorHandler previousIoHandler = nullptr;
std::function<void()> connectionLost;
Display* watchedDisplay = nullptr;  // null: not watching
XID watchedWindow = 0;
bool windowGone = false;

int OnXError(Display* display, XErrorEvent* error) {
  if (error->resourceid != watchedWindow) return previousHandler ? previousHandler(display, error) : 0;
  // Many requests can fail after the window is gone, but only the first pushes a quit event.
  if (!windowGone) {
    windowGone = true;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  }
  return 0;
}

int OnXIOError(Display* display) {
  if (connectionLost) {
    const std::function<void()> end = std::move(connectionLost);
    end();  // does not return
  }
  return previousIoHandler ? previousIoHandler(display) : 0;
}

}  // namespace

void XConnectionFaultPoint() {
  static const char* asked = std::getenv("HYPLAY_TEST_LOSE_X_CONNECTION");
  static int calls = 0;
  // Only calls made while watching count; with 3, the third such call runs the handler and later
  // ones pass.
  if (asked && watchedDisplay && ++calls == std::atoi(asked)) OnXIOError(watchedDisplay);
}

void OnXConnectionLost(std::function<void()> end) { connectionLost = std::move(end); }

void WatchXWindow(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL reads this version to know the layout of info, so it must be set before the query.
  SDL_VERSION(&info.version);
  // A second watch is refused: it would save OnXError as its own previous handler, which would
  // then call itself.
  if (watchedDisplay || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  watchedDisplay = info.info.x11.display;
  watchedWindow = info.info.x11.window;
  windowGone = false;
  previousHandler = XSetErrorHandler(OnXError);
  previousIoHandler = XSetIOErrorHandler(OnXIOError);
}

void StopWatchingXWindow() {
  if (!watchedDisplay) return;
  // The errors of the requests made so far arrive now, to this handler.
  XSync(watchedDisplay, False);
  XSetErrorHandler(previousHandler);
  XSetIOErrorHandler(previousIoHandler);
  previousHandler = nullptr;
  previousIoHandler = nullptr;
  // Cleared only after the sync, because OnXError needs the window's id to recognise the late
  // errors.
  watchedDisplay = nullptr;
  watchedWindow = 0;
}
