#include "player/render/GlDevice.h"
#include "HyEntityHost.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "hy2/HyObjects.h"
#include "player/render/FrameOverlay.h"
#include "player/render/FrameTargets.h"
#include "player/render/GlProgram.h"
#include "player/render/GroundDraw.h"
#include "player/render/ModelDraw.h"
#include "player/render/ShadowMap.h"
#include "player/render/ViewMath.h"
#include "player/render/XWindowWatch.h"

namespace {

using Matrix = GlMatrix;

// Direct3D primitive types beyond the two the host names.
constexpr int kPointList = 1, kLineList = 2, kLineStrip = 3, kTriangleStrip = 5;

// Blocks' primitives: positions through a matrix, colours as given.
constexpr const char* kPrimitiveVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_color;  // the bytes of a packed ARGB: blue, green, red, alpha
uniform mat4 u_matrix;
out vec4 v_color;
void main() {
  v_color = a_color.bgra;
  gl_PointSize = 1.0;
  gl_Position = u_matrix * vec4(a_position, 1.0);
}
)";
constexpr const char* kPrimitiveFragment = R"(
in vec4 v_color;
out vec4 o_color;
void main() { o_color = v_color; }
)";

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
    m = PerspectiveMatrix(fov, aspect, nearClip, farClip);
  }
  return m;
}

// A top-left-origin rectangle in pixels as GL's, in the picture kept upside
// down (its first row is the top): the same numbers.
struct PixelRect {
  GLint x, y;
  GLsizei width, height;
};

PixelRect ToGl(const HyViewRect& rect) {
  const auto left = static_cast<GLint>(std::lround(rect.left));
  const auto top = static_cast<GLint>(std::lround(rect.top));
  const auto right = static_cast<GLint>(std::lround(rect.right));
  const auto bottom = static_cast<GLint>(std::lround(rect.bottom));
  return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

// The boxes of the scene's entities that have none of their own (a model's
// parts draw as their meshes). Cameras are viewpoints, not drawn: a camera's
// own box would hide its view.
std::vector<BoxSurface> Boxes(const HyHostScene& scene) {
  std::vector<BoxSurface> boxes;
  for (const auto& object : scene.Objects()) {
    const auto* entity = dynamic_cast<const Hy3dEntity*>(object.get());
    if (!entity || dynamic_cast<const HyCamera*>(entity) || HyEntityHost::HasBoxOfItsOwn(*entity)) continue;
    const float edge = HyEntityHost::GetSize(*entity);
    if (!(edge > 0.0f) || !std::isfinite(edge)) continue;
    const LuVector c = entity->GetWorldPosition();
    LuVector f, u, r;
    entity->GetAxes(&f, &u, &r, nullptr);
    if (!Finite(c) || !Finite(f) || !Finite(u) || !Finite(r)) continue;
    r = r * edge, u = u * edge, f = f * edge;
    boxes.push_back(
        {{r.x, r.y, r.z, 0, u.x, u.y, u.z, 0, f.x, f.y, f.z, 0, c.x, c.y, c.z, 1}, HyEntityHost::GetColor(*entity)});
  }
  return boxes;
}

bool Usable(const HyViewRect& rect) {
  return std::isfinite(rect.left) && std::isfinite(rect.top) && std::isfinite(rect.right) &&
         std::isfinite(rect.bottom) && rect.right - rect.left >= 1.0f && rect.bottom - rect.top >= 1.0f;
}

}  // namespace

