/*
 * Draws the chosen overlays in a fixed order, guides, director's view, caption, through one
 * painter and over the picture the scene left. Open() must come first, for the shader and the
 * font. Redraw() puts the kept picture back and runs the same Draw(), with redrawing_ set so that
 * the frame's number and copy stay those of the kept frame.
 */
#include "player/render/PictureOverlay.h"

#include <algorithm>
#include <cmath>

#include "player/render/Caption.h"
#include "player/render/FrameTargets.h"
#include "player/render/GlDevice.h"
#include "player/render/Guides.h"

PictureOverlay::PictureOverlay(HyHostContext& context) : context_(&context) {}

std::string PictureOverlay::Open(const OverlayChoice& choice) {
  choice_ = choice;
  if (std::string error = painter_.Check(); !error.empty()) return "the overlay's shader did not build: " + error;
  // The text is needed only for what was asked; a window goes on without it.
  if (std::string error = labels_.Open(DefaultFontFile(), 14.0f); !error.empty()) {
    // Also keeps Font() from trying the file again on later frames.
    text_ = false;
    if (choice.director || choice.caption) return error;
  }
  return {};
}

const TextAtlas& PictureOverlay::Font(TextAtlas& atlas, float pixelHeight) {
  const float height = std::round(pixelHeight);
  // Heights are compared in whole pixels, so small changes of the frame's size do not bake again.
  // A failed bake leaves the atlas as it was and ends further tries for both atlases.
  if (text_ && std::round(atlas.LineHeight()) != height && !atlas.Open(DefaultFontFile(), height).empty())
    text_ = false;
  return atlas;
}

bool PictureOverlay::Redraw(GlDevice& device) {
  if (!frame_.Restore(device)) return false;
  redrawing_ = true;
  Draw(device);
  redrawing_ = false;
  return true;
}

void PictureOverlay::Draw(GlDevice& device) {
  if (!redrawing_) {
    frame_number_ = context_->FrameNumber();
    // Copied before anything is drawn over it, or Redraw() would stack overlays on overlays. It
    // also comes before the test for a choice, so an overlay switched on while paused has a
    // picture to go on.
    if (keep_frames_) frame_.Take(device);
  }
  if (!choice_.Any()) return;
  const int width = device.Width(), height = device.Height();
  painter_.SetFrame(width, height);
  HyViewRect live;
  context_->RenderContext().GetViewRect(live);
  device.Targets().BindPicture();
  if (choice_.guides) {
    HyRenderContext& render = context_->RenderContext();
    HyViewPose pose;
    const HyCamera* camera = render.GetActiveCamera();
    const bool perspective = camera && camera->GetProjectionMode() != HY_PROJECTION_ORTHOGRAPHIC;
    AddGuides(painter_, live, ComposeZonesOf(*context_, camera),
              perspective && render.GetLastView(&pose) ? &pose : nullptr);
    // Drawn now so that the guides are already on the live picture when the director's view shows
    // it as its inset.
    painter_.Flush();
  }
  const CameraMarks marks = choice_.director || choice_.caption ? CollectCameraMarks(*context_) : CameraMarks{};
  if (choice_.director) {
    // A 720-pixel frame gives 24-pixel labels; a 1080-pixel one would give 36 and is held at 28.
    const float labelHeight = std::clamp(static_cast<float>(height) / 30.0f, 11.0f, 28.0f);
    director_.Draw(device, context_->Scene(), marks, live, painter_, Font(labels_, labelHeight));
  }
  if (choice_.caption) DrawCaption(height, marks);
}

void PictureOverlay::DrawCaption(int height, const CameraMarks& marks) {
  const TextAtlas& font = Font(caption_, std::clamp(static_cast<float>(height) / 24.0f, 12.0f, 40.0f));
  if (!font.Ready()) return;
  HyRenderContext& render = context_->RenderContext();
  CaptionFacts facts;
  facts.frame = frame_number_;
  // Frame 50 at 20 ms a frame reads as 1 second.
  facts.seconds = facts.frame * static_cast<double>(frame_time_ms_) / 1000.0;
  if (const HyCamera* camera = render.GetActiveCamera()) {
    facts.camera = camera->GetName();
    facts.blending = render.ViewClaimed();
    if (marks.blendingTo) facts.blendingTo = marks.blendingTo->GetName();
    facts.orthographic = camera->GetProjectionMode() == HY_PROJECTION_ORTHOGRAPHIC;
    facts.orthographicZoom = camera->GetOrthographicZoom();
    // The picture's own lens: a blend's, while one holds the view.
    HyViewPose pose;
    facts.fov = render.GetLastView(&pose) ? pose.fov : camera->GetFieldOfView();
  }
  const float margin = std::round(std::max(4.0f, 0.025f * static_cast<float>(height)));
  const float pad = std::round(0.25f * font.LineHeight());
  // Counted down from the top: the margin, the pad and the part of the line below the baseline are
  // left free. For height 720, line height 30 and ascent 24 that is 720 - 18 - 8 - 6 = 688.
  const float baseline = static_cast<float>(height) - margin - pad - std::round(font.LineHeight() - font.Ascent());
  AddLabel(painter_, font, CaptionText(facts), margin + pad, baseline, {1.0f, 1.0f, 1.0f, 1.0f});
  painter_.Flush(font.Texture());
}
