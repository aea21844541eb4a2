#include "player/render/XWindowWatch.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <utility>

namespace {

// Xlib takes a plain function as its handler: the watch's state is global.
XErrorHandler previous_handler = nullptr;
XIOErrorHandler previous_io_handler = nullptr;
std::function<void()> connection_lost;
Display* watched_display = nullptr;  // null: not watching
XID watched_window = 0;
bool window_gone = false;

int OnXError(Display* display, XErrorEvent* error) {
  if (error->resourceid != watched_window) return previous_handler ? previous_handler(display, error) : 0;
  if (!window_gone) {
    window_gone = true;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  }
  return 0;
}

int OnXIOError(Display* display) {
  if (connection_lost) {
    const std::function<void()> end = std::move(connection_lost);
    end();  // does not return
  }
  return previous_io_handler ? previous_io_handler(display) : 0;
}

}  // namespace

void OnXConnectionLost(std::function<void()> end) { connection_lost = std::move(end); }

void WatchXWindow(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (watched_display || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  watched_display = info.info.x11.display;
  watched_window = info.info.x11.window;
  window_gone = false;
  previous_handler = XSetErrorHandler(OnXError);
  previous_io_handler = XSetIOErrorHandler(OnXIOError);
}

void StopWatchingXWindow() {
  if (!watched_display) return;
  // The errors of the requests made so far arrive now, to this handler.
  XSync(watched_display, False);
  XSetErrorHandler(previous_handler);
  XSetIOErrorHandler(previous_io_handler);
  previous_handler = nullptr;
  previous_io_handler = nullptr;
  watched_display = nullptr;
  watched_window = 0;
}
