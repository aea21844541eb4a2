/*
 * Sets up and tears down the OpenGL ES 3.0 context that rendering runs in, through EGL without a
 * window or through SDL with one. Both Create methods first destroy what an earlier call made,
 * check the size, then acquire resources in order, storing each handle as soon as it exists so
 * that Destroy can undo a partial setup. Failures come back as text, built before cleanup can
 * overwrite the library's last error. The stored size is the requested one off screen but the
 * measured drawable size for a window.
 */
#include "player/render/GlContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "player/render/XWindowWatch.h"

#include "player/Limits.h"

namespace {

// eglGetError also resets the error, so this must run straight after the failed call. In
// fail(EglError(...)) the argument is evaluated first, before Destroy makes EGL calls of its own.
std::string EglError(const char* what) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%s failed (EGL error 0x%04X)", what, static_cast<unsigned>(eglGetError()));
  return buffer;
}

// Matches whole names in a space-separated list, because strstr alone would find EGL_KHR_image
// inside EGL_KHR_image_base. After such a partial hit the search goes on one character further. A
// null list counts as having no extensions.
bool HasExtension(const char* list, const char* name) {
  if (!list) return false;
  const std::size_t length = std::strlen(name);
  for (const char* p = std::strstr(list, name); p; p = std::strstr(p + 1, name)) {
    const bool starts = p == list || p[-1] == ' ';
    const bool ends = p[length] == ' ' || p[length] == '\0';
    if (starts && ends) return true;
  }
  return false;
}

// A framebuffer size GL can take: positive and within what GL guarantees to
// allocate on any implementation we run on.
std::string CheckSize(int width, int height) {
  if (width < 1 || height < 1 || width > kMaxViewportSide || height > kMaxViewportSide)
    return "image size " + std::to_string(width) + "x" + std::to_string(height) + " is out of range (1 to " +
           std::to_string(kMaxViewportSide) + " pixels a side)";
  return {};
}

// The video drivers SDL may pick on its own: every one built in but those that
// show nothing, since a window nobody can see is no window. Wayland is tried
// only where a compositor could be found (libwayland prints a complaint of its
// own when it has nowhere to look).
std::string VisibleVideoDrivers() {
  constexpr std::string_view kInvisible[] = {"offscreen", "dummy", "evdev"};
  const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // A WAYLAND_DISPLAY that is an absolute path names the socket by itself; a plain name is looked
  // up under XDG_RUNTIME_DIR.
  const bool waylandReachable = (runtimeDir && *runtimeDir) || (wayland && wayland[0] == '/');
  std::string drivers;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const std::string_view name = SDL_GetVideoDriver(i);
    if (std::find(std::begin(kInvisible), std::end(kInvisible), name) != std::end(kInvisible)) continue;
    if (name == "wayland" && !waylandReachable) continue;
    // SDL takes a comma-separated list and tries the names in order, so SDL's own order of
    // preference is kept.
    if (!drivers.empty()) drivers += ',';
    drivers += name;
  }
  return drivers;
}

// Why no video driver started, for a user who chose none.
std::string NoDisplay() {
  const char* display = std::getenv("DISPLAY");
  const std::string x =
      display && *display ? "the X display \"" + std::string(display) + "\" cannot be reached" : "DISPLAY is not set";
  return "cannot open a window: no display to show it on (" + x +
         " and there is no Wayland display; run without --window to play headless)";
}

}  // namespace

// --- Headless ---

HeadlessGlContext::~HeadlessGlContext() { Destroy(); }

// The context is released before it is destroyed, since EGL puts off destroying one that is still
// current. The display goes last because the other calls need it, and a null display means there
// is nothing to undo.
void HeadlessGlContext::Destroy() {
  auto display = static_cast<EGLDisplay>(display_);
  if (!display) return;
  if (context_) {
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, static_cast<EGLContext>(context_));
  }
  if (surface_) eglDestroySurface(display, static_cast<EGLSurface>(surface_));
  eglTerminate(display);
  display_ = context_ = surface_ = nullptr;
}

