/*
 * Builds one GL program from two shader sources: Make compiles both through Compile, links them
 * and keeps either the program or the failure's log, which Use and At then rely on. GL calls here
 * need a current context.
 */
#include "player/render/GlProgram.h"

#include <GLES3/gl3.h>

namespace {

// GLSL wants the version line first, so bodies must not bring their own; sampler2DShadow has no
// default precision in ES.
constexpr const char* kHeader =
    "#version 300 es\n"
    "precision highp float;\n"
    "precision highp int;\n"
    "precision highp sampler2DShadow;\n";

GLuint Compile(GLenum type, const std::string& body, std::string& error) {
  const std::string source = kHeader + body;
  const char* text = source.c_str();
  const GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  char log[1024] = {};
  glGetShaderInfoLog(shader, sizeof log, nullptr, log);
  error = log;
  glDeleteShader(shader);
  return 0;
}

}  // namespace

GlProgram::~GlProgram() {
  if (program_) glDeleteProgram(program_);
}

bool GlProgram::Make(const char* vertex, const std::string& fragment) {
  // Later calls return the first outcome and ignore their arguments, so a failed build is not
  // repeated every frame.
  if (tried_) return program_ != 0;
  tried_ = true;
  const GLuint v = Compile(GL_VERTEX_SHADER, vertex, error_);
  // Skipped after a vertex failure, so error_ keeps that log.
  const GLuint f = v ? Compile(GL_FRAGMENT_SHADER, fragment, error_) : 0;
  if (v && f) {
    program_ = glCreateProgram();
    glAttachShader(program_, v);
    glAttachShader(program_, f);
    glLinkProgram(program_);
    GLint ok = GL_FALSE;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
      char log[1024] = {};
      glGetProgramInfoLog(program_, sizeof log, nullptr, log);
      error_ = log;
      glDeleteProgram(program_);
      program_ = 0;
    }
  }
  // A linked program keeps its attached shaders alive until it is deleted itself.
  if (v) glDeleteShader(v);
  if (f) glDeleteShader(f);
  return program_ != 0;
}

void GlProgram::Use() const { glUseProgram(program_); }

int GlProgram::At(const char* name) const { return glGetUniformLocation(program_, name); }
