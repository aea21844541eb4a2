#include "web/core/WebGlContext.h"

#include <emscripten/html5.h>

WebGlContext::~WebGlContext() {
  if (context_) emscripten_webgl_destroy_context(context_);
}

std::string WebGlContext::Create(int width, int height) {
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  // The renderer draws into framebuffers of its own and blits the finished
  // picture to the canvas, which needs neither depth nor samples; it keeps the
  // picture so tests and the page can read it back.
  attributes.alpha = false;
  attributes.depth = false;
  attributes.stencil = false;
  attributes.antialias = false;
  attributes.preserveDrawingBuffer = true;
  context_ = emscripten_webgl_create_context(canvas_.c_str(), &attributes);
  if (context_ <= 0) {
    context_ = 0;
    return "cannot create a WebGL 2 context on " + canvas_ + " (error " + std::to_string(context_) + ")";
  }
  MakeCurrent();
  Resize(width, height);
  return {};
}

void WebGlContext::MakeCurrent() {
  if (context_) emscripten_webgl_make_context_current(context_);
}

void WebGlContext::Resize(int width, int height) {
  emscripten_set_canvas_element_size(canvas_.c_str(), width, height);
  width_ = width;
  height_ = height;
}
