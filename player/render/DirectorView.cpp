#include "player/render/DirectorView.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "player/render/FrameTargets.h"
#include "player/render/FrustumDraw.h"

namespace {

constexpr float kDegree = std::numbers::pi_v<float> / 180.0f;
// The overview's lens and where it looks from at first: above the scene,
// from the -Z side (where cameras looking along +Z usually stand) and to the left.
constexpr float kOverviewFov = 55.0f * kDegree;
constexpr float kStartYaw = -35.0f * kDegree, kStartPitch = 28.0f * kDegree;
constexpr float kTurnPerPixel = 0.3f * kDegree;
constexpr float kInsetShare = 0.3f;  // of the frame's width

// The scene's centre and radius (at least a unit) from the marks' bounds.
void Sphere(const CameraMarks& marks, LuVector& centre, float& radius) {
  if (marks.Empty()) {
    centre = {0.0f, 0.0f, 0.0f};
    radius = 1.0f;
    return;
  }
  centre = (marks.lo + marks.hi) * 0.5f;
  radius = std::max(0.5f * Magnitude(marks.hi - marks.lo), 1.0f);
}

}  // namespace

DirectorView::~DirectorView() {
  if (live_framebuffer_) glDeleteFramebuffers(1, &live_framebuffer_);
  if (live_) glDeleteTextures(1, &live_);
}

void DirectorView::Orbit(float dx, float dy) {
  yaw_ += dx * kTurnPerPixel;
  pitch_ = std::clamp(pitch_ + dy * kTurnPerPixel, -kStartPitch - 20.0f * kDegree, 88.0f * kDegree - kStartPitch);
}

void DirectorView::Zoom(float notches) { zoom_ = std::clamp(zoom_ + notches, -30.0f, 30.0f); }

void DirectorView::Reset() { yaw_ = pitch_ = zoom_ = 0.0f; }

namespace {

// Where the eye stands, in the view's frame (x along right, y up, z along
// forward), nearest the places while every one is seen within the part of the
// picture where x / depth lies in [left, right] and y / depth in [bottom,
// top] (tangents; left and bottom below 0). Across, a place p needs
// ez - ex / right <= z_p - x_p / right and ez - ex / left <= z_p - x_p / left:
// with A and B the least right-hand sides, both bind at the nearest eye.
struct Fit {
  float x = 0.0f, y = 0.0f, z = -1e30f;
};
Fit FitPlaces(const std::vector<LuVector>& places, const LuVector& right, const LuVector& up, const LuVector& forward,
              float left, float rightEdge, float bottom, float top) {
  float a = 1e30f, b = 1e30f, c = 1e30f, d = 1e30f;
  for (const LuVector& p : places) {
    const float x = Dot(p, right), y = Dot(p, up), z = Dot(p, forward);
    a = std::min(a, z - x / rightEdge);
    b = std::min(b, z - x / left);
    c = std::min(c, z - y / top);
    d = std::min(d, z - y / bottom);
  }
  const float gx = 1.0f / rightEdge, kx = -1.0f / left, gy = 1.0f / top, ky = -1.0f / bottom;
  Fit fit;
  fit.x = (b - a) / (gx + kx);
  fit.y = (d - c) / (gy + ky);
  fit.z = std::min(a + gx * fit.x, c + gy * fit.y);
  return fit;
}

}  // namespace

InsetPlace DirectorView::InsetOf(const HyViewRect& liveRect, int width, int height) {
  InsetPlace inset;
  const float liveWidth = liveRect.right - liveRect.left, liveHeight = liveRect.bottom - liveRect.top;
  const float w = std::round(kInsetShare * static_cast<float>(width));
  const float h = liveWidth >= 1.0f && liveHeight >= 1.0f
                      ? std::round(w * liveHeight / liveWidth)
                      : std::round(w * static_cast<float>(height) / static_cast<float>(std::max(width, 1)));
  inset.margin = std::round(std::max(4.0f, 0.02f * static_cast<float>(height)));
  inset.border = std::max(2.0f, std::round(static_cast<float>(height) / 240.0f));
  inset.right = static_cast<float>(width) - inset.margin;
  inset.left = inset.right - w;
  inset.top = inset.margin;
  inset.bottom = inset.top + h;
  return inset;
}

