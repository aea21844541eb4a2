#include "player/render/GlDevice.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string_view>

#include "hy2/HyObjects.h"
#include "player/render/ModelDraw.h"

namespace {

using Matrix = std::array<float, 16>;  // column-major, as GL loads it

// Direct3D primitive types beyond the two the host names.
constexpr int kPointList = 1, kLineList = 2, kLineStrip = 3, kTriangleStrip = 5;

// Ground grid: lines every kGridStep units out to kGridExtent on the plane y = 0.
constexpr int kGridExtent = 20;
constexpr float kGridStep = 1.0f;
constexpr float kGridShade[3] = {0.32f, 0.34f, 0.38f};

// Boxes are lit from above, a little to the left and from the -Z side, where a
// camera looking along +Z stands; ambient keeps the faces turned away visible.
constexpr LuVector kLightDirection{-0.30f, 0.80f, -0.52f};
constexpr float kAmbient = 0.35f, kDiffuse = 0.65f;

GLenum BlendFactor(std::uint32_t value, GLenum fallback) {
  switch (value) {
    case 1: return GL_ZERO;
    case 2: return GL_ONE;
    case 3: return GL_SRC_COLOR;
    case 4: return GL_ONE_MINUS_SRC_COLOR;
    case 5: return GL_SRC_ALPHA;
    case 6: return GL_ONE_MINUS_SRC_ALPHA;
    case 7: return GL_DST_ALPHA;
    case 8: return GL_ONE_MINUS_DST_ALPHA;
    case 9: return GL_DST_COLOR;
    case 10: return GL_ONE_MINUS_DST_COLOR;
    case 11: return GL_SRC_ALPHA_SATURATE;
    default: return fallback;
  }
}

GLenum DepthFunction(std::uint32_t value) {
  switch (value) {
    case 1: return GL_NEVER;
    case 2: return GL_LESS;
    case 3: return GL_EQUAL;
    case 5: return GL_GREATER;
    case 6: return GL_NOTEQUAL;
    case 7: return GL_GEQUAL;
    case 8: return GL_ALWAYS;
    default: return GL_LEQUAL;  // 4, and the default for unknown values
  }
}

bool PrimitiveMode(int type, GLenum* mode) {
  switch (type) {
    case kPointList: *mode = GL_POINTS; return true;
    case kLineList: *mode = GL_LINES; return true;
    case kLineStrip: *mode = GL_LINE_STRIP; return true;
    case HYPRIM_TRIANGLELIST: *mode = GL_TRIANGLES; return true;
    case kTriangleStrip: *mode = GL_TRIANGLE_STRIP; return true;
    case HYPRIM_TRIANGLEFAN: *mode = GL_TRIANGLE_FAN; return true;
    default: return false;
  }
}

bool Finite(const LuVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Host frame (left-handed, camera along +Z) to GL eye space (right-handed,
// looking down -Z): the camera's right and up axes stay, its forward axis is
// negated.
Matrix ViewMatrix(const LuVector& position, const LuVector& right, const LuVector& up, const LuVector& forward) {
  Matrix m{};
  const LuVector rows[3] = {right, up, -forward};
  for (int row = 0; row < 3; ++row) {
    m[0 * 4 + row] = rows[row].x;
    m[1 * 4 + row] = rows[row].y;
    m[2 * 4 + row] = rows[row].z;
    m[3 * 4 + row] = -Dot(rows[row], position);
  }
  m[15] = 1.0f;
  return m;
}

// The projection of the camera for a viewport of the given aspect (width /
// height). Values a camera may hold but a projection cannot use are brought
// to the nearest usable one, so any camera draws something sensible:
// a field of view into (0, pi) radians, a perspective near plane above 0, a
// far plane beyond the near one, an orthographic zoom above 0.
Matrix ProjectionMatrix(const HyCamera& camera, float aspect) {
  constexpr float kMinFov = 1e-3f;                              // radians
  constexpr float kMaxFov = std::numbers::pi_v<float> - 1e-3f;  // radians
  constexpr float kMinNear = 1e-4f, kMinDepthRange = 1e-4f, kMinZoom = 1e-6f;
  float nearClip = camera.GetNearClip();
  float farClip = camera.GetFarClip();
  const bool ortho = camera.GetProjectionMode() == HY_PROJECTION_ORTHOGRAPHIC;
  if (!std::isfinite(nearClip)) nearClip = kMinNear;
  if (!ortho) nearClip = std::max(nearClip, kMinNear);
  if (!std::isfinite(farClip) || farClip < nearClip + kMinDepthRange) farClip = nearClip + kMinDepthRange;

  Matrix m{};
  const float depth = farClip - nearClip;
  if (ortho) {
    float zoom = camera.GetOrthographicZoom();
    if (!std::isfinite(zoom) || zoom < kMinZoom) zoom = kMinZoom;
    const float halfWidth = 0.5f / zoom;  // the view spans 1 / zoom units across
    const float halfHeight = halfWidth / aspect;
    m[0] = 1.0f / halfWidth;
    m[5] = 1.0f / halfHeight;
    m[10] = -2.0f / depth;
    m[14] = -(farClip + nearClip) / depth;
    m[15] = 1.0f;
  } else {
    float fov = camera.GetFieldOfView();
    if (!std::isfinite(fov)) fov = kMinFov;
    fov = std::clamp(fov, kMinFov, kMaxFov);
    const float t = std::tan(0.5f * fov);  // half width at unit depth
    m[0] = 1.0f / t;
    m[5] = aspect / t;
    m[10] = -(farClip + nearClip) / depth;
    m[11] = -1.0f;
    m[14] = -2.0f * farClip * nearClip / depth;
  }
  return m;
}

void Shade(const LuColor& color, const LuVector& normal) {
  LuVector light = kLightDirection;
  Normalize(light);
  const float k = kAmbient + kDiffuse * std::max(0.0f, Dot(normal, light));
  glColor3f(std::clamp(color.r * k, 0.0f, 1.0f), std::clamp(color.g * k, 0.0f, 1.0f),
            std::clamp(color.b * k, 0.0f, 1.0f));
}

void DrawBox(const Hy3dEntity& entity) {
  const float half = 0.5f * entity.GetSize();
  if (!(half > 0.0f) || !std::isfinite(half)) return;
  const LuVector c = entity.GetWorldPosition();
  LuVector f, u, r;
  entity.GetAxes(&f, &u, &r, nullptr);
  if (!Finite(c) || !Finite(f) || !Finite(u) || !Finite(r)) return;
  const LuColor color = entity.GetColor();

  // Each face: its outward axis and the two axes spanning it.
  const struct { LuVector n, a, b; } faces[6] = {{r, u, f}, {-r, f, u}, {u, f, r}, {-u, r, f}, {f, r, u}, {-f, u, r}};
  glBegin(GL_QUADS);
  for (const auto& face : faces) {
    Shade(color, face.n);
    const LuVector centre = c + face.n * half;
    const LuVector a = face.a * half, b = face.b * half;
    const LuVector corners[4] = {centre - a - b, centre + a - b, centre + a + b, centre - a + b};
    for (const LuVector& p : corners) glVertex3f(p.x, p.y, p.z);
  }
  glEnd();
}

void DrawGrid() {
  const float extent = static_cast<float>(kGridExtent) * kGridStep;
  glColor3f(kGridShade[0], kGridShade[1], kGridShade[2]);
  glBegin(GL_LINES);
  for (int i = -kGridExtent; i <= kGridExtent; ++i) {
    const float t = static_cast<float>(i) * kGridStep;
    glVertex3f(t, 0.0f, -extent);
    glVertex3f(t, 0.0f, extent);
    glVertex3f(-extent, 0.0f, t);
    glVertex3f(extent, 0.0f, t);
  }
  glEnd();
}

struct PixelRect {
  GLint x, y;
  GLsizei width, height;
};

// A top-left-origin rectangle in pixels as GL's bottom-left-origin one.
PixelRect ToGl(const HyViewRect& rect, int targetHeight) {
  const auto left = static_cast<GLint>(std::lround(rect.left));
  const auto top = static_cast<GLint>(std::lround(rect.top));
  const auto right = static_cast<GLint>(std::lround(rect.right));
  const auto bottom = static_cast<GLint>(std::lround(rect.bottom));
  return {left, targetHeight - bottom, std::max(0, right - left), std::max(0, bottom - top)};
}

// Whether the current context names the extension in its list.
bool HasExtension(std::string_view name) {
  const auto* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  if (!list) return false;
  for (std::string_view rest = list; !rest.empty();) {
    const std::size_t end = std::min(rest.find(' '), rest.size());
    if (rest.substr(0, end) == name) return true;
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  return false;
}

bool Usable(const HyViewRect& rect) {
  return std::isfinite(rect.left) && std::isfinite(rect.top) && std::isfinite(rect.right) &&
         std::isfinite(rect.bottom) && rect.right - rect.left >= 1.0f && rect.bottom - rect.top >= 1.0f;
}

}  // namespace

GlDevice::GlDevice(int width, int height) : width_(width), height_(height), models_(std::make_unique<ModelDrawer>()) {
  // Direct3D's defaults: depth test and write on, less-or-equal, opaque
  // drawing (one, zero), counter-clockwise faces culled.
  states_[HYRS_ZENABLE] = 1;
  states_[HYRS_ZWRITEENABLE] = 1;
  states_[HYRS_SRCBLEND] = HYBLEND_ONE;
  states_[HYRS_DESTBLEND] = HYBLEND_ZERO;
  states_[HYRS_CULLMODE] = HYCULL_CCW;
  states_[HYRS_ZFUNC] = 4;
  states_[HYRS_ALPHABLENDENABLE] = 0;
}

GlDevice::~GlDevice() = default;

void GlDevice::SetModels(const SceneModels* models) { models_->SetModels(models); }

void GlDevice::BeginFrame(const HyViewRect& viewport) {
  viewport_ = viewport;
  have_camera_ = false;
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, width_, height_);
  glClearColor(kClearColor[0], kClearColor[1], kClearColor[2], 1.0f);
  glClearDepth(1.0);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GlDevice::DrawScene(const HyHostScene& scene, const HyCamera* camera, const HyViewRect& viewport) {
  have_camera_ = false;
  if (!camera || !Usable(viewport)) return;
  LuVector forward, up, right;
  camera->GetAxes(&forward, &up, &right, nullptr);
  const LuVector eye = camera->GetWorldPosition();
  if (!Finite(eye) || !Finite(forward) || !Finite(up) || !Finite(right)) return;

  const float aspect = (viewport.right - viewport.left) / (viewport.bottom - viewport.top);
  view_ = ViewMatrix(eye, right, up, forward);
  projection_ = ProjectionMatrix(*camera, aspect);
  have_camera_ = true;

  const PixelRect gl = ToGl(viewport, height_);
  glViewport(gl.x, gl.y, gl.width, gl.height);
  glEnable(GL_SCISSOR_TEST);
  glScissor(gl.x, gl.y, gl.width, gl.height);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(projection_.data());
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(view_.data());
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);

  DrawGrid();
  // Cameras are viewpoints, not drawn: a camera's own box would hide its view.
  for (const auto& object : scene.Objects()) {
    const auto* entity = dynamic_cast<const Hy3dEntity*>(object.get());
    if (entity && !dynamic_cast<const HyCamera*>(entity) && !entity->HasBoxOfItsOwn()) DrawBox(*entity);
  }
  models_->Draw(view_, eye);
}

void GlDevice::SetRenderState(int code, std::uint32_t value) {
  if (code >= 0 && code < HYRS_COUNT) states_[static_cast<std::size_t>(code)] = value;
}

std::uint32_t GlDevice::State(int code) const {
  return code >= 0 && code < HYRS_COUNT ? states_[static_cast<std::size_t>(code)] : 0;
}

// Textures have no format the host defines yet: every stage draws untextured.
void GlDevice::SetTexture(int, const void*) {}

void GlDevice::ApplyStates() const {
  if (State(HYRS_ZENABLE)) glEnable(GL_DEPTH_TEST);
  else glDisable(GL_DEPTH_TEST);
  glDepthMask(State(HYRS_ZWRITEENABLE) ? GL_TRUE : GL_FALSE);
  glDepthFunc(DepthFunction(State(HYRS_ZFUNC)));
  if (State(HYRS_ALPHABLENDENABLE)) glEnable(GL_BLEND);
  else glDisable(GL_BLEND);
  glBlendFunc(BlendFactor(State(HYRS_SRCBLEND), GL_ONE), BlendFactor(State(HYRS_DESTBLEND), GL_ZERO));
  // Winding is judged as the picture shows it, in both APIs; a cull mode names
  // the winding that is removed.
  switch (State(HYRS_CULLMODE)) {
    case HYCULL_CW:
      glEnable(GL_CULL_FACE);
      glFrontFace(GL_CCW);
      glCullFace(GL_BACK);
      break;
    case HYCULL_CCW:
      glEnable(GL_CULL_FACE);
      glFrontFace(GL_CW);
      glCullFace(GL_BACK);
      break;
    default: glDisable(GL_CULL_FACE); break;
  }
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
}

void GlDevice::DrawPrimitive(int type, const std::uint16_t* indices, int indexCount, const HyDrawPrimitiveData& data) {
  GLenum mode;
  if (!PrimitiveMode(type, &mode) || !indices || indexCount < 1 || !data.Positions || data.VertexCount < 1 ||
      data.PositionStride < 16)
    return;
  const bool diffuse = (data.Flags & HYDP_DIFFUSE) != 0;
  if (diffuse && (!data.Colors || data.ColorStride < 4)) return;
  for (int i = 0; i < indexCount; ++i)
    if (indices[i] >= data.VertexCount) return;

  const bool transformed = (data.Flags & HYDP_TRANSFORMED) != 0;
  if (transformed) {
    // Positions are pixels of the framebuffer, top-left origin, z 0..1 depth.
    glViewport(0, 0, width_, height_);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, width_, height_, 0.0, 0.0, -1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  } else {
    // World positions, seen through the camera of this frame's scene; without
    // one there is no view to place them in.
    if (!have_camera_) return;
    const PixelRect gl = ToGl(viewport_, height_);
    glViewport(gl.x, gl.y, gl.width, gl.height);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection_.data());
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(view_.data());
  }
  if (Usable(viewport_)) {
    const PixelRect clip = ToGl(viewport_, height_);
    glEnable(GL_SCISSOR_TEST);
    glScissor(clip.x, clip.y, clip.width, clip.height);
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
  ApplyStates();

  const auto* positions = reinterpret_cast<const unsigned char*>(data.Positions);
  const auto* colors = reinterpret_cast<const unsigned char*>(data.Colors);
  glBegin(mode);
  for (int i = 0; i < indexCount; ++i) {
    const std::size_t v = indices[i];
    std::uint32_t argb = 0xFFFFFFFFu;  // no diffuse colour: white, as Direct3D draws it
    if (diffuse) std::memcpy(&argb, colors + v * static_cast<std::size_t>(data.ColorStride), sizeof argb);
    glColor4ub(static_cast<GLubyte>(argb >> 16), static_cast<GLubyte>(argb >> 8), static_cast<GLubyte>(argb),
               static_cast<GLubyte>(argb >> 24));
    float p[4];
    std::memcpy(p, positions + v * static_cast<std::size_t>(data.PositionStride), sizeof p);
    glVertex3f(p[0], p[1], p[2]);
  }
  glEnd();
}

void GlDevice::EndFrame() { glFlush(); }

RgbaImage GlDevice::ReadPixels() const {
  RgbaImage image;
  ReadPixels(image);
  return image;
}

void GlDevice::ReadPixels(RgbaImage& image) const {
  image.width = width_;
  image.height = height_;
  const std::size_t row = static_cast<std::size_t>(width_) * 4;
  image.pixels.resize(row * static_cast<std::size_t>(height_));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  if (!pack_invert_) pack_invert_ = HasExtension("GL_MESA_pack_invert");
  if (*pack_invert_) {
    // The driver writes the rows top first: the same pixels, no pass to swap them.
    glPixelStorei(GL_PACK_INVERT_MESA, GL_TRUE);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    glPixelStorei(GL_PACK_INVERT_MESA, GL_FALSE);
    return;
  }
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
  // OpenGL reads the bottom row first: swap the rows in place, top row first.
  std::uint8_t* const pixels = image.pixels.data();
  for (int top = 0, bottom = height_ - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(pixels + static_cast<std::size_t>(top) * row, pixels + static_cast<std::size_t>(top + 1) * row,
                     pixels + static_cast<std::size_t>(bottom) * row);
}
