// Keeps an X error about the player's window from ending the process. Xlib's
// default handler exits on any error, and once the window system destroys
// the window (xdotool windowclose, a window manager killing it) every request
// that names it fails. While the watch is on, such an error ends the run as
// closing the window does (an SDL_QUIT event) and is otherwise ignored; any
// other error goes to the handler that was there before.
//
// A lost connection (the window killed with xkill, the X server gone) is an
// I/O error, after which Xlib ends the process as soon as its handler
// returns: the run's own end, given to OnXConnectionLost, is called from the
// handler instead, and ends the process itself.
#pragma once

#include <functional>

struct SDL_Window;

// What ends the run once the X connection is lost: it must not return, and it
// may not touch the window or OpenGL. Empty: Xlib's own end.
void OnXConnectionLost(std::function<void()> end);

// Watches the window when SDL shows it through X11; elsewhere does nothing.
void WatchXWindow(SDL_Window* window);
// Waits for the errors of the requests made so far, then puts the previous
// handlers back. Call it once the window is destroyed and before SDL's video
// subsystem quits: SDL puts Xlib's own handler back before it closes the
// display, and its destroying a destroyed window would reach that handler.
void StopWatchingXWindow();

// Tests: with HYPLAY_TEST_LOSE_X_CONNECTION=N, the Nth call loses the watched
// connection there (the handler given to OnXConnectionLost runs), as the X
// server dying in the middle of a frame's drawing does.
void XConnectionFaultPoint();
