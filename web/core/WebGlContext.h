// The page's canvas as the renderer's context: WebGL 2 (OpenGL ES 3.0), kept
// for reading back pixels.
#pragma once

#include <string>

#include "player/render/GlContext.h"

class WebGlContext final : public GlContext {
 public:
  explicit WebGlContext(std::string canvas) : canvas_(std::move(canvas)) {}
  ~WebGlContext() override;
  WebGlContext(const WebGlContext&) = delete;
  WebGlContext& operator=(const WebGlContext&) = delete;

  std::string Create(int width, int height) override;
  void MakeCurrent() override;
  void Present() override {}
  // Gives the canvas width x height pixels.
  void Resize(int width, int height);
  bool Created() const { return context_ != 0; }

 private:
  std::string canvas_;
  int context_ = 0;  // EMSCRIPTEN_WEBGL_CONTEXT_HANDLE
};
