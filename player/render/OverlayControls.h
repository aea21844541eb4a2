// The window's keys and mouse for what is drawn over the pictures:
//   F2  shows or hides the director's view
//   F3  shows or hides the composition guides
// While the director's view shows, a drag with a mouse button turns its
// overview about the scene, the wheel takes it nearer or further and a
// middle click puts it back; none of that reaches the scene's blocks.
#pragma once

union SDL_Event;
class PictureOverlay;

class OverlayControls {
 public:
  explicit OverlayControls(PictureOverlay& overlay) : overlay_(overlay) {}
  // True for the events the scene must not get.
  bool TakeEvent(const SDL_Event& event);

 private:
  PictureOverlay& overlay_;
  bool dragging_ = false;
};