GlDevice::GlDevice(int width, int height)
    : width_(width),
      height_(height),
      targets_(std::make_unique<FrameTargets>()),
      models_(std::make_unique<ModelDrawer>()),
      grounds_(std::make_unique<GroundDrawer>()),
      shadow_(std::make_unique<ShadowMap>()),
      primitives_(std::make_unique<GlProgram>()) {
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

GlDevice::~GlDevice() {
  if (primitive_array_) glDeleteVertexArrays(1, &primitive_array_);
  const GLuint buffers[] = {primitive_buffer_, primitive_indices_};
  for (const GLuint b : buffers)
    if (b) glDeleteBuffers(1, &b);
}

std::string GlDevice::Open() {
  if (!targets_->Fit(width_, height_))
    return "cannot make the framebuffers of " + std::to_string(width_) + "x" + std::to_string(height_) +
           " pixels to draw in (OpenGL ES refused them)";
  std::string error = models_->Check();
  if (error.empty()) error = grounds_->Check();
  if (error.empty() && !PreparePrimitives()) error = primitives_->Error();
  return error.empty() ? error : "the renderer's shaders did not build: " + error;
}

void GlDevice::SetModels(const SceneModels* models) { models_->SetModels(models); }

void GlDevice::BeginFrame(const HyViewRect& viewport) {
  XConnectionFaultPoint();
  viewport_ = viewport;
  have_camera_ = false;
  targets_->Fit(width_, height_);
  targets_->BindDrawing();
  resolved_ = scene_drawn_ = picture_depth_ready_ = false;
  clear_pending_ = true;
}

void GlDevice::Clear(bool color) {
  if (!clear_pending_) return;
  clear_pending_ = false;
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, width_, height_);
  glClearColor(kClearColor[0], kClearColor[1], kClearColor[2], 1.0f);
  glDepthMask(GL_TRUE);
  glClearDepthf(1.0f);
  glClear(color ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : GL_DEPTH_BUFFER_BIT);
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
  projection_ = Flipped(ProjectionMatrix(*camera, aspect));
  have_camera_ = true;
  const Matrix viewProjection = Multiply(projection_, view_);
  scene_drawn_ = true;

  const PixelRect gl = ToGl(viewport);
  // The sky covers every pixel of its viewport: over the whole frame, no colour needs clearing.
  const bool partial = gl.x > 0 || gl.y > 0 || gl.width < width_ || gl.height < height_;
  DrawSurfaces(scene,
               {viewProjection, eye, camera->GetFarClip(), camera->GetProjectionMode() != HY_PROJECTION_ORTHOGRAPHIC},
               gl.x, gl.y, gl.width, gl.height, partial);
}

void GlDevice::DrawSurfaces(const HyHostScene& scene, const FreeView& view, int x, int y, int width, int height,
                            bool clearColor) {
  const std::vector<BoxSurface> boxes = Boxes(scene);
  const LightSetup light = shadow_->Draw(*models_, boxes);

  if (resolved_) {
    // A scene after primitives: onto the picture, without samples.
    if (!picture_depth_ready_) targets_->ClearPictureDepth();
    picture_depth_ready_ = true;
    targets_->BindPicture();
  } else {
    targets_->BindDrawing();
  }
  Clear(clearColor);
  glViewport(x, y, width, height);
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, y, width, height);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  // The host's front faces wind clockwise in the picture, which is kept upside down.
  glFrontFace(GL_CCW);
  glCullFace(GL_BACK);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);

  // Nearest first, so that each pixel is shaded about once: the surfaces,
  // the floor, the sky where nothing else is; then what is seen through.
  const Matrix& viewProjection = view.viewProjection;
  models_->DrawOpaque(viewProjection, view.eye, light, boxes);
  if (ground_ == Ground::Solid) grounds_->DrawFloor(viewProjection, view.eye, view.farClip, light);
  grounds_->DrawSky(Inverse(viewProjection), ground_, view.eye, view.farClip, view.perspective);
  if (ground_ == Ground::Grid) grounds_->DrawGrid(viewProjection, view.eye, view.farClip);
  models_->DrawBlended(viewProjection, view.eye, light);
  glUseProgram(0);
}

void GlDevice::DrawFreeView(const HyHostScene& scene, const FreeView& view) {
  // A fresh frame in the samples: the live picture stays as it was resolved.
  targets_->BindDrawing();
  resolved_ = false;
  picture_depth_ready_ = false;
  clear_pending_ = true;
  DrawSurfaces(scene, view, 0, 0, width_, height_, false);
  targets_->BindDrawing();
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
  // A cull mode names the winding that is removed as the picture shows it;
  // GL sees the picture upside down, so each winding the other way round.
  switch (State(HYRS_CULLMODE)) {
    case HYCULL_CW:
      glEnable(GL_CULL_FACE);
      glFrontFace(GL_CW);
      glCullFace(GL_BACK);
      break;
    case HYCULL_CCW:
      glEnable(GL_CULL_FACE);
      glFrontFace(GL_CCW);
      glCullFace(GL_BACK);
      break;
    default: glDisable(GL_CULL_FACE); break;
  }
}

