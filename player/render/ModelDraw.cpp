#include "player/render/ModelDraw.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>

namespace {

// The light comes from above, a little to the left and from the -Z side, as the boxes' does.
constexpr float kLight[3] = {-0.30f, 0.80f, -0.52f};
constexpr float kAmbient = 0.35f, kDiffuse = 0.65f;

constexpr const char* kVertexShader = R"(#version 120
uniform mat3 u_rotation;  // the part's frame to the world's
varying vec3 v_normal;
varying vec2 v_uv;
void main() {
  v_normal = u_rotation * gl_Normal;
  v_uv = gl_MultiTexCoord0.xy;
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
)";

constexpr const char* kFragmentShader = R"(#version 120
uniform sampler2D u_texture;
uniform bool u_textured;
uniform vec4 u_color;      // linear
uniform float u_cutoff;    // alpha below it is not drawn; negative: all is
uniform vec3 u_light;      // towards the light, unit, world
uniform float u_ambient, u_diffuse;
varying vec3 v_normal;
varying vec2 v_uv;
vec3 ToSrgb(vec3 c) {
  c = clamp(c, 0.0, 1.0);
  return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(0.0031308, c));
}
void main() {
  vec4 base = u_color;
  if (u_textured) base *= texture2D(u_texture, v_uv);
  if (base.a < u_cutoff) discard;
  vec3 n = normalize(v_normal);
  if (!gl_FrontFacing) n = -n;  // a double-sided face is lit from the side seen
  float k = u_ambient + u_diffuse * max(0.0, dot(n, u_light));
  gl_FragColor = vec4(ToSrgb(base.rgb * k), base.a);
}
)";

GLuint Compile(GLenum type, const char* source) {
  const GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  glDeleteShader(shader);
  return 0;
}

// The part's frame: its rotation (columns right, up, forward) and position.
std::array<float, 16> ModelMatrix(const Hy3dEntity& entity) {
  LuVector f, u, r;
  entity.GetAxes(&f, &u, &r, nullptr);
  const LuVector p = entity.GetWorldPosition();
  return {r.x, r.y, r.z, 0, u.x, u.y, u.z, 0, f.x, f.y, f.z, 0, p.x, p.y, p.z, 1};
}

bool Finite(const std::array<float, 16>& m) {
  return std::all_of(m.begin(), m.end(), [](float v) { return std::isfinite(v); });
}

float Squared(const LuVector& a, const LuVector& b) {
  const LuVector d = a - b;
  return Dot(d, d);
}

}  // namespace

ModelDrawer::~ModelDrawer() {
  FreeTextures();
  if (program_) glDeleteProgram(program_);
}

void ModelDrawer::FreeTextures() {
  for (const GLuint t : textures_)
    if (t) glDeleteTextures(1, &t);
  textures_.clear();
}

void ModelDrawer::SetModels(const SceneModels* models) {
  FreeTextures();
  models_ = models;
}

bool ModelDrawer::MakeProgram() {
  if (program_tried_) return program_ != 0;
  program_tried_ = true;
  const GLuint vertex = Compile(GL_VERTEX_SHADER, kVertexShader);
  const GLuint fragment = Compile(GL_FRAGMENT_SHADER, kFragmentShader);
  if (vertex && fragment) {
    program_ = glCreateProgram();
    glAttachShader(program_, vertex);
    glAttachShader(program_, fragment);
    glLinkProgram(program_);
    GLint ok = GL_FALSE;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
      glDeleteProgram(program_);
      program_ = 0;
    }
  }
  if (vertex) glDeleteShader(vertex);
  if (fragment) glDeleteShader(fragment);
  return program_ != 0;
}

unsigned ModelDrawer::Texture(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= models_->textures.size()) return 0;
  textures_.resize(models_->textures.size(), 0);
  GLuint& name = textures_[static_cast<std::size_t>(index)];
  if (name) return name;
  const ModelTexture& t = models_->textures[static_cast<std::size_t>(index)];
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // sRGB texels: GL decodes them to linear before filtering.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, t.rgba.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, t.wrap_s);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, t.wrap_t);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t.mag_filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, t.min_filter);
  return name;
}

void ModelDrawer::DrawPrimitive(const ModelPrimitive& p, const std::array<float, 16>& model) {
  const GLuint texture = p.texture >= 0 && !p.uvs.empty() ? Texture(p.texture) : 0;
  glBindTexture(GL_TEXTURE_2D, texture);
  glUniform1i(glGetUniformLocation(program_, "u_textured"), texture ? 1 : 0);
  glUniform4f(glGetUniformLocation(program_, "u_color"), p.base_color.r, p.base_color.g, p.base_color.b,
              p.alpha == ModelAlpha::Opaque ? 1.0f : p.base_color.a);
  glUniform1f(glGetUniformLocation(program_, "u_cutoff"), p.alpha == ModelAlpha::Mask ? p.alpha_cutoff : -1.0f);
  const float rotation[9] = {model[0], model[1], model[2], model[4], model[5], model[6], model[8], model[9], model[10]};
  glUniformMatrix3fv(glGetUniformLocation(program_, "u_rotation"), 1, GL_FALSE, rotation);
  if (p.double_sided) glDisable(GL_CULL_FACE);
  else glEnable(GL_CULL_FACE);
  glVertexPointer(3, GL_FLOAT, 0, p.positions.data());
  glNormalPointer(GL_FLOAT, 0, p.normals.data());
  if (texture) {
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, p.uvs.data());
  } else {
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(p.indices.size()), GL_UNSIGNED_INT, p.indices.data());
}

void ModelDrawer::Draw(const std::array<float, 16>& view, const LuVector& eye) {
  if (!models_ || models_->parts.empty() || !MakeProgram()) return;
  glUseProgram(program_);
  glUniform1i(glGetUniformLocation(program_, "u_texture"), 0);
  const float length = std::sqrt(kLight[0] * kLight[0] + kLight[1] * kLight[1] + kLight[2] * kLight[2]);
  glUniform3f(glGetUniformLocation(program_, "u_light"), kLight[0] / length, kLight[1] / length, kLight[2] / length);
  glUniform1f(glGetUniformLocation(program_, "u_ambient"), kAmbient);
  glUniform1f(glGetUniformLocation(program_, "u_diffuse"), kDiffuse);
  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_TEXTURE_2D);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  // The host's front faces wind clockwise as seen.
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);

  // Blended primitives after the rest, the farthest part first.
  struct Blended {
    const ModelPrimitive* primitive;
    std::array<float, 16> model;
    float distance;
  };
  std::vector<Blended> blended;
  for (const ModelPart& part : models_->parts) {
    const std::array<float, 16> model = ModelMatrix(*part.entity);
    if (!Finite(model)) continue;
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(view.data());
    glMultMatrixf(model.data());
    for (const ModelPrimitive& p : part.primitives) {
      if (p.alpha == ModelAlpha::Blend) blended.push_back({&p, model, Squared(part.entity->GetWorldPosition(), eye)});
      else DrawPrimitive(p, model);
    }
  }
  std::stable_sort(blended.begin(), blended.end(),
                   [](const Blended& a, const Blended& b) { return a.distance > b.distance; });
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  for (const Blended& b : blended) {
    glLoadMatrixf(view.data());
    glMultMatrixf(b.model.data());
    DrawPrimitive(*b.primitive, b.model);
  }

  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_TEXTURE_2D);
  glUseProgram(0);
  glLoadMatrixf(view.data());
}
