// Where OpenGL ES 3.0 draws: an off-screen EGL context for headless runs, or
// an SDL window with its own context. The device draws into framebuffers of
// its own of the context's size: width x height pixels off screen, the
// window's drawable size (which follows the window's size) on screen, where
// the finished picture is shown on the window's framebuffer.
#pragma once

#include <string>
#include <utility>

class GlContext {
 public:
  virtual ~GlContext() = default;
  // Creates the context and makes it current. Returns an empty string on
  // success, otherwise one line saying what failed (nothing is left half made).
  virtual std::string Create(int width, int height) = 0;
  virtual void MakeCurrent() = 0;
  // Shows the finished frame (a window swaps its buffers; headless does nothing).
  virtual void Present() = 0;
  // Takes the framebuffer's size again; true when it changed (a window was
  // resized, or moved to a screen of another pixel density).
  virtual bool FollowSize() { return false; }
  int Width() const { return width_; }
  int Height() const { return height_; }

 protected:
  int width_ = 0;
  int height_ = 0;
};

// EGL without a display server (Mesa's surfaceless platform, falling back to
// the default display), with no framebuffer of its own.
class HeadlessGlContext final : public GlContext {
 public:
  HeadlessGlContext() = default;
  ~HeadlessGlContext() override;
  HeadlessGlContext(const HeadlessGlContext&) = delete;
  HeadlessGlContext& operator=(const HeadlessGlContext&) = delete;

  std::string Create(int width, int height) override;
  void MakeCurrent() override;
  void Present() override {}

 private:
  void Destroy();

  void* display_ = nullptr;  // EGLDisplay
  void* context_ = nullptr;  // EGLContext
  void* surface_ = nullptr;  // EGLSurface (a pbuffer, or none when surfaceless)
};

struct SDL_Window;

// A resizable SDL window of the given size with an OpenGL ES 3.0 context; on a
// high-density screen its drawable has more pixels than the size asked for.
class WindowGlContext final : public GlContext {
 public:
  explicit WindowGlContext(std::string title) : title_(std::move(title)) {}
  ~WindowGlContext() override;
  WindowGlContext(const WindowGlContext&) = delete;
  WindowGlContext& operator=(const WindowGlContext&) = delete;

  std::string Create(int width, int height) override;
  void MakeCurrent() override;
  void Present() override;
  bool FollowSize() override;
  SDL_Window* Window() const { return window_; }

 private:
  void Destroy();

  std::string title_;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;  // SDL_GLContext
  bool sdl_video_ = false;   // this object initialised SDL's video subsystem
};
