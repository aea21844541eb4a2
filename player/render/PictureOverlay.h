// What the player draws over each frame as the run asks (--view director,
// --guides, --caption; F2 and F3 in the window): the composition guides on
// the live picture, then the director's view with the live picture as its
// inset, then the caption. Every picture output reads the frame after it, so
// the PNGs, the GIF and the window all show the same. It reads the scene and
// its behaviours and changes nothing of them.
#pragma once

#include <string>
#include <utility>

#include "player/render/CameraMarks.h"
#include "player/render/DirectorView.h"
#include "player/render/FrameCopy.h"
#include "player/render/FrameOverlay.h"
#include "player/render/OverlayPainter.h"
#include "player/render/TextAtlas.h"
#include "HyHostContext.h"

struct OverlayChoice {
  bool director = false;  // the director's view in place of the live one
  bool guides = false;    // thirds and a Compose block's zones on the live picture
  bool caption = false;   // the live camera, frame, time and lens at the bottom
  bool Any() const { return director || guides || caption; }
};

class PictureOverlay final : public FrameOverlay {
 public:
  // context is the host whose frames are drawn (it may be built again in place).
  explicit PictureOverlay(HyHostContext& context);
  // Draws another host's frames from now on (the page builds one for each
  // scene it loads), keeping what was chosen and the overview's turns.
  void SetContext(HyHostContext& context) { context_ = &context; }

  // Builds the shader and, when text is wanted, reads the font; empty, or
  // one line saying what failed. The GL context must be current.
  std::string Open(const OverlayChoice& choice);

  OverlayChoice& Choice() { return choice_; }
  // The scene's frame time, for the caption's time.
  void SetFrameTime(float frameTimeMs) { frame_time_ms_ = frameTimeMs; }
  DirectorView& Director() { return director_; }

  void Draw(GlDevice& device) override;

  // For a window: each frame's picture is kept as the scene drew it, so that
  // while paused the overlays can be drawn again over it (Redraw) when the
  // window's keys or mouse changed them (MarkChanged, TakeChanged).
  void KeepFrames() { keep_frames_ = true; }
  // Drops the frame kept (another scene is loaded): Redraw draws nothing
  // until the next frame, rather than this scene's overlays over the last.
  void ForgetFrame() { frame_.Forget(); }
  void MarkChanged() { changed_ = true; }
  bool TakeChanged() { return std::exchange(changed_, false); }
  // Draws the overlays again over the last frame kept; false when none is.
  bool Redraw(GlDevice& device);

 private:
  void DrawCaption(int height, const CameraMarks& marks);
  // The font at a pixel height, baked again only when the height changes.
  const TextAtlas& Font(TextAtlas& atlas, float pixelHeight);

  HyHostContext* context_;
  OverlayChoice choice_;
  float frame_time_ms_ = 20.0f;
  OverlayPainter painter_;
  DirectorView director_;
  TextAtlas labels_, caption_;
  bool text_ = true;  // the font could be read
  bool keep_frames_ = false, changed_ = false, redrawing_ = false;
  FrameCopy frame_;       // the last frame as the scene drew it, with KeepFrames
  int frame_number_ = 0;  // the frame the caption tells of
};