bool GlDevice::PreparePrimitives() {
  if (!primitives_->Make(kPrimitiveVertex, kPrimitiveFragment)) return false;
  if (!primitive_array_) {
    glGenVertexArrays(1, &primitive_array_);
    glGenBuffers(1, &primitive_buffer_);
    glGenBuffers(1, &primitive_indices_);
  }
  return true;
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
  if (!PreparePrimitives()) return;
  // Primitives draw on the resolved picture, so that they change each pixel
  // exactly as their states say, whatever the samples under it hold.
  if (!resolved_) {
    Clear(true);
    targets_->Resolve();
    resolved_ = true;
  }
  // The scene's depth (or none), for the first primitive that tests against it.
  if (State(HYRS_ZENABLE) && !picture_depth_ready_) {
    if (scene_drawn_) targets_->ResolveDepth();
    else targets_->ClearPictureDepth();
    picture_depth_ready_ = true;
  }

  Matrix matrix;
  const bool transformed = (data.Flags & HYDP_TRANSFORMED) != 0;
  if (transformed) {
    // Positions are pixels of the framebuffer, top-left origin, z 0..1 depth.
    glViewport(0, 0, width_, height_);
    const float w = static_cast<float>(width_), h = static_cast<float>(height_);
    matrix = {2.0f / w, 0, 0, 0, 0, 2.0f / h, 0, 0, 0, 0, 2.0f, 0, -1.0f, -1.0f, -1.0f, 1.0f};
  } else {
    // World positions, seen through the camera of this frame's scene; without
    // one there is no view to place them in.
    if (!have_camera_) return;
    const PixelRect gl = ToGl(viewport_);
    glViewport(gl.x, gl.y, gl.width, gl.height);
    matrix = Multiply(projection_, view_);
  }
  if (Usable(viewport_)) {
    const PixelRect clip = ToGl(viewport_);
    glEnable(GL_SCISSOR_TEST);
    glScissor(clip.x, clip.y, clip.width, clip.height);
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
  ApplyStates();

  // The vertices the indices reach, as the block laid them out.
  const auto vertices = static_cast<GLsizeiptr>(data.VertexCount);
  const GLsizeiptr positionBytes = (vertices - 1) * data.PositionStride + 16;
  const GLsizeiptr colorBytes = diffuse ? (vertices - 1) * data.ColorStride + 4 : 0;
  primitives_->Use();
  glUniformMatrix4fv(primitives_->At("u_matrix"), 1, GL_FALSE, matrix.data());
  glBindVertexArray(primitive_array_);
  glBindBuffer(GL_ARRAY_BUFFER, primitive_buffer_);
  glBufferData(GL_ARRAY_BUFFER, positionBytes + colorBytes, nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, positionBytes, data.Positions);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, data.PositionStride, nullptr);
  if (diffuse) {
    glBufferSubData(GL_ARRAY_BUFFER, positionBytes, colorBytes, data.Colors);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, data.ColorStride,
                          BufferOffset(static_cast<std::size_t>(positionBytes)));
  } else {
    glDisableVertexAttribArray(1);
    glVertexAttrib4f(1, 1.0f, 1.0f, 1.0f, 1.0f);  // no diffuse colour: white, as Direct3D draws it
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, primitive_indices_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCount) * 2, indices, GL_STREAM_DRAW);
  glDrawElements(mode, indexCount, GL_UNSIGNED_SHORT, nullptr);
  glBindVertexArray(0);
  glUseProgram(0);
}

void GlDevice::EndFrame() {
  if (!resolved_) {
    Clear(true);
    targets_->Resolve();
  }
  resolved_ = true;
  if (overlay_) overlay_->Draw(*this);
  targets_->Present();
}

RgbaImage GlDevice::ReadPixels() const {
  RgbaImage image;
  ReadPixels(image);
  return image;
}

void GlDevice::ReadPixels(RgbaImage& image) const {
  image.width = width_;
  image.height = height_;
  image.pixels.resize(static_cast<std::size_t>(width_) * 4 * static_cast<std::size_t>(height_));
  // No picture of this size yet (none drawn since a resize): black.
  if (targets_->Width() != width_ || targets_->Height() != height_)
    std::fill(image.pixels.begin(), image.pixels.end(), std::uint8_t{0});
  else targets_->Read(image.pixels.data());
}