GlDevice::FreeView DirectorView::ViewFor(const CameraMarks& marks, const HyViewRect& liveRect, int width,
                                         int height) const {
  LuVector centre;
  float radius = 1.0f;
  Sphere(marks, centre, radius);
  const float aspect = static_cast<float>(std::max(width, 1)) / static_cast<float>(std::max(height, 1));
  const float yaw = kStartYaw + yaw_, pitch = kStartPitch + pitch_;
  const LuVector away{std::sin(yaw) * std::cos(pitch), std::sin(pitch), -std::cos(yaw) * std::cos(pitch)};
  const LuVector forward = -away;
  LuVector right = Cross({0.0f, 1.0f, 0.0f}, forward);
  Normalize(right);
  const LuVector up = Cross(forward, right);

  // The places fill the picture but for a margin and the inset's corner:
  // the part below the inset or the part beside it, whichever shows them larger.
  constexpr float kFill = 0.9f;
  const float tanX = std::tan(0.5f * kOverviewFov), tanY = tanX / aspect;
  const InsetPlace inset = InsetOf(liveRect, width, height);
  const float below = 1.0f - 2.0f * (inset.bottom + inset.border + inset.margin) / static_cast<float>(height);
  const float beside =
      1.0f - 2.0f * (static_cast<float>(width) - inset.left + inset.border + inset.margin) / static_cast<float>(width);
  std::vector<LuVector> places = marks.places;
  if (places.empty()) places = {centre - LuVector{1.0f, 1.0f, 1.0f}, centre + LuVector{1.0f, 1.0f, 1.0f}};
  const Fit under = FitPlaces(places, right, up, forward, -kFill * tanX, kFill * tanX, -kFill * tanY,
                              kFill * tanY * std::max(below, 0.1f));
  const Fit aside = FitPlaces(places, right, up, forward, -kFill * tanX, kFill * tanX * std::max(beside, 0.1f),
                              -kFill * tanY, kFill * tanY);
  const Fit& fit = under.z >= aside.z ? under : aside;
  // At least a unit from the centre, whatever the places.
  LuVector eye = right * fit.x + up * fit.y + forward * std::min(fit.z, Dot(centre, forward) - 1.0f);
  // The wheel moves along the view, by a share of the way to the centre.
  const float distance = Dot(centre - eye, forward);
  eye = eye + forward * (distance * (1.0f - std::pow(1.1f, -zoom_)));
  const float reach = std::max(distance, radius);
  const float nearClip = std::max(0.02f * reach, 0.01f);
  const float farClip = 10.0f * reach + 2.0f * radius;
  GlDevice::FreeView view;
  view.viewProjection = Multiply(Flipped(PerspectiveMatrix(kOverviewFov, aspect, nearClip, farClip)),
                                 ViewMatrix(eye, right, up, forward));
  view.eye = eye;
  view.farClip = farClip;
  return view;
}

void DirectorView::KeepLivePicture(GlDevice& device) {
  const int width = device.Width(), height = device.Height();
  if (!live_) {
    glGenTextures(1, &live_);
    glGenFramebuffers(1, &live_framebuffer_);
  }
  glBindTexture(GL_TEXTURE_2D, live_);
  if (width != live_width_ || height != live_height_) {
    live_width_ = width;
    live_height_ = height;
    const int levels = 1 + static_cast<int>(std::floor(std::log2(static_cast<float>(std::max(width, height)))));
    glDeleteTextures(1, &live_);
    glGenTextures(1, &live_);
    glBindTexture(GL_TEXTURE_2D, live_);
    glTexStorage2D(GL_TEXTURE_2D, levels, GL_RGBA8, width, height);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindFramebuffer(GL_FRAMEBUFFER, live_framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, live_, 0);
  }
  device.Targets().BindPicture();
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, live_framebuffer_);
  glDisable(GL_SCISSOR_TEST);
  glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glGenerateMipmap(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, 0);
  device.Targets().BindPicture();
}

void DirectorView::Draw(GlDevice& device, const HyHostScene& scene, const CameraMarks& marks,
                        const HyViewRect& liveRect, OverlayPainter& painter, const TextAtlas& labels) {
  const int width = device.Width(), height = device.Height();
  KeepLivePicture(device);
  const GlDevice::FreeView view = ViewFor(marks, liveRect, width, height);
  device.DrawFreeView(scene, view);

  LuVector centre;
  float radius = 1.0f;
  Sphere(marks, centre, radius);
  const float liveWidth = liveRect.right - liveRect.left, liveHeight = liveRect.bottom - liveRect.top;
  const float aspect = liveWidth > 0.0f && liveHeight > 0.0f ? liveWidth / liveHeight : 16.0f / 9.0f;
  painter.SetFrame(width, height);
  DrawMarks(view.viewProjection, marks, aspect, std::max(0.3f * radius, 0.5f), height, painter);
  painter.FlushDepthTested(0.3f);
  device.Targets().Resolve();

  DrawNames(view.viewProjection, marks, liveRect, width, height, painter, labels);
  DrawInset(liveRect, width, height, painter);
}

