// A linked GLSL ES 3.00 program and its uniforms by name. The sources are
// shared by every target the renderer runs on (EGL, an SDL window, WebGL 2),
// so they keep to what OpenGL ES 3.0 offers.
#pragma once

#include <cstddef>
#include <string>

// GL takes an offset into the bound buffer where it asks for a pointer.
inline const void* BufferOffset(std::size_t bytes) {
  return reinterpret_cast<const void*>(bytes);  // NOLINT(performance-no-int-to-ptr): an offset, never dereferenced
}

class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  // Compiles and links once; the sources get the version line and precision
  // in front. A program that fails stays empty and draws nothing; the reason
  // is kept for Error().
  bool Make(const char* vertex, const std::string& fragment);
  bool Ready() const { return program_ != 0; }
  // Why the program did not build: its first line (empty when it did).
  std::string Error() const { return error_.substr(0, error_.find('\n')); }
  void Use() const;
  // The location of a uniform (-1: none, which GL ignores when set).
  int At(const char* name) const;

 private:
  unsigned program_ = 0;
  bool tried_ = false;
  std::string error_;
};
