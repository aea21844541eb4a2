// The director's view: the scene seen by a free overview camera that frames
// the bounds of its entities, cameras and rails, with every camera's frustum
// and name (the live camera's brighter and thicker, in its own colour), the
// rails blocks move cameras along, lines from cameras to the entities their
// blocks aim at, follow or frame, and the live camera's picture as an inset
// in the top-right corner.
//
// The overview is worked out afresh each frame from what the scene holds
// then, so a frame's picture does not depend on the frames drawn before it;
// in the window the mouse turns it about the scene (Orbit) and the wheel
// takes it nearer or further (Zoom).
#pragma once

#include <string>

#include "player/render/CameraMarks.h"
#include "player/render/GlDevice.h"
#include "player/render/OverlayPainter.h"
#include "player/render/TextAtlas.h"

// The colours of the marks, sRGB.
inline constexpr Rgba kLiveColor{1.0f, 0.78f, 0.12f, 1.0f};      // the live camera: amber
inline constexpr Rgba kCameraColor{0.80f, 0.86f, 0.92f, 0.85f};  // the others: pale blue-grey
inline constexpr Rgba kRailColor{0.86f, 0.36f, 0.95f, 1.0f};     // rails: violet
inline constexpr Rgba kTargetColor{0.30f, 0.92f, 0.50f, 1.0f};   // targets: green

// Where the inset lies in the frame, in pixels, inside its border.
struct InsetPlace {
  float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
  float border = 0.0f, margin = 0.0f;
};

class DirectorView {
 public:
  DirectorView() = default;
  ~DirectorView();
  DirectorView(const DirectorView&) = delete;
  DirectorView& operator=(const DirectorView&) = delete;

  // Turns the overview by a drag of dx, dy pixels; moves it nearer (notches
  // above 0) or further; Reset puts it back where it frames the scene from.
  void Orbit(float dx, float dy);
  void Zoom(float notches);
  void Reset();

  // The overview framing the marks' places, for a frame of width x height
  // whose live picture lies in liveRect, clear of the inset.
  GlDevice::FreeView ViewFor(const CameraMarks& marks, const HyViewRect& liveRect, int width, int height) const;
  // The inset's place: the top-right corner, 30 % of the frame's width, of the live picture's shape.
  static InsetPlace InsetOf(const HyViewRect& liveRect, int width, int height);

  // Over the device's resolved frame (the live picture): keeps the picture
  // for the inset, draws the scene through the overview with the marks, the
  // inset and the names (labels: none when not ready). liveRect is where the
  // live picture lies in the frame (the host's viewport).
  void Draw(GlDevice& device, const HyHostScene& scene, const CameraMarks& marks, const HyViewRect& liveRect,
            OverlayPainter& painter, const TextAtlas& labels);

 private:
  // Copies the frame's picture into live_ (with its smaller levels, for a smooth inset).
  void KeepLivePicture(GlDevice& device);
  void DrawMarks(const GlMatrix& viewProjection, const CameraMarks& marks, float aspect, float depth, int height,
                 OverlayPainter& painter) const;
  void DrawInset(const HyViewRect& liveRect, int width, int height, OverlayPainter& painter) const;
  void DrawNames(const GlMatrix& viewProjection, const CameraMarks& marks, const HyViewRect& liveRect, int width,
                 int height, OverlayPainter& painter, const TextAtlas& labels) const;

  float yaw_ = 0.0f, pitch_ = 0.0f, zoom_ = 0.0f;  // the window's turns (radians) and zoom (notches)
  unsigned live_ = 0, live_framebuffer_ = 0;       // the live picture as a texture, and its framebuffer
  int live_width_ = 0, live_height_ = 0;
};

// A line of text on a dark box, its baseline's left end at (x, y), into the
// painter's batches (painter.Flush(font.Texture()) draws them).
void AddLabel(OverlayPainter& painter, const TextAtlas& font, const std::string& text, float x, float y,
              const Rgba& color);