void DirectorView::DrawMarks(const GlMatrix& viewProjection, const CameraMarks& marks, float aspect, float depth,
                             int height, OverlayPainter& painter) const {
  // Widths grow with the frame, so a large picture's lines are as plain as a small one's.
  const float unit = std::max(1.0f, static_cast<float>(height) / 360.0f);
  const auto faded = [](Rgba c, bool running) {
    if (!running) c.a *= 0.45f;
    return c;
  };
  for (const CameraMarks::Rail& rail : marks.rails)
    for (std::size_t i = 0; i + 1 < rail.points.size(); ++i)
      painter.Line(viewProjection, rail.points[i], rail.points[i + 1], 2.0f * unit, faded(kRailColor, rail.running));
  for (const CameraMarks::Line& line : marks.targets)
    painter.Line(viewProjection, line.from, line.to, 1.5f * unit, faded(kTargetColor, line.running));
  // The live camera last, over the others.
  for (const bool live : {false, true}) {
    for (const CameraMarks::Camera& camera : marks.cameras) {
      if (camera.live != live) continue;
      FrustumShape shape;
      if (!FrustumOf(*camera.camera, aspect, depth, shape)) continue;
      AddFrustum(painter, viewProjection, shape, (live ? 3.0f : 1.5f) * unit, live ? kLiveColor : kCameraColor);
    }
  }
}

void DirectorView::DrawInset(const HyViewRect& liveRect, int width, int height, OverlayPainter& painter) const {
  if (!live_ || !(liveRect.right - liveRect.left >= 1.0f) || !(liveRect.bottom - liveRect.top >= 1.0f)) return;
  const InsetPlace p = InsetOf(liveRect, width, height);
  const float b = p.border;
  painter.Rect(p.left - b - 1.0f, p.top - b - 1.0f, p.right + b + 1.0f, p.bottom + b + 1.0f, {0.0f, 0.0f, 0.0f, 0.6f});
  painter.Frame(p.left - b, p.top - b, p.right + b, p.bottom + b, b, kLiveColor);
  painter.Flush();
  // Only the live viewport's part of the kept frame.
  const auto fw = static_cast<float>(live_width_), fh = static_cast<float>(live_height_);
  painter.Picture(p.left, p.top, p.right, p.bottom, live_,
                  {liveRect.left / fw, liveRect.top / fh, liveRect.right / fw, liveRect.bottom / fh});
}

void DirectorView::DrawNames(const GlMatrix& viewProjection, const CameraMarks& marks, const HyViewRect& liveRect,
                             int width, int height, OverlayPainter& painter, const TextAtlas& labels) const {
  if (!labels.Ready()) return;
  const InsetPlace inset = InsetOf(liveRect, width, height);
  const float gap = std::round(0.5f * labels.LineHeight());
  for (const CameraMarks::Camera& camera : marks.cameras) {
    const std::array<float, 4> clip = Transform(viewProjection, camera.camera->GetWorldPosition());
    if (!(clip[3] > 0.0f)) continue;
    const float x = (clip[0] / clip[3] * 0.5f + 0.5f) * static_cast<float>(width);
    const float y = (clip[1] / clip[3] * 0.5f + 0.5f) * static_cast<float>(height);
    if (x < 0.0f || y < 0.0f || x > static_cast<float>(width) || y > static_cast<float>(height)) continue;
    // Up and to the right of the camera's eye, or to its left where the inset or the edge would cut it.
    const std::string& name = camera.camera->GetName();
    const float textWidth = labels.Width(name) + 2.0f * gap;
    float left = x + gap;
    const bool underInset =
        y - labels.LineHeight() - gap < inset.bottom + inset.border && left + textWidth > inset.left - inset.border;
    if (underInset || left + textWidth > static_cast<float>(width)) left = x - gap - textWidth + gap;
    AddLabel(painter, labels, name, left, y - gap, camera.live ? kLiveColor : Rgba{1.0f, 1.0f, 1.0f, 1.0f});
  }
  painter.Flush(labels.Texture());
}

void AddLabel(OverlayPainter& painter, const TextAtlas& font, const std::string& text, float x, float y,
              const Rgba& color) {
  const float pad = std::round(0.25f * font.LineHeight());
  const float left = std::round(x), baseline = std::round(y);
  const float top = baseline - std::round(font.Ascent()) - pad;
  const float bottom = baseline + std::round(font.LineHeight() - font.Ascent()) + pad;
  painter.Rect(left - pad, top, left + std::round(font.Width(text)) + pad, bottom, {0.0f, 0.0f, 0.0f, 0.62f});
  font.Add(painter, text, left, baseline, color);
}