std::string HeadlessGlContext::Create(int width, int height) {
  Destroy();
  if (std::string error = CheckSize(width, height); !error.empty()) return error;

  // Mesa's surfaceless platform needs no display server; elsewhere the
  // default display does.
  EGLDisplay display = EGL_NO_DISPLAY;
  // Asking with no display returns the client extensions, known before any display is opened. An
  // EGL without that feature returns null, which HasExtension takes as not supported.
  if (HasExtension(eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS), "EGL_MESA_platform_surfaceless")) {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay) display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  }
  // Reached as well when the extension is listed but its entry point is missing or gives no
  // display.
  if (display == EGL_NO_DISPLAY) display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  if (display == EGL_NO_DISPLAY) return "no EGL display is available";
  if (!eglInitialize(display, nullptr, nullptr)) return EglError("eglInitialize");
  // Stored only once initialised, so the early returns above leave Destroy nothing to terminate;
  // from here on, failures go through fail.
  display_ = display;

  auto fail = [this](std::string error) {
    Destroy();
    return error;
  };
  if (!eglBindAPI(EGL_OPENGL_ES_API)) return fail(EglError("eglBindAPI(OpenGL ES)"));

  const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                     EGL_PBUFFER_BIT,
                                     EGL_RENDERABLE_TYPE,
                                     EGL_OPENGL_ES3_BIT,
                                     EGL_RED_SIZE,
                                     8,
                                     EGL_GREEN_SIZE,
                                     8,
                                     EGL_BLUE_SIZE,
                                     8,
                                     EGL_NONE};
  EGLConfig config = nullptr;
  EGLint configs = 0;
  // eglChooseConfig can succeed and still match nothing, so the count is checked too.
  if (!eglChooseConfig(display, configAttributes, &config, 1, &configs) || configs < 1)
    return fail("no EGL configuration for OpenGL ES 3.0 off-screen rendering");

  const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
  auto context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
  if (context == EGL_NO_CONTEXT) return fail(EglError("eglCreateContext"));
  context_ = context;

  // The device draws into framebuffers of its own; a 1x1 pbuffer stands in
  // where the display cannot make a context current without a surface.
  if (!HasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context")) {
    const EGLint pbufferAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    auto surface = eglCreatePbufferSurface(display, config, pbufferAttributes);
    if (surface == EGL_NO_SURFACE) return fail(EglError("eglCreatePbufferSurface"));
    surface_ = surface;
  }
  // Without a pbuffer surface_ is null, which is EGL_NO_SURFACE, so one call serves both cases.
  if (!eglMakeCurrent(display, static_cast<EGLSurface>(surface_), static_cast<EGLSurface>(surface_), context))
    return fail(EglError("eglMakeCurrent"));
  GLint most = 0;
  // The driver's own limit can only be asked for with a context current, so this check comes after
  // CheckSize's fixed one and may be stricter.
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &most);
  if (width > most || height > most)
    return fail("the off-screen framebuffer of " + std::to_string(width) + "x" + std::to_string(height) +
                " is larger than OpenGL ES allows here (" + std::to_string(most) + " pixels a side)");
  width_ = width;
  height_ = height;
  return {};
}

void HeadlessGlContext::MakeCurrent() {
  if (!context_) return;
  eglMakeCurrent(static_cast<EGLDisplay>(display_), static_cast<EGLSurface>(surface_),
                 static_cast<EGLSurface>(surface_), static_cast<EGLContext>(context_));
}

// --- Window ---

WindowGlContext::~WindowGlContext() { Destroy(); }

// Goes in reverse order of creation: the context belongs to the window, and the window needs the
// video subsystem. The subsystem is quit only if this object started it, so a Create that failed
// earlier does not end someone else's use of SDL video.
void WindowGlContext::Destroy() {
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(window_);
  StopWatchingXWindow();
  if (sdl_video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  context_ = nullptr;
  window_ = nullptr;
  sdl_video_ = false;
}

std::string WindowGlContext::Create(int width, int height) {
  Destroy();
  if (std::string error = CheckSize(width, height); !error.empty()) return error;
  // A video driver the user names in SDL_VIDEODRIVER is theirs to choose.
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  // A variable that is set but empty counts as no choice.
  const bool userChose = chosen && *chosen;
  if (!userChose) {
    const std::string drivers = VisibleVideoDrivers();
    if (drivers.empty()) return NoDisplay();  // an empty hint would let SDL pick any driver
    // SDL reads the hint while starting the video subsystem, so it has to be set before
    // SDL_InitSubSystem.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    return userChose ? std::string("cannot open a window: ") + SDL_GetError() : NoDisplay();
  sdl_video_ = true;
  // These attributes are read when the window and its context are created, so setting them later
  // would not affect this window.
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the device draws in framebuffers of its own
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                             SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    // The message is copied before Destroy, whose SDL calls could replace it.
    std::string error = std::string("cannot open a window: ") + SDL_GetError();
    Destroy();
    return error;
  }
  WatchXWindow(window_);
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    std::string error = std::string("cannot create the window's OpenGL ES 3.0 context: ") + SDL_GetError();
    Destroy();
    return error;
  }
  // The player paces frames itself; waiting for the display would add to it.
  SDL_GL_SetSwapInterval(0);
  // Takes the size in pixels rather than the one asked for: an 800x600 window on a screen of
  // double density gives 1600x1200.
  FollowSize();
  return {};
}

void WindowGlContext::MakeCurrent() {
  if (window_ && context_) SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
}

bool WindowGlContext::FollowSize() {
  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(window_, &width, &height);
  // A minimised window may report 0x0, which no framebuffer can have. Keeping the last size also
  // means that restoring the window unchanged reports no change, so nothing needs rebuilding.
  if (width < 1 || height < 1 || (width == width_ && height == height_)) return false;  // minimised: keep the last
  width_ = width;
  height_ = height;
  return true;
}

void WindowGlContext::Present() {
  if (window_) SDL_GL_SwapWindow(window_);
}
